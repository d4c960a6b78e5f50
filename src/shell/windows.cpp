/*
 * Creates, finds and closes the app's windows, and can keep one hidden window loaded in advance. A
 * window is built hidden, then adopt applies its options, stores it in windows_ and shows it if
 * asked; create hands out the standby window instead when it matches. Removal runs through GTK:
 * destroying the widget emits a signal, and on_destroy then drops the entry or makes standby_
 * forget it. Signals, the timer and the idle callback carry the manager as a raw pointer, so it
 * must outlive them. After the web process ends, one idle callback reloads the open windows and
 * replaces the standby one.
 */
#include "shell/windows.h"

#include "shell/asset_server.h"
#include "shell/web_engine.h"

#include <array>
#include <cstdio>

namespace quillframe {

namespace {

// Labels are compared exactly, and create refuses duplicates, so each can be open once at a time.
// page_url puts a label into the query without encoding it, so an added label must need none.
constexpr std::array<std::string_view, 3> kPermittedLabels{"main", "capture-overlay", "crash-report"};

void apply_geometry(GtkWindow* window, const WindowOptions& options) {
    // A default size matters only until a window is first shown, which holds here because
    // build_window leaves the window hidden.
    gtk_window_set_default_size(window, options.width, options.height);
    if (options.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (options.x.has_value() && options.y.has_value()) gtk_window_move(window, *options.x, *options.y);
}

void apply_flags(GtkWindow* window, const WindowOptions& options) {
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_keep_above(window, options.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, options.skip_taskbar);
    // The window can still be focused later when `focus` is false; that option only governs
    // whether it takes the focus as it appears.
    gtk_window_set_accept_focus(window, TRUE);
    gtk_window_set_focus_on_map(window, options.focus);
    // Either option being false requests a dialog. This is a hint, so the window manager decides
    // which buttons it draws.
    if (!options.maximizable || !options.minimizable) {
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    }
    if (options.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

bool is_permitted_window_label(std::string_view label) {
    for (auto permitted : kPermittedLabels) {
        if (permitted == label) return true;
    }
    return false;
}

Result<std::string> page_url(std::string_view page, std::string_view label) {
    // The test covers the whole string, query and fragment included, so `a.html?t=10:30` is
    // refused for its colon. A leading `//` would otherwise name another host.
    if (page.find("://") != std::string_view::npos || page.substr(0, 2) == "//" ||
        page.find("..") != std::string_view::npos || page.find(':') != std::string_view::npos) {
        return fail("Window pages must be paths inside the app, got `" + std::string(page) + "`");
    }
    while (!page.empty() && page.front() == '/') page.remove_prefix(1);
    if (page.empty()) page = "index.html";
    // The label goes into the query, before any fragment: the page reads it from location.search.
    const auto hash = page.find('#');
    // For label `main`, `/settings.html?tab=2#about` becomes
    // `/settings.html?tab=2&label=main#about` after the origin. Without a fragment, `hash` is npos
    // and substr returns the whole page.
    const std::string_view path_and_query = page.substr(0, hash);
    std::string url = std::string(kAppOrigin) + "/" + std::string(path_and_query);
    url += (path_and_query.find('?') == std::string_view::npos) ? "?" : "&";
    url += "label=" + std::string(label);
    if (hash != std::string_view::npos) url += page.substr(hash);
    return url;
}

Result<AppWindow*> WindowManager::create(const WindowOptions& options) {
    if (!is_permitted_window_label(options.label)) {
        return fail("Window label `" + options.label + "` is not permitted");
    }
    // Without this check, emplace in adopt would keep the old entry and free the new AppWindow,
    // and adopt would return a dangling pointer.
    if (find(options.label) != nullptr) return fail("A window labelled `" + options.label + "` already exists");
    // A null result means that no matching window is ready, and the page is loaded in the usual
    // way. The caller's options are applied in both cases.
    if (auto prepared = standby_.take(options.label, options.page)) return adopt(std::move(prepared), options);
    auto url = page_url(options.page, options.label);
    if (!url.ok()) return fail(url.error());
    return adopt(build_window(options, url.value()), options);
}

/// A hidden window with its view loading `url`; the view hook has run, the handlers are connected.
std::unique_ptr<AppWindow> WindowManager::build_window(const WindowOptions& options, const std::string& url) {
    auto entry = std::make_unique<AppWindow>();
    entry->label = options.label;
    entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // Passing an open view puts the new one in the same web process, which is why the end of that
    // process concerns all the windows sharing it.
    entry->view = engine_.create_view(any_view());
    gtk_widget_set_name(GTK_WIDGET(entry->window), options.label.c_str());
    auto backdrop = backdrops_.find(options.label);
    GtkWidget* content = GTK_WIDGET(entry->view);
    if (backdrop != backdrops_.end()) {
        entry->layers = cover_view_with_backdrop(entry->view, backdrop->second);
        content = entry->layers.container;
        keep_no_window_background(GTK_WIDGET(entry->window));
    }
    gtk_container_add(GTK_CONTAINER(entry->window), content);

    g_signal_connect(entry->window, "delete-event", G_CALLBACK(&WindowManager::on_delete), this);
    g_signal_connect(entry->window, "destroy", G_CALLBACK(&WindowManager::on_destroy), this);
    g_signal_connect(entry->view, "close", G_CALLBACK(&WindowManager::on_view_close), this);
    g_signal_connect(entry->view, "web-process-terminated", G_CALLBACK(&WindowManager::on_web_process_terminated),
                     this);

    if (view_hook_) view_hook_(*entry);
    webkit_web_view_load_uri(entry->view, url.c_str());
    // Shows the view but not the window around it, so a standby page can load unseen until adopt
    // shows the window.
    gtk_widget_show(GTK_WIDGET(entry->view));
    return entry;
}

/// Gives the window its options and label, then shows it when asked to.
AppWindow* WindowManager::adopt(std::unique_ptr<AppWindow> entry, const WindowOptions& options) {
    apply_geometry(entry->window, options);
    apply_flags(entry->window, options);
    // The raw pointer is taken before the move empties `entry`. It stays valid until on_destroy
    // erases the map entry.
    AppWindow* window = entry.get();
    windows_.emplace(options.label, std::move(entry));
    if (options.visible) gtk_widget_show(GTK_WIDGET(window->window));
    if (options.visible && options.focus) gtk_window_present(window->window);
    return window;
}

void WindowManager::set_backdrop(std::string label, BackdropSource source) {
    backdrops_.insert_or_assign(std::move(label), std::move(source));
}

void WindowManager::reveal_page(std::string_view label) {
    if (AppWindow* window = find(label)) uncover_view(window->layers);
}

// This and set_standby_enabled may come in either order, as schedule_standby waits for both. A
// timer already running keeps its old delay but prepares the new options, which are read when it
// fires.
void WindowManager::keep_standby(WindowOptions options, unsigned delay_ms) {
    options.visible = false;
    standby_options_ = std::move(options);
    standby_delay_ms_ = delay_ms;
    schedule_standby();
}

void WindowManager::await_activation(std::string_view label, StandbyWindow::Activation activate) {
    standby_.await_activation(label, std::move(activate));
}

void WindowManager::set_standby_enabled(bool enabled) {
    standby_enabled_ = enabled;
    if (enabled) {
        schedule_standby();
        return;
    }
    // The id must return to 0 along with the cancelled timer, or schedule_standby would take it as
    // pending and refuse to start another.
    if (standby_timer_ != 0) {
        g_source_remove(standby_timer_);
        standby_timer_ = 0;
    }
    drop_standby();
}

void WindowManager::on_web_process_terminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                                              gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    std::fprintf(stderr, "quillframe: the web process ended (%s); reloading the open windows\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit exceeded"
                 : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "terminated"
                                                                    : "crashed");
    // Every view of the process reports it: the pages are recovered once, after the last report.
    if (manager->recovery_idle_ == 0) manager->recovery_idle_ = g_idle_add(&WindowManager::on_recover_pages, self);
}

gboolean WindowManager::on_recover_pages(gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    // The source ends with this call. Clearing its id first lets a further process failure queue
    // another recovery.
    manager->recovery_idle_ = 0;
    manager->recover_pages();
    return G_SOURCE_REMOVE;
}

void WindowManager::recover_pages() {
    for (auto& [label, window] : windows_) webkit_web_view_reload(window->view);
    // The standby page died with the process: a new one is loaded in its place.
    drop_standby();
    // on_destroy does not schedule a replacement for a dropped standby window, so it has to be
    // requested here.
    schedule_standby();
    if (web_process_lost_) web_process_lost_();
}

void WindowManager::schedule_standby() {
    // Having at most one timer pending lets the callers ask freely, without checking the state
    // themselves.
    if (!standby_enabled_ || !standby_options_.has_value() || standby_timer_ != 0) return;
    standby_timer_ = g_timeout_add(standby_delay_ms_, &WindowManager::on_standby_due, this);
}

gboolean WindowManager::on_standby_due(gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    manager->standby_timer_ = 0;
    manager->prepare_standby();
    return G_SOURCE_REMOVE;
}

void WindowManager::prepare_standby() {
    if (!standby_enabled_ || !standby_options_.has_value()) return;
    const WindowOptions& options = *standby_options_;
    // A window of that label in use is not disturbed: the next one is prepared once it is gone.
    if (standby_.holds(options.label) || find(options.label) != nullptr) return;
    auto url = page_url(standby_page(options.page), options.label);
    if (!url.ok()) return;
    // The page loaded is the one standby_page returns, but the plain page is recorded, since that
    // is what create passes to take.
    standby_.hold(build_window(options, url.value()), options.page);
}

// The widget's destroy signal reaches on_destroy, which makes standby_ forget the window; nothing
// else needs clearing here.
void WindowManager::drop_standby() {
    GtkWidget* window = standby_.widget();
    if (window != nullptr) gtk_widget_destroy(window);
}

// The standby window is not in windows_ and so is not found here; otherwise create would refuse
// its label as a duplicate.
AppWindow* WindowManager::find(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<AppWindow*> WindowManager::all() {
    std::vector<AppWindow*> list;
    for (auto& [label, window] : windows_) list.push_back(window.get());
    return list;
}

void WindowManager::destroy(std::string_view label) {
    if (AppWindow* window = find(label)) gtk_widget_destroy(GTK_WIDGET(window->window));
}

void WindowManager::request_close(std::string_view label) {
    AppWindow* window = find(label);
    if (window == nullptr) return;
    if (close_handler_ && close_handler_(*window) == CloseDecision::Prevent) return;
    // Looks the window up again instead of using the pointer, because the close handler may
    // already have destroyed it; then nothing happens.
    destroy(label);
}

int WindowManager::scale_factor(const AppWindow& window) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window.window));
    return scale > 0 ? scale : 1;
}

WebKitWebView* WindowManager::any_view() const {
    for (const auto& [label, window] : windows_) {
        if (window->view != nullptr) return window->view;
    }
    return nullptr;
}

AppWindow* WindowManager::find_by_widget(GtkWidget* widget) {
    for (auto& [label, window] : windows_) {
        if (GTK_WIDGET(window->window) == widget || GTK_WIDGET(window->view) == widget) return window.get();
    }
    return nullptr;
}

// TRUE stops the close. FALSE lets GTK destroy the window itself, which leads to on_destroy, so no
// destroy call is needed here.
gboolean WindowManager::on_delete(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    AppWindow* window = manager->find_by_widget(widget);
    if (window == nullptr || !manager->close_handler_) return FALSE;
    return manager->close_handler_(*window) == CloseDecision::Prevent ? TRUE : FALSE;
}

void WindowManager::on_destroy(GtkWidget* widget, gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    if (manager->standby_.holds_widget(widget)) {
        manager->standby_.forget();
        return;
    }
    for (auto it = manager->windows_.begin(); it != manager->windows_.end(); ++it) {
        if (GTK_WIDGET(it->second->window) == widget) {
            // Worked out before the erase, which frees the entry and invalidates `it`. The
            // replacement is scheduled afterwards, when the label is free again.
            const bool replace = manager->standby_options_.has_value() && it->first == manager->standby_options_->label;
            manager->windows_.erase(it);
            if (replace) manager->schedule_standby();
            return;
        }
    }
}

void WindowManager::on_view_close(WebKitWebView* view, gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    if (manager->standby_.holds_widget(view)) {
        // An automation session that ends closes every page it sees, the standby page too; a page
        // that stayed open would keep the session, and with it the process, alive.
        manager->drop_standby();
        return;
    }
    AppWindow* window = manager->find_by_widget(GTK_WIDGET(view));
    if (window == nullptr) return;
    if (manager->view_close_handler_) {
        // With a handler set, the decision is left to it entirely, and request_close with its
        // close handler is not run from here.
        manager->view_close_handler_(*window);
    } else {
        manager->request_close(window->label);
    }
}

}  // namespace quillframe
