/*
 * Performs one HTTP request with libcurl and gathers the reply in memory. perform_http_request
 * loops over hops: each pass checks for cancellation, runs exchange_once on a new easy handle,
 * then returns the reply or takes the next hop from the Location header. Curl's own redirect
 * handling is off, so http_url_allowed judges each target before anything is sent to it. The
 * callbacks share one Exchange per hop: the cancel flag and size limit go in, and headers, body
 * and the too_large mark come out. transfer_error turns curl's code and that mark into a message.
 */
#include "upload/http_transfer.h"

#include "upload/http_allow_list.h"
#include "upload/upload_errors.h"
#include "util/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quillframe {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this file. A cancel before a hop and one during a transfer
// both return this text.
const char* const kHttpCancelledError = "The request was cancelled";

namespace {

// Counts redirects followed, not requests: the first request and five redirects make at most six
// exchanges, and a sixth redirect is an error.
constexpr int kMaxRedirects = 5;

struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;

struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

// curl_global_init must come before the first easy handle and is not thread-safe in every libcurl,
// while requests run on threads of their own. call_once makes the others wait until the first call
// has finished.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// What the callbacks fill while one response arrives.
struct Exchange {
    const std::atomic<bool>* cancelled = nullptr;
    std::size_t max_bytes = 0;
    bool too_large = false;
    HttpHeaders headers;
    std::string body;
};

// Checks the limit before storing a chunk: with max_bytes 1000 and 900 held, 100 more bytes fit
// and 101 do not. Returning a count other than the one offered makes curl stop with a write error,
// so too_large keeps the real reason for transfer_error.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (exchange->body.size() + bytes > exchange->max_bytes) {
        exchange->too_large = true;
        return 0;
    }
    exchange->body.append(data, bytes);
    return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // A new status line (after 100 Continue or a proxy's answer) starts a new header block.
    if (line.starts_with("HTTP/")) {
        exchange->headers.clear();
        return bytes;
    }
    // Lines without a name before a colon, such as the blank line ending the block, are skipped;
    // the full count still has to be returned or curl would abort.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return bytes;
    // Lower-case names let header_value compare exactly; a repeated header becomes a separate
    // entry.
    exchange->headers.emplace_back(ascii_lower(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return bytes;
}

// Curl calls this regularly, even while no data moves, so a cancel also ends a stalled transfer. A
// non-zero result aborts it with CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* exchange = static_cast<const Exchange*>(user);
    return exchange->cancelled->load() ? 1 : 0;
}

bool names_header(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& header) { return ascii_lower(header.first) == name; });
}

HeaderList header_list(const HttpHeaders& headers, const HttpOptions& options) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        // "Name;" sends a header with an empty value; "Name:" would remove curl's own.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        list = curl_slist_append(list, line.c_str());
    }
    if (!names_header(headers, "user-agent")) {
        list = curl_slist_append(list, ("User-Agent: " + options.user_agent).c_str());
    }
    // Large bodies would otherwise wait for a "100 Continue" many servers never send.
    if (!names_header(headers, "expect")) list = curl_slist_append(list, "Expect:");
    return HeaderList(list);
}

/// The address curl connects to: the page's address, or the test peer standing in for its host.
std::string wire_url(const HttpUrl& url, const HttpOptions& options) {
    auto peer = options.peer_origins.find(url.host);
    if (peer == options.peer_origins.end()) return url.text();
    return peer->second + url.path + (url.query.empty() ? "" : "?" + url.query);
}

// A request can shorten the service's limit but not extend it: against 30000 ms, a request for
// 5000 gets 5000, while 60000 or 0 gets 30000.
std::chrono::milliseconds effective_limit(const HttpRequest& request, const HttpOptions& options) {
    if (request.time_limit.count() <= 0) return options.time_limit;
    return std::min(request.time_limit, options.time_limit);
}

/// A limit in seconds for the message: whole seconds as an integer, else with the fraction.
OrderedJson seconds_of(std::chrono::milliseconds limit) {
    // 30000 ms gives the integer 30, and 1500 ms gives 1.5.
    if (limit.count() % 1000 == 0) return limit.count() / 1000;
    return static_cast<double>(limit.count()) / 1000.0;
}

