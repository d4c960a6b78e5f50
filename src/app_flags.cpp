/*
 * Holds the one definition of each process-wide flag; all start false, and any thread can read or
 * set them without a lock.
 */
#include "app_flags.h"

namespace quillframe {

std::atomic<bool> SHORTCUT_TEARDOWN_DONE{false};
std::atomic<bool> PRINT_OVERRIDE_ACTIVE{false};
std::atomic<bool> PORTAL_ACTIVE{false};
std::atomic<bool> CAPTURE_TRIGGER_ARMED{false};
std::atomic<bool> TRIGGER_WATCHER_STOP{false};
std::atomic<bool> TRIGGER_WATCHER_STARTED{false};

}  // namespace quillframe
