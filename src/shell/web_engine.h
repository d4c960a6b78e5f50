#pragma once

#include "util/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <string>

namespace quillframe {

class AssetServer;

/// The one web context every window shares: persistent storage under the app data
/// directory, the app's own scheme, and the bridge token injected into app pages only.
class WebEngine {
public:
    WebEngine(AssetServer& assets, bool automation);
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    /// A new view in the shared context; `related` (when given) shares its web process.
    WebKitWebView* create_view(WebKitWebView* related) const;

    [[nodiscard]] WebKitWebContext* context() const { return context_.get(); }
    [[nodiscard]] WebKitUserContentManager* content_manager() const { return content_manager_.get(); }
    [[nodiscard]] const std::string& bridge_token() const { return token_; }
    [[nodiscard]] bool automation() const { return automation_; }

private:
    void inject_bridge_token();

    bool automation_;
    std::string token_;
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    GObjectPtr<WebKitSettings> settings_;
};

/// 32 random bytes as hex, from the system's secure source.
std::string random_token();

}  // namespace quillframe
