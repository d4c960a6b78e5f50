#pragma once

#include "util/result.h"

#include <chrono>
#include <map>
#include <string>

namespace quillframe {

/// How the HTTP service sends requests; one value for the whole process.
struct HttpOptions {
    /// Sent with every request that names no User-Agent of its own.
    std::string user_agent;
    /// Host name → origin ("http://127.0.0.1:8123") that receives its requests instead. Only
    /// automated test runs fill it.
    std::map<std::string, std::string, std::less<>> peer_origins;
    /// The longest a request may take, and the default when the page names none.
    std::chrono::milliseconds time_limit{120000};
    std::chrono::milliseconds connect_timeout{15000};
    /// A transfer that moves no byte for this long is abandoned.
    std::chrono::seconds stall_timeout{30};
    /// Replies larger than this are refused.
    std::size_t max_reply_bytes = std::size_t{64} << 20;
};

/// The options of this run. With `automation`, QUILLFRAME_TEST_HTTP_PEERS (a JSON object of host
/// names to origins) and QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS point requests at local test peers;
/// otherwise both are ignored, so a user's environment cannot redirect an upload.
Result<HttpOptions> http_options_for_run(std::string user_agent, bool automation);

}  // namespace quillframe
