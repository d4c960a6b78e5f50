#pragma once

#include "upload/http_url.h"

#include <span>
#include <string_view>

namespace quillframe {

/// One address pages may reach through the HTTP service: HTTPS on the default port, this host
/// exactly, and this path exactly or, when `any_below` is set, any path under it that ends with
/// `suffix`.
struct AllowedEndpoint {
    std::string_view host;
    std::string_view path;
    bool any_below = false;
    std::string_view suffix = {};
};

/// Every endpoint the HTTP service admits: the image hosts', the AI providers' and the crash
/// service's reports address (from the build's configuration).
std::span<const AllowedEndpoint> allowed_endpoints();

/// True for the chat endpoint of a model server on this machine (Ollama): http or https,
/// "localhost", "127.0.0.1" or "[::1]" on any port, the path "/api/chat" exactly.
bool is_local_model_server(const HttpUrl& url);

/// True when the address is the local model server's, or HTTPS without user information on the
/// default port and matches a row.
bool http_url_allowed(const HttpUrl& url, std::span<const AllowedEndpoint> endpoints = allowed_endpoints());

}  // namespace quillframe