Error transfer_error(CURLcode code, const char* detail, const HttpUrl& url, const Exchange& exchange,
                     std::chrono::milliseconds limit) {
    if (code == CURLE_ABORTED_BY_CALLBACK) return fail(kHttpCancelledError);
    // Curl reports the refused chunk only as a general write error, so the flag is tested before
    // the code is put into words.
    if (exchange.too_large) return fail("The reply from " + url.host + " is too large");
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return fail(upload_error("errors.http.requestTimedOut", {{"host", url.host}, {"seconds", seconds_of(limit)}}));
    }
    // Curl does not fill the error buffer for every failure; the buffer starts out zeroed, so an
    // empty one falls back to the general text for the code.
    const std::string reason = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    return fail("The request to " + url.host + " failed: " + reason);
}

// CUSTOMREQUEST changes only the method word and POSTFIELDS makes curl send a body, so a PUT needs
// both. HEAD needs NOBODY, because curl would otherwise wait for a body that never comes.
void set_method(CURL* easy, const std::string& method, const std::string& body, bool send_body) {
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || send_body) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (send_body) {
        // Curl keeps this pointer without copying, so the body must live until the transfer ends.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
}

struct Hop {
    HttpUrl url;
    std::string method;
    bool send_body = false;
};

/// One request/response exchange without following redirects.
Result<long> exchange_once(const Hop& hop, const HttpRequest& request, const HttpOptions& options,
                           std::chrono::milliseconds limit, Exchange& exchange) {
    Easy easy(curl_easy_init());
    if (!easy) return fail("The HTTP client could not be started");
    CURL* handle = easy.get();
    const std::string target = wire_url(hop.url, options);
    const bool to_peer = options.peer_origins.contains(hop.url.host);
    char detail[CURL_ERROR_SIZE] = {};
    HeaderList headers = header_list(request.headers, options);
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    const bool local = is_local_model_server(hop.url);
    // Plain http is open only to a test peer or an address that is_local_model_server accepts; for
    // the rest curl itself refuses anything but https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, to_peer || local ? "http,https" : "https");
    // A proxy named in the environment must not see what is meant for this machine only.
    if (local) curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Curl may otherwise use signals for timeouts, which does not work reliably with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    // Curl calls the progress callback only with NOPROGRESS off; without this line a cancel could
    // not interrupt a running transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    set_method(handle, hop.method, request.body, hop.send_body);
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) return transfer_error(code, detail, hop.url, exchange, limit);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Expects `name` in lower case and returns the first match or null; the pointer leads into
// `headers`.
const std::string* header_value(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (header.first == name) return &header.second;
    }
    return nullptr;
}

Error refused(const HttpUrl& url) {
    return fail("Requests to " + url.without_query() + " are not allowed");
}

}  // namespace

Result<HttpReply> perform_http_request(const HttpRequest& request, const HttpOptions& options,
                                       const std::atomic<bool>& cancelled) {
    init_curl_once();
    if (!http_url_allowed(request.url)) return refused(request.url);
    const auto limit = effective_limit(request, options);
    Hop hop{request.url, request.method, request.method != "GET" && request.method != "HEAD"};
    for (int redirects = 0;; ++redirects) {
        if (cancelled.load()) return fail(kHttpCancelledError);
        // Starting each hop with a new Exchange drops the redirect's own headers and body and
        // counts the size limit afresh.
        Exchange exchange{&cancelled, options.max_reply_bytes, false, {}, {}};
        auto status = exchange_once(hop, request, options, limit, exchange);
        if (!status.ok()) return Error{status.error()};
        const std::string* location = header_value(exchange.headers, "location");
        if (!is_redirect(status.value()) || location == nullptr) {
            return HttpReply{status.value(), hop.url.text(), std::move(exchange.headers), std::move(exchange.body)};
        }
        if (redirects == kMaxRedirects) return fail("Too many redirects from " + request.url.host);
        auto next = resolve_http_url(hop.url, *location);
        if (!next.ok()) return Error{next.error()};
        if (!http_url_allowed(next.value())) return refused(next.value());
        // 307 and 308 repeat the request as it was; the others continue with a plain GET.
        const bool keep = status.value() == 307 || status.value() == 308;
        // A POST answered by 303 goes on as a GET without a body, while after 307 it stays a POST
        // with its body. HEAD stays HEAD after each of the five codes, so no body is fetched.
        std::string method = keep || hop.method == "HEAD" ? hop.method : "GET";
        hop = Hop{std::move(next).value(), std::move(method), keep && hop.send_body};
    }
}

}  // namespace quillframe
