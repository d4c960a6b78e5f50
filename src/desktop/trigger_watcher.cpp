/*
 * Polls for a marker file on a detached thread and calls back for a capture when one turns up
 * while a trigger is armed.
 */
#include "desktop/trigger_watcher.h"

#include "app_flags.h"
#include "desktop/capture_trigger.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace quillframe {

namespace {

bool trigger_armed() {
    return CAPTURE_TRIGGER_ARMED.load() || PRINT_OVERRIDE_ACTIVE.load() || PORTAL_ACTIVE.load();
}

void watch_marker(const std::filesystem::path& marker, const std::function<void()>& emit_capture) {
    while (!TRIGGER_WATCHER_STOP.load()) {
        // Read once per round, so the same answer decides both the capture and the pause.
        const bool armed = trigger_armed();
        // Unlinking both tests for the marker and consumes it. It runs before `armed` is checked,
        // so a marker left while disarmed cannot fire later.
        if (::unlink(marker.c_str()) == 0 && armed) emit_capture();
        std::this_thread::sleep_for(armed ? kArmedTriggerPoll : kIdleTriggerPoll);
    }
}

}  // namespace

void start_capture_trigger_watcher(std::function<void()> emit_capture) {
    if (TRIGGER_WATCHER_STARTED.exchange(true)) return;
    auto runtime = runtime_dir();
    if (!runtime.ok()) {
        std::fprintf(stderr, "quillframe: trigger watcher skipped (XDG_RUNTIME_DIR unavailable)\n");
        return;
    }
    const std::filesystem::path dir = trigger_marker_dir(runtime.value());
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);
    std::thread(watch_marker, trigger_marker_file(runtime.value()), std::move(emit_capture)).detach();
}

}  // namespace quillframe
