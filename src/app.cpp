#include "app.h"

#include "app_flags.h"
#include "commands/pending_capture.h"
#include "commands/platform.h"
#include "commands/portal_global_shortcuts.h"
#include "desktop/autostart.h"
#include "desktop/color_scheme.h"
#include "desktop/trigger_watcher.h"
#include "lifecycle.h"
#include "shell/app_icon.h"
#include "shell/capture_overlay_window.h"
#include "shell/command_registry.h"
#include "shell/page_guard.h"
#include "shell/served_captures.h"
#include "shell/tray.h"
#include "storage/app_paths.h"
#include "storage/instance_lock.h"
#include "util/env.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" GResource* quillframe_ui_get_resource(void);

namespace quillframe {

namespace {

constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

/// Tray hosts fade their menu out over a few hundred milliseconds after an item is picked; a
/// capture that started at once would grab the fading menu. Captures from a shortcut or the
/// Print Screen key have no menu and emit their event straight away.
constexpr guint kTrayMenuSettleMs = 400;

/// Emits `event` to every window once the tray menu has had time to close.
void emit_after_tray_menu_closes(EventHub& events, const char* event) {
    struct Pending {
        EventHub* events;
        const char* event;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kTrayMenuSettleMs,
        +[](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            pending->events->emit(pending->event);
            return G_SOURCE_REMOVE;
        },
        new Pending{&events, event}, +[](gpointer data) { delete static_cast<Pending*>(data); });
}

/// How long a second launch waits for the running instance to own its session-bus name: it may
/// have taken the lock only a moment ago.
constexpr std::chrono::milliseconds kRunningInstanceWait{10000};

WindowOptions main_window_options() {
    WindowOptions options;
    options.label = "main";
    options.page = "index.html";
    options.title = kProductName;
    options.width = 860;
    options.height = 560;
    return options;
}

/// How long after start-up, and after an overlay has closed, the next standby overlay is loaded:
/// late enough to leave the first paint and the editor's load of the capture alone.
constexpr unsigned kOverlayStandbyDelayMs = 2000;
constexpr unsigned kCrashPageQuitGraceMs = 3000;

/// The standby delay; under automation QUILLFRAME_TEST_STANDBY_DELAY_MS may lengthen it, so a test
/// can capture twice within it however slow the machine is.
unsigned overlay_standby_delay_ms(bool automation) {
    const auto wanted = automation ? env_utf8("QUILLFRAME_TEST_STANDBY_DELAY_MS") : std::nullopt;
    if (!wanted.has_value() || wanted->empty()) return kOverlayStandbyDelayMs;
    unsigned ms = 0;
    const auto [end, error] = std::from_chars(wanted->data(), wanted->data() + wanted->size(), ms);
    if (error == std::errc() && end == wanted->data() + wanted->size() && ms > 0) return ms;
    std::fprintf(stderr, "quillframe: QUILLFRAME_TEST_STANDBY_DELAY_MS is not a positive number of milliseconds\n");
    return kOverlayStandbyDelayMs;
}

/// Print Screen through the desktop portal's global shortcuts, where GNOME's bindings cannot serve it.
PortalPrintFallback portal_print_fallback() {
    return PortalPrintFallback{
        .start = [] { return start_portal_print_fallback(); },
        .stop = [] { stop_portal_print_fallback_async(); },
    };
}

bool automation_requested() {
    auto value = env_utf8("QUILLFRAME_AUTOMATION");
    return value.has_value() && *value == "1";
}

/// The HTTP client's options; test peers named in the environment count only in automation runs.
HttpOptions http_options(bool automation) {
    const std::string user_agent = std::string("Quillframe/") + QUILLFRAME_VERSION;
    auto options = http_options_for_run(user_agent, automation);
    if (options.ok()) return std::move(options).value();
    std::fprintf(stderr, "quillframe: %s\n", options.error().c_str());
    return std::move(http_options_for_run(user_agent, false)).value();
}

struct ContextJob {
    Result<AppContext> outcome = Error{"not run"};
};

void* build_context_on_thread(void* data) {
    static_cast<ContextJob*>(data)->outcome = create_app_context();
    return nullptr;
}

/// Builds the static context on a helper thread with an 8 MiB stack and waits for it.
AppContext create_context_with_large_stack() {
    ContextJob job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, build_context_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) stop_process("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (!job.outcome.ok()) {
        std::fprintf(stderr, "Quillframe could not create its application context: %s\n", job.outcome.error().c_str());
        std::exit(101);
    }
    return std::move(job.outcome).value();
}

}  // namespace

