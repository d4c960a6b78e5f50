#pragma once

#include <functional>
#include <vector>

namespace quillframe {

/// Actions that need the main page to be listening (a capture asked for on the command line or
/// over the session bus before the page has subscribed to its events): held in order until the
/// page says it is ready, run at once afterwards.
class DeferredActions {
public:
    void run_or_defer(std::function<void()> action);
    /// Runs the held actions in the order they came; later actions run at once.
    void mark_ready();
    [[nodiscard]] bool ready() const { return ready_; }
    /// The main page is loading again (after a reload): actions wait for its next `mark_ready`.
    void await_ready_again() { ready_ = false; }

private:
    bool ready_ = false;
    std::vector<std::function<void()>> pending_;
};

}  // namespace quillframe
