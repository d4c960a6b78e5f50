/*
 * Holds a preloaded hidden window and matches it with its page's request to start. The two can
 * come in either order: a request made early is stored until take, and one made after take runs at
 * once because the window is no longer held.
 */
#include "shell/standby_window.h"

#include "shell/windows.h"

namespace quillframe {

std::string standby_page(std::string_view page) {
    // The fragment is split off first so the marker lands in the query: "a.html#x" becomes
    // "a.html?standby=1#x", and "a.html?b=1" becomes "a.html?b=1&standby=1".
    const auto hash = page.find('#');
    std::string marked(page.substr(0, hash));
    marked += (marked.find('?') == std::string::npos) ? "?" : "&";
    marked += kStandbyQuery;
    if (hash != std::string_view::npos) marked += page.substr(hash);
    return marked;
}

void StandbyWindow::hold(std::unique_ptr<AppWindow> window, std::string page) {
    window_ = std::move(window);
    page_ = std::move(page);
    // A stored request came from the previous window's page and must not start with this one.
    waiting_.reset();
}

bool StandbyWindow::holds(std::string_view label) const {
    return window_ != nullptr && window_->label == label;
}

bool StandbyWindow::holds_widget(const void* widget) const {
    return window_ != nullptr &&
           (static_cast<const void*>(window_->window) == widget || static_cast<const void*>(window_->view) == widget);
}

GtkWidget* StandbyWindow::widget() const {
    return window_ != nullptr ? GTK_WIDGET(window_->window) : nullptr;
}

std::unique_ptr<AppWindow> StandbyWindow::take(std::string_view label, std::string_view page) {
    // A mismatch leaves the held window and its request untouched.
    if (!holds(label) || page_ != page) return nullptr;
    std::optional<Activation> waiting = std::move(waiting_);
    waiting_.reset();
    page_.clear();
    auto taken = std::move(window_);
    // Runs after the members are cleared, so a callback that comes back to this object finds
    // nothing held.
    if (waiting.has_value()) (*waiting)();
    return taken;
}

void StandbyWindow::await_activation(std::string_view label, Activation activate) {
    if (holds(label)) {
        // A repeated request, as after a reload, replaces the earlier one.
        waiting_ = std::move(activate);
        return;
    }
    activate();
}

void StandbyWindow::forget() {
    window_.reset();
    page_.clear();
    waiting_.reset();
}

}  // namespace quillframe