Result<AppContext> create_app_context() {
    AppContext context;
    context.assets = quillframe_ui_get_resource();
    if (context.assets == nullptr) return fail("the embedded UI assets are missing");
    GBytes* entry =
        g_resource_lookup_data(context.assets, "/org/quillframe/ui/index.html", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (entry == nullptr) return fail("the embedded UI assets have no index.html");
    g_bytes_unref(entry);
    context.main_window = main_window_options();
    return context;
}

Application::Application(AppContext context, bool automation)
    : context_(std::move(context)),
      http_(scheduler_, http_options(automation)),
      assets_(context_.assets),
      engine_(assets_, automation),
      windows_(engine_),
      events_(windows_),
      commands_(scheduler_),
      bridge_(commands_, engine_.bridge_token()) {}

void Application::register_commands() {
    const AppServices services{
        .windows = windows_,
        .events = events_,
        .state = state_,
        .scheduler = scheduler_,
        .http = http_,
    };
    const AppControls controls{
        .exit = [this](int code) { exit(code); },
        .restart = [this] { restart(); },
        .main_page_ready = [this] { page_actions_.mark_ready(); },
        .version = QUILLFRAME_VERSION,
        .print_fallback = portal_print_fallback(),
    };
    register_app_commands(commands_, services, controls);
    install_portal_capture_emitter([this] { scheduler_.run_on_main([this] { events_.emit("tray-capture"); }); });
}

void Application::restart() {
    // Release the lock before the new process starts, or it would find this one still running.
    teardown_shortcuts_and_lock();
    char* argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "quillframe: restart failed: %s\n", take_error_message(error).c_str());
    }
    exit(0);
}

Status Application::build() {
    register_commands();
    bridge_.install(engine_.content_manager());
    const bool automation = engine_.automation();
    windows_.set_view_hook([automation](AppWindow& window) { guard_view(window.view, !automation); });
    windows_.set_close_handler([this](AppWindow& window) { return on_close_requested(window); });
    if (automation) attach_automation();
    // Without icons the tray has none to show; setup then stops with "missing default window icon".
    auto icons = install_default_window_icons();
    if (!icons.ok()) std::fprintf(stderr, "quillframe: %s\n", icons.error().c_str());
    auto main = windows_.create(context_.main_window);
    if (!main.ok()) return fail(main.error());
    if (auto served = state_.get<ServedCaptures>()) assets_.serve_captures(std::move(served));
    if (auto slot = state_.get<PendingCapture>()) {
        windows_.set_backdrop("capture-overlay", [slot] { return pending_backdrop(*slot); });
    }
    // The region overlay's window is kept loaded ahead of time.
    windows_.keep_standby(capture_overlay_options(), overlay_standby_delay_ms(automation));
    windows_.set_web_process_lost_handler([this] {
        // The main page reloads; it hears of the restart once it listens to events again.
        page_actions_.await_ready_again();
        page_actions_.run_or_defer([this] { events_.emit("web-process-restarted"); });
    });
    return Unit{};
}

CloseDecision Application::on_close_requested(AppWindow& window) {
    if (window.label == "main") {
        const bool minimise =
            is_wayland_session() && is_gnome_desktop() && !PRINT_OVERRIDE_ACTIVE.load() && !PORTAL_ACTIVE.load();
        if (minimise) {
            gtk_window_iconify(window.window);
        } else {
            gtk_widget_hide(GTK_WIDGET(window.window));
        }
        return CloseDecision::Prevent;
    }
    if (window.label == "crash-report") {
        close_crash_window();
        return CloseDecision::Prevent;
    }
    return CloseDecision::Allow;
}

void Application::close_crash_window() {
    // The crash page clears its report and ends the program; a page that cannot does not keep
    // the program from ending.
    events_.emit("crash-window-close-requested");
    g_timeout_add(
        kCrashPageQuitGraceMs,
        +[](gpointer self) -> gboolean {
            static_cast<Application*>(self)->exit(0);
            return G_SOURCE_REMOVE;
        },
        this);
}

void Application::attach_automation() {
    // WebDriver only sees views handed out through "create-web-view": give it the main window's,
    // and end the process when the session closes that window.
    g_signal_connect(engine_.context(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         webkit_automation_session_set_application_info(session, [] {
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, kProductName);
                             webkit_application_info_set_version(info, 0, 1, 0);
                             return info;
                         }());
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer app) -> WebKitWebView* {
                                              auto* application = static_cast<Application*>(app);
                                              AppWindow* main = application->windows().find("main");
                                              if (main == nullptr) return nullptr;
                                              gtk_widget_show(GTK_WIDGET(main->window));
                                              return main->view;
                                          }),
                                          self);
                     }),
                     this);
    windows_.set_view_close_handler([this](AppWindow& window) {
        if (window.label == "main") {
            exit(0);
        } else {
            windows_.request_close(window.label);
        }
    });
}

/// The setup step, once the event loop is ready: the capture-trigger watcher, the desktop's colour
/// scheme, the tray and its menu.
void Application::setup() {
    start_capture_trigger_watcher([this] { scheduler_.run_on_main([this] { events_.emit("tray-capture"); }); });
    follow_desktop_color_scheme(state_);
    auto tray = build_tray(state_, TrayActions{
                                       .show_main_window = [this] { show_main_window(*this); },
                                       .emit_capture = [this] { emit_after_tray_menu_closes(events_, "tray-capture"); },
                                       .emit_capture_delay = [this] { events_.emit("tray-capture-delay"); },
                                       .quit = [this] { exit(0); },
                                   });
    if (!tray.ok()) stop_process(("Quillframe setup failed: " + tray.error()).c_str());
    if (engine_.automation()) {
        // Tests find the tray's D-Bus objects under this name.
        auto bus_name = session_bus_unique_name();
        std::fprintf(stderr, "quillframe: tray exported on the session bus as %s\n",
                     bus_name.ok() ? bus_name.value().c_str() : bus_name.error().c_str());
    }
}

