/*
 * Queues actions while not ready and runs them in arrival order once marked ready.
 */
#include "shell/deferred_actions.h"

#include <utility>

namespace quillframe {

void DeferredActions::run_or_defer(std::function<void()> action) {
    if (ready_) {
        action();
    } else {
        pending_.push_back(std::move(action));
    }
}

void DeferredActions::mark_ready() {
    if (ready_) return;
    ready_ = true;
    // The queue is emptied before the loop, so an action that touches this object cannot disturb
    // the iteration.
    for (auto& action : std::exchange(pending_, {})) action();
}

}  // namespace quillframe
