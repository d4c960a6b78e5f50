#pragma once

#include "shell/backdrop_layer.h"
#include "shell/standby_window.h"
#include "util/result.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

class WebEngine;

/// Everything a window is created with; sizes and positions are logical pixels.
struct WindowOptions {
    std::string label;
    std::string page = "index.html";  // a path under the app's origin, query allowed
    std::string title = "Quillframe";
    int width = 800;
    int height = 600;
    std::optional<int> x;
    std::optional<int> y;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool decorations = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool fullscreen = false;
    bool visible = true;
    bool focus = true;
    bool center = false;
    bool transparent = false;
};

struct AppWindow {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    /// The native picture over the view while its page has not painted yet (see `set_backdrop`).
    CoveredView layers;
};

/// What the close handler decided for a window's close request.
enum class CloseDecision { Allow, Prevent };

/// The labels the UI may use for windows; nothing else can be created.
bool is_permitted_window_label(std::string_view label);

/// Builds the app URL for a page and a window label, refusing anything outside the app.
Result<std::string> page_url(std::string_view page, std::string_view label);

class WindowManager {
public:
    using CloseHandler = std::function<CloseDecision(AppWindow&)>;
    using ViewHook = std::function<void(AppWindow&)>;

    explicit WindowManager(WebEngine& engine) : engine_(engine) {}
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    Result<AppWindow*> create(const WindowOptions& options);
    AppWindow* find(std::string_view label);
    std::vector<AppWindow*> all();
    /// Destroys the window without asking the close handler.
    void destroy(std::string_view label);
    /// Asks to close, as the window manager's close button does.
    void request_close(std::string_view label);

    void set_close_handler(CloseHandler handler) { close_handler_ = std::move(handler); }
    /// Runs for every new view before its page loads (navigation policy, dialogs).
    void set_view_hook(ViewHook hook) { view_hook_ = std::move(hook); }
    /// Runs when a page asks to close its own view (window.close(), or an automation session ending).
    void set_view_close_handler(ViewHook handler) { view_close_handler_ = std::move(handler); }

    /// Windows of `label` show `source`'s picture natively over their page until the page reports
    /// it has painted (see `cover_view_with_backdrop`); set before such a window is created.
    void set_backdrop(std::string label, BackdropSource source);
    /// The page of window `label` has painted: it is shown in place of the native picture.
    void reveal_page(std::string_view label);

    /// Keeps a window of `options` (label and page) loaded and hidden, prepared `delay_ms` after
    /// this call and again after each such window is destroyed, so that `create` of that label
    /// and page hands it out at once instead of loading a page.
    void keep_standby(WindowOptions options, unsigned delay_ms);
    /// Whether the standby window may be kept: it is prepared only while captures can use it, and
    /// destroyed (its memory given back) when they cannot. Off until turned on.
    void set_standby_enabled(bool enabled);
    [[nodiscard]] bool standby_enabled() const { return standby_enabled_; }
    /// Whether a standby window is held, loaded or loading.
    [[nodiscard]] bool holds_standby() const { return standby_.widget() != nullptr; }
    /// Runs once after the web process behind the pages has ended (crashed or killed), when every
    /// open window has been told to reload its page and a new standby window is on its way.
    void set_web_process_lost_handler(std::function<void()> handler) { web_process_lost_ = std::move(handler); }
    /// A page of window `label` asks when to start (see `StandbyWindow::await_activation`).
    void await_activation(std::string_view label, StandbyWindow::Activation activate);

    /// Scale factor of the monitor the window is on (1 when unknown).
    static int scale_factor(const AppWindow& window);

private:
    std::unique_ptr<AppWindow> build_window(const WindowOptions& options, const std::string& url);
    AppWindow* adopt(std::unique_ptr<AppWindow> window, const WindowOptions& options);
    void schedule_standby();
    void prepare_standby();
    /// Destroys the held standby window; the next one is prepared only after another overlay closes.
    void drop_standby();
    static gboolean on_standby_due(gpointer self);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_recover_pages(gpointer self);
    void recover_pages();
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static void on_view_close(WebKitWebView* view, gpointer self);
    AppWindow* find_by_widget(GtkWidget* widget);
    WebKitWebView* any_view() const;

    WebEngine& engine_;
    std::map<std::string, std::unique_ptr<AppWindow>, std::less<>> windows_;
    CloseHandler close_handler_;
    ViewHook view_hook_;
    ViewHook view_close_handler_;
    std::map<std::string, BackdropSource, std::less<>> backdrops_;
    StandbyWindow standby_;
    std::optional<WindowOptions> standby_options_;
    unsigned standby_delay_ms_ = 0;
    guint standby_timer_ = 0;
    bool standby_enabled_ = false;
    guint recovery_idle_ = 0;
    std::function<void()> web_process_lost_;
};

}  // namespace quillframe