int Application::run() {
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer self) -> gboolean {
            static_cast<Application*>(self)->setup();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    teardown_shortcuts_and_lock();
    return exit_code_;
}

void Application::exit(int code) {
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
    gtk_main_quit();
}

void Application::perform(const LaunchRequest& request) {
    if (request.action != LaunchAction::Capture) {
        show_main_window(*this);
        return;
    }
    const unsigned seconds = request.delay_seconds;
    page_actions_.run_or_defer([this, seconds] {
        if (seconds == 0) {
            events_.emit("tray-capture");
        } else {
            events_.emit("tray-capture-delay", Json{{"delayMs", std::uint64_t{seconds} * 1000}});
        }
    });
}

void Application::start_app_bus() {
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        std::fprintf(stderr, "quillframe: no session bus, so other launches cannot reach this instance: %s\n",
                     take_error_message(error).c_str());
        return;
    }
    app_bus_ = std::make_unique<AppBusService>(AppBusActions{
        .show_main_window = [this] { show_main_window(*this); },
        .capture = [this] { perform(LaunchRequest{.action = LaunchAction::Capture}); },
        .capture_delayed =
            [this](unsigned seconds) {
                // No delay given: the page waits for the delay the user set, as for the tray's item.
                if (seconds == 0) {
                    page_actions_.run_or_defer([this] { events_.emit("tray-capture-delay"); });
                } else {
                    perform(LaunchRequest{.action = LaunchAction::Capture, .delay_seconds = seconds});
                }
            },
    });
    auto started = app_bus_->start(bus.get());
    if (!started.ok()) std::fprintf(stderr, "quillframe: %s\n", started.error().c_str());
}

void show_main_window(Application& app) {
    AppWindow* window = app.windows().find("crash-report");
    if (window == nullptr) window = app.windows().find("main");
    if (window == nullptr) return;
    gtk_window_deiconify(window->window);
    gtk_widget_show(GTK_WIDGET(window->window));
    gtk_window_present(window->window);
}

namespace {

std::optional<LaunchRequest> read_command_line(int argc, char** argv, int& status) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    auto request = parse_command_line(args);
    if (!request.ok()) {
        std::fprintf(stderr, "quillframe: %s\n\n%s", request.error().c_str(), usage_text().c_str());
        status = 2;
        return std::nullopt;
    }
    if (request.value().help) {
        std::fputs(usage_text().c_str(), stdout);
        status = 0;
        return std::nullopt;
    }
    return request.value();
}

/// A second launch: the running instance does what was asked (by default shows its window).
int hand_over_to_running_instance(const LaunchRequest& request, std::uint32_t pid) {
    auto asked = ask_running_instance(request, kRunningInstanceWait);
    if (request.action == LaunchAction::Capture) {
        if (asked.ok()) return 0;
        std::fprintf(stderr, "Quillframe could not ask the running instance (pid %u) to capture: %s\n", pid,
                     asked.error().c_str());
        return 1;
    }
    if (!asked.ok()) {
        std::fprintf(stderr, "quillframe: could not ask the running instance to show its window: %s\n",
                     asked.error().c_str());
    }
    std::fprintf(stderr, "Quillframe is already running (pid %u). Only one instance is allowed.\n", pid);
    return 0;
}

}  // namespace

int run_quillframe(int argc, char** argv) {
    int status = 0;
    const auto request = read_command_line(argc, argv, status);
    if (!request.has_value()) return status;

    ensure_linux_tray_gdk_backend();
    const LockOutcome lock = try_acquire_instance_lock();
    if (const auto* running = std::get_if<AlreadyRunning>(&lock)) {
        return hand_over_to_running_instance(*request, running->pid);
    }
    if (const auto* error = std::get_if<LockError>(&lock)) {
        std::fprintf(stderr, "Quillframe could not acquire the instance lock: %s\n", error->message.c_str());
        return 1;
    }
    restore_orphaned_desktop_overrides();
    remove_leftover_temporaries_of_ours();
    install_emergency_shortcut_restore_hooks();

    AppContext context = create_context_with_large_stack();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "%s\n", display_failure_message(env_utf8("DISPLAY"), env_utf8("WAYLAND_DISPLAY")).c_str());
        teardown_shortcuts_and_lock();
        return 1;
    }
    g_set_prgname(kAppIdentifier);
    g_set_application_name(kProductName);

    static Application* application = nullptr;  // lives until the process exits
    application = new Application(std::move(context), automation_requested());
    auto built = application->build();
    if (!built.ok()) stop_process(("error while building Quillframe: " + built.error()).c_str());
    application->start_app_bus();
    if (request->action != LaunchAction::None) application->perform(*request);
    return application->run();
}

}  // namespace quillframe
