/*
 * Connects portal shortcut activations to one process-wide capture callback, which can be replaced
 * while a session is running.
 */
#include "commands/portal_global_shortcuts.h"

#include "desktop/portal_global_shortcuts.h"

#include <mutex>

namespace quillframe {

namespace {

std::mutex EMITTER_MUTEX;
std::function<void()> CAPTURE_EMITTER;

void emit_capture() {
    // Copied under the lock but called after its release, so an emitter that installs another one
    // cannot deadlock on EMITTER_MUTEX.
    std::function<void()> emitter;
    {
        std::lock_guard guard(EMITTER_MUTEX);
        emitter = CAPTURE_EMITTER;
    }
    if (emitter) emitter();
}

}  // namespace

void install_portal_capture_emitter(std::function<void()> emit) {
    std::lock_guard guard(EMITTER_MUTEX);
    CAPTURE_EMITTER = std::move(emit);
}

Status start_portal_print_fallback() {
    return start_portal_shortcut_session(emit_capture);
}

void stop_portal_print_fallback_async() {
    stop_portal_shortcut_session(PORTAL_STOP_WAIT);
}

}  // namespace quillframe
