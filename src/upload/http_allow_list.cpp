/*
 * Decides which addresses the HTTP service may request. allowed_endpoints() joins the fixed rows
 * with the crash service's address on first use, and http_url_allowed() compares a parsed URL with
 * those rows. A model server on the loopback hosts passes by a rule of its own, outside the table.
 * An address that matches neither is refused.
 */
#include "upload/http_allow_list.h"

#include "upload/crash_service.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quillframe {

namespace {

// The image hosts' pages, scripts and upload endpoints, and the hosts of the links they return.
constexpr std::array kEndpoints{
    AllowedEndpoint{"imgur.com", "/desktop"},
    AllowedEndpoint{"s.imgur.com", "/desktop-assets/js/", true},
    AllowedEndpoint{"api.imgur.com", "/3/upload"},
    AllowedEndpoint{"i.imgur.com", "/", true},
    AllowedEndpoint{"imgbb.com", "/"},
    AllowedEndpoint{"imgbb.com", "/json"},
    AllowedEndpoint{"i.ibb.co", "/", true},
    AllowedEndpoint{"freeimage.host", "/"},
    AllowedEndpoint{"freeimage.host", "/json"},
    AllowedEndpoint{"iili.io", "/", true},
    AllowedEndpoint{"catbox.moe", "/user/api.php"},
    AllowedEndpoint{"files.catbox.moe", "/", true},
    AllowedEndpoint{"litterbox.catbox.moe", "/resources/internals/api.php"},
    AllowedEndpoint{"litter.catbox.moe", "/", true},
    // The AI providers' model endpoints.
    AllowedEndpoint{"api.openai.com", "/v1/chat/completions"},
    AllowedEndpoint{"api.anthropic.com", "/v1/messages"},
    AllowedEndpoint{"generativelanguage.googleapis.com", "/v1beta/models/", true, ":generateContent"},
    AllowedEndpoint{"api.x.ai", "/v1/chat/completions"},
    AllowedEndpoint{"openrouter.ai", "/api/v1/chat/completions"},
    AllowedEndpoint{"opencode.ai", "/zen/v1/chat/completions"},
    AllowedEndpoint{"opencode.ai", "/zen/v1/messages"},
    AllowedEndpoint{"opencode.ai", "/zen/go/v1/chat/completions"},
    AllowedEndpoint{"opencode.ai", "/zen/go/v1/messages"},
};

constexpr std::array kLoopbackHosts{std::string_view("localhost"), std::string_view("127.0.0.1"),
                                    std::string_view("[::1]")};

// With the row "/v1beta/models/" and its suffix ":generateContent",
// "/v1beta/models/m:generateContent" matches and "/v1beta/models/m" does not.
bool path_matches(const AllowedEndpoint& endpoint, std::string_view path) {
    if (path == endpoint.path) return true;
    if (!endpoint.any_below || !path.starts_with(endpoint.path) || !path.ends_with(endpoint.suffix)) return false;
    // "/a/../b" would otherwise match a row for "/a/".
    return path.find("/..") == std::string_view::npos && path.find("/./") == std::string_view::npos;
}

}  // namespace

std::span<const AllowedEndpoint> allowed_endpoints() {
    // The crash service's endpoint comes from the build's configuration; it is added once.
    static const auto crash_reports = parse_http_url(crash_reports_url());
    // The rows hold string views into crash_reports, so that has to be static and built before the
    // table. When the configured address does not parse, the table holds the fixed rows alone.
    static const std::vector<AllowedEndpoint> table = [] {
        std::vector<AllowedEndpoint> rows(kEndpoints.begin(), kEndpoints.end());
        if (crash_reports.ok()) rows.push_back({crash_reports.value().host, crash_reports.value().path});
        return rows;
    }();
    return table;
}

// Neither scheme nor port is looked at; the exact host and path and the absence of user
// information carry the whole decision.
bool is_local_model_server(const HttpUrl& url) {
    const bool loopback = std::find(kLoopbackHosts.begin(), kLoopbackHosts.end(), url.host) != kLoopbackHosts.end();
    return loopback && !url.has_user_info && url.path == "/api/chat";
}

bool http_url_allowed(const HttpUrl& url, std::span<const AllowedEndpoint> endpoints) {
    // Asked first, because plain http or another port would be refused below.
    if (is_local_model_server(url)) return true;
    if (url.scheme != "https" || url.has_user_info) return false;
    // Port 0 passes as well as 443; 8443 is refused.
    if (url.port != 0 && url.port != 443) return false;
    return std::any_of(endpoints.begin(), endpoints.end(), [&url](const AllowedEndpoint& endpoint) {
        // Hosts must be equal, so the row for "imgur.com" does not admit "i.imgur.com", which has
        // a row of its own.
        return endpoint.host == url.host && path_matches(endpoint, url.path);
    });
}

}  // namespace quillframe
