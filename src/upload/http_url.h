#pragma once

#include "util/result.h"

#include <string>
#include <string_view>

namespace quillframe {

/// The parts of an absolute http(s) address that the allow-list and the peer table look at.
struct HttpUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case
    int port = 0;        // 0 when the address names none
    std::string path;    // starts with "/"
    std::string query;   // without "?", empty when absent
    bool has_user_info = false;

    /// The address as text, fragment dropped.
    [[nodiscard]] std::string text() const;
    /// Scheme, host and path only: safe to show in an error (a query may carry a token).
    [[nodiscard]] std::string without_query() const;
};

/// Parses an absolute address; anything but http and https is refused.
Result<HttpUrl> parse_http_url(std::string_view text);

/// Resolves `reference` (a Location header: absolute, or relative to `base`).
Result<HttpUrl> resolve_http_url(const HttpUrl& base, std::string_view reference);

}  // namespace quillframe
