#pragma once

#include "upload/http_options.h"
#include "upload/http_url.h"
#include "util/result.h"

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quillframe {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpUrl url;
    std::string method = "GET";
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds time_limit{0};  // 0: the service's limit
};

struct HttpReply {
    long status = 0;
    /// The address that answered, after redirects (as the page named it, not a test peer's).
    std::string url;
    /// Names in lower case, in the order the server sent them.
    HttpHeaders headers;
    std::string body;
};

/// Sends one request and waits for the whole reply. Every address, the first and each redirect
/// target, must pass the allow-list. `cancelled` is polled while the transfer runs.
Result<HttpReply> perform_http_request(const HttpRequest& request, const HttpOptions& options,
                                       const std::atomic<bool>& cancelled);

/// The text of a cancelled request.
extern const char* const kHttpCancelledError;

}  // namespace quillframe
