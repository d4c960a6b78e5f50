#include "commands/screen_capture_commands.h"

#include "commands/capture.h"
#include "commands/pending_capture.h"
#include "commands/system_capture.h"

namespace quillframe {

void register_screen_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler) {
    register_capture_commands(table);
    register_system_capture_commands(table);
    register_pending_capture_commands(table, state, scheduler);
}

}  // namespace quillframe
