#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

namespace quillframe {

class ServedCaptures;

inline constexpr const char* kAppScheme = "quillframe";
inline constexpr const char* kAppHost = "app";
inline constexpr const char* kAppOrigin = "quillframe://app";

/// The policy every page and worker is served with, but the OCR worker.
extern const char* const kContentSecurityPolicy;
/// The OCR worker's policy: the page's, and the engine's remote language data may be fetched.
extern const char* const kOcrWorkerContentSecurityPolicy;
/// The asset path of the OCR engine's worker script.
inline constexpr std::string_view kOcrWorkerScript = "tesseract/worker.min.js";

/// Serves the UI pages from the embedded asset table under quillframe://app/.
class AssetServer {
public:
    explicit AssetServer(GResource* assets) : assets_(assets) {}
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    /// Registers the scheme on the context and marks it secure and CORS-enabled.
    void install(WebKitWebContext* context);
    /// Serves the captures kept in `captures` under quillframe://app/captures/.
    void serve_captures(std::shared_ptr<const ServedCaptures> captures) { captures_ = std::move(captures); }

    /// The asset path a request URI names ("" when it is not one of ours).
    static std::string asset_path_for_uri(std::string_view uri);
    static const char* mime_type_for(std::string_view path);
    /// The Content-Security-Policy an asset is served with.
    static const char* content_security_policy_for(std::string_view path);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void serve(WebKitURISchemeRequest* request) const;
    /// The bytes of a served capture, or null when `path` names none that is kept.
    GBytes* capture_bytes(std::string_view path) const;

    GResource* assets_;
    std::shared_ptr<const ServedCaptures> captures_;
};

/// True for a URI of the app's own pages (quillframe://app/…).
bool is_app_uri(std::string_view uri);

}  // namespace quillframe
