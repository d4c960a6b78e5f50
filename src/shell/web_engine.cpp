/*
 * Prepares the WebKit objects that the app's views are made from and creates those views. The
 * constructor makes a random token, a context and the settings, installs the asset server on the
 * context, and adds a script that gives the token to the app's pages. Views from create_view share
 * one content manager, so they all carry that script, and one settings object.
 */
#include "shell/web_engine.h"

#include "shell/asset_server.h"
#include "storage/app_paths.h"

#include <sys/random.h>

#include <array>
#include <cstdio>

namespace quillframe {

// Returns 64 hex digits made from 32 random bytes. getrandom may deliver fewer bytes than asked or
// be interrupted by a signal, so the loop adds up what arrived and asks for the rest: after 20
// bytes it requests 12 more.
std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) filled += static_cast<std::size_t>(n);
    }
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Two hex digits and the terminating NUL.
    char pair[3];
    for (unsigned char byte : bytes) {
        // The padding keeps the length fixed: byte 7 becomes "07", not "7".
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

namespace {

GObjectPtr<WebKitWebContext> make_context() {
    const auto data = app_data_dir();
    // If there is no data directory this stays empty and null is passed below, which leaves the
    // choice of directory to WebKit.
    const std::string base = data.ok() ? (data.value() / "webview").string() : std::string();
    const std::string cache = (app_cache_dir() / "webview").string();
    GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", base.empty() ? nullptr : base.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    return GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(manager.get()));
}

// Developer extras follow the automation flag; the other switches are the same in both modes.
GObjectPtr<WebKitSettings> make_settings(bool automation) {
    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), automation);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    webkit_settings_set_enable_webaudio(settings.get(), FALSE);
    webkit_settings_set_enable_webgl(settings.get(), FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

}  // namespace

// The token must exist before inject_bridge_token runs, because the script text contains it. The
// asset server is installed here so that the context is ready before the first view loads a page.
WebEngine::WebEngine(AssetServer& assets, bool automation)
    : automation_(automation),
      token_(random_token()),
      context_(make_context()),
      content_manager_(webkit_user_content_manager_new()),
      settings_(make_settings(automation)) {
    assets.install(context_.get());
    webkit_web_context_set_automation_allowed(context_.get(), automation);
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    inject_bridge_token();
}

// The token can be pasted between quotes without escaping because it consists only of hex digits.
void WebEngine::inject_bridge_token() {
    // Only top frames of the app's own origin receive the token; the bridge refuses
    // every message without it, so foreign or sandboxed frames cannot run commands.
    const std::string source =
        "Object.defineProperty(window, '__QUILLFRAME_BRIDGE__', {value: Object.freeze({token: '" + token_ +
        "'}), enumerable: false, configurable: false, writable: false});";
    const char* allow[] = {"quillframe://app/*", nullptr};
    // Injecting at document start makes the token available before the page's own scripts run.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_manager_.get(), script);
    // The content manager holds its own reference to the script, so this one is released.
    webkit_user_script_unref(script);
}

// A related view also shares the context of the view it is related to, so no context is passed in
// that case. The new widget has a floating reference, which the container it is added to takes
// over.
WebKitWebView* WebEngine::create_view(WebKitWebView* related) const {
    if (related != nullptr) {
        // A related view takes the automation flag from the view it is related to.
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                            content_manager_.get(), "settings", settings_.get(), nullptr));
    }
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                        content_manager_.get(), "settings", settings_.get(),
                                        "is-controlled-by-automation", automation_, nullptr));
}

}  // namespace quillframe
