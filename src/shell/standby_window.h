#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

struct AppWindow;

/// The query parameter a standby page is loaded with; it waits for activation before it starts.
inline constexpr std::string_view kStandbyQuery = "standby=1";

/// `page` with the standby marker added to its query.
std::string standby_page(std::string_view page);

/// One window kept hidden with its page already loaded, for the next window of the same label
/// and page: handing it out leaves only placing and showing it. Its page asks when to start
/// (`await_activation`) and is answered once the window is handed out.
class StandbyWindow {
public:
    using Activation = std::function<void()>;

    StandbyWindow() = default;
    StandbyWindow(const StandbyWindow&) = delete;
    StandbyWindow& operator=(const StandbyWindow&) = delete;

    /// Keeps `window`, whose view is loading `page`, until it is taken or dropped.
    void hold(std::unique_ptr<AppWindow> window, std::string page);

    [[nodiscard]] bool holds(std::string_view label) const;
    [[nodiscard]] bool holds_widget(const void* widget) const;
    /// The held window's toplevel widget, or null when none is held.
    [[nodiscard]] GtkWidget* widget() const;

    /// The held window when it has this label and page; its page is told to start (now, or as
    /// soon as it asks). Null otherwise.
    std::unique_ptr<AppWindow> take(std::string_view label, std::string_view page);

    /// A page of window `label` asks when to start: while the held window of that label waits
    /// to be taken, `activate` runs when it is; otherwise the page is live already and it runs now.
    void await_activation(std::string_view label, Activation activate);

    /// Forgets the held window without destroying it (GTK is destroying it).
    void forget();

private:
    std::unique_ptr<AppWindow> window_;
    std::string page_;
    std::optional<Activation> waiting_;
};

}  // namespace quillframe
