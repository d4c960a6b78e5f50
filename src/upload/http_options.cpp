/*
 * Builds the HTTP settings for one run from the defaults in HttpOptions and, in automated runs
 * only, from two environment variables. A variable that is unset or empty leaves its default; a
 * malformed one makes the whole call fail.
 */
#include "upload/http_options.h"

#include "upload/http_url.h"
#include "util/env.h"
#include "util/json.h"

#include <charconv>

namespace quillframe {

namespace {

Result<std::map<std::string, std::string, std::less<>>> peers_from(const std::string& text) {
    // With exceptions off, text that does not parse gives a value that is not an object, so the
    // next check catches both cases.
    const Json table = Json::parse(text, nullptr, false);
    if (!table.is_object()) return fail("QUILLFRAME_TEST_HTTP_PEERS is not a JSON object");
    std::map<std::string, std::string, std::less<>> peers;
    for (const auto& [host, origin] : table.items()) {
        if (!origin.is_string()) return fail("QUILLFRAME_TEST_HTTP_PEERS: the origin of " + host + " is not text");
        auto parsed = parse_http_url(origin.get<std::string>());
        if (!parsed.ok()) return fail("QUILLFRAME_TEST_HTTP_PEERS: " + parsed.error());
        std::string base = parsed.value().without_query();
        // Origins are kept without a closing slash, the form peer_origins shows.
        if (base.ends_with('/')) base.pop_back();
        peers.emplace(host, base);
    }
    return peers;
}

}  // namespace

Result<HttpOptions> http_options_for_run(std::string user_agent, bool automation) {
    HttpOptions options;
    options.user_agent = std::move(user_agent);
    if (!automation) return options;
    if (auto peers = env_utf8("QUILLFRAME_TEST_HTTP_PEERS"); peers.has_value() && !peers->empty()) {
        auto table = peers_from(*peers);
        if (!table.ok()) return fail(table.error());
        options.peer_origins = std::move(table).value();
    }
    if (auto limit = env_utf8("QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS"); limit.has_value() && !limit->empty()) {
        long long ms = 0;
        const auto [end, error] = std::from_chars(limit->data(), limit->data() + limit->size(), ms);
        // The whole text must be a number: "500ms" stops before its end and is refused, as are
        // "0", "-5" and a value too large for long long.
        if (error != std::errc() || end != limit->data() + limit->size() || ms <= 0) {
            return fail("QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS is not a positive number of milliseconds");
        }
        options.time_limit = std::chrono::milliseconds(ms);
    }
    return options;
}

}  // namespace quillframe
