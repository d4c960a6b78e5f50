/*
 * Carries out HTTP requests for pages and lets them be cancelled by id. fetch() decodes the call,
 * registers a cancel flag with track() and starts a detached thread, which performs the request,
 * drops the flag and hands the reply to the main thread through the scheduler. A call that does
 * not decode is answered at once, without a thread. The mutex guards running_ and threads_; the
 * destructor sets every flag and waits until threads_ is 0, so the service outlives its workers.
 */
#include "upload/http_service.h"

#include "shell/command_table.h"
#include "util/base64.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

namespace quillframe {

namespace {

constexpr std::string_view kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};

bool is_token_char(unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The name must be a non-empty run of token characters. A CR or LF in a value would start a new
// line in the request, so those and a NUL are refused.
Status check_header(const std::string& name, const std::string& value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return is_token_char(c); })) {
        return fail("Invalid header name: " + name);
    }
    const bool clean =
        std::none_of(value.begin(), value.end(), [](unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; });
    if (!clean) return fail("The value of header " + name + " contains a line break");
    return Unit{};
}

Result<HttpHeaders> decode_headers(const CommandCall& call) {
    auto headers = call.optional_arg<JsonObject>("headers");
    if (!headers.ok()) return Error{headers.error()};
    HttpHeaders decoded;
    if (!headers.value().has_value()) return decoded;
    for (const auto& [name, value] : headers.value()->value.items()) {
        if (!value.is_string()) return fail("The value of header " + name + " is not text");
        auto checked = check_header(name, value.get<std::string>());
        if (!checked.ok()) return Error{checked.error()};
        decoded.emplace_back(name, value.get<std::string>());
    }
    return decoded;
}

Result<std::string> decode_method(const CommandCall& call) {
    auto method = call.optional_arg<std::string>("method");
    if (!method.ok()) return Error{method.error()};
    // A missing method means GET, and case does not matter: "post" becomes "POST". The error below
    // quotes the method as the page wrote it.
    std::string name = method.value().value_or("GET");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (std::find(std::begin(kMethods), std::end(kMethods), name) == std::end(kMethods)) {
        return fail("Unsupported HTTP method: " + method.value().value_or(""));
    }
    return name;
}

/// The body's text read where it lies, for a body of many megabytes; null when there is none.
Result<const std::string*> body_text(const CommandCall& call) {
    if (call.args.is_object()) {
        auto it = call.args.find("body");
        // The pointer leads into call.args and is valid only as long as the call; decode_body
        // copies or decodes the text before it returns.
        if (it != call.args.end() && it->is_string()) return &it->get_ref<const std::string&>();
    }
    // Anything else is no body, or the shell's error for a body that is not text.
    auto body = call.optional_arg<std::string>("body");
    if (!body.ok()) return Error{body.error()};
    return static_cast<const std::string*>(nullptr);
}

/// Base64 decoded straight into the body's own bytes.
Result<std::string> decode_base64_body(std::string_view text) {
    auto reader = Base64Reader::open(text);
    if (!reader.ok()) return fail("The request body is not valid Base64: " + reader.error());
    std::string body(reader.value().size(), '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(body.data());
    // A read may deliver less than asked, so the loop goes on from done until the buffer, sized
    // beforehand, is full. The break on 0 keeps a reader with nothing left from looping for ever.
    for (std::size_t done = 0; done < body.size();) {
        auto read = reader.value().read({bytes + done, body.size() - done});
        if (!read.ok()) return fail("The request body is not valid Base64: " + read.error());
        if (read.value() == 0) break;
        done += read.value();
    }
    return body;
}

Result<std::string> decode_body(const CommandCall& call) {
    auto body = body_text(call);
    if (!body.ok()) return Error{body.error()};
    auto encoding = call.optional_arg<std::string>("bodyEncoding");
    if (!encoding.ok()) return Error{encoding.error()};
    const std::string kind = encoding.value().value_or("text");
    if (body.value() == nullptr) return std::string();
    if (kind == "text") return *body.value();
    if (kind != "base64") return fail("Unknown body encoding: " + kind);
    return decode_base64_body(*body.value());
}

Result<std::chrono::milliseconds> decode_time_limit(const CommandCall& call) {
    auto limit = call.optional_arg<std::int64_t>("timeoutMs");
    if (!limit.ok()) return Error{limit.error()};
    // 0 stands for a page that named no limit, so a limit of 0 from the page itself is refused
    // below.
    if (!limit.value().has_value()) return std::chrono::milliseconds(0);
    if (*limit.value() <= 0) return fail("timeoutMs must be a positive number of milliseconds");
    // long can be narrower than 64 bits; where it has 32, a limit of 3000000000 becomes
    // 2147483647.
    return std::chrono::milliseconds(std::min<std::int64_t>(*limit.value(), std::numeric_limits<long>::max()));
}

Result<bool> wants_bytes(const CommandCall& call) {
    auto type = call.optional_arg<std::string>("responseType");
    if (!type.ok()) return Error{type.error()};
    const std::string kind = type.value().value_or("text");
    if (kind != "text" && kind != "bytes") return fail("Unknown response type: " + kind);
    return kind == "bytes";
}

}  // namespace

Result<HttpRequest> decode_http_request(const CommandCall& call) {
    auto url_text = call.arg<std::string>("url");
    if (!url_text.ok()) return Error{url_text.error()};
    auto url = parse_http_url(url_text.value());
    if (!url.ok()) return Error{url.error()};
    auto method = decode_method(call);
    if (!method.ok()) return Error{method.error()};
    auto headers = decode_headers(call);
    if (!headers.ok()) return Error{headers.error()};
    auto body = decode_body(call);
    if (!body.ok()) return Error{body.error()};
    auto limit = decode_time_limit(call);
    if (!limit.ok()) return Error{limit.error()};
    if (!body.value().empty() && (method.value() == "GET" || method.value() == "HEAD")) {
        return fail("A " + method.value() + " request cannot carry a body");
    }
    return HttpRequest{std::move(url).value(), std::move(method).value(), std::move(headers).value(),
                       std::move(body).value(), limit.value()};
}

Json encode_http_reply(const HttpReply& reply, bool as_bytes) {
    // An array of pairs keeps the order and repeated names, such as several Set-Cookie headers,
    // which an object would lose.
    Json headers = Json::array();
    for (const auto& [name, value] : reply.headers) headers.push_back(Json::array({name, value}));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.body.data());
    // A status of 204 counts as ok, 304 does not. Bytes go out as Base64 because a JSON string
    // holds text.
    return Json{
        {"status", reply.status},
        {"ok", reply.status >= 200 && reply.status <= 299},
        {"url", reply.url},
        {"headers", std::move(headers)},
        {"body", as_bytes ? base64_encode({bytes, reply.body.size()}) : reply.body},
    };
}

HttpService::HttpService(Scheduler& scheduler, HttpOptions options)
    : scheduler_(scheduler), options_(std::make_shared<const HttpOptions>(std::move(options))) {}

// The flags only ask the workers to stop; each ends when its request returns. Waiting releases the
// mutex, which the workers need in forget() and thread_done().
HttpService::~HttpService() {
    std::unique_lock lock(mutex_);
    for (auto& [id, flag] : running_) flag->store(true);
    all_done_.wait(lock, [this] { return threads_ == 0; });
}

void HttpService::register_services(CommandTable& table) {
    table.add_async("plugin:http|fetch",
                    [this](const CommandCall& call, Reply reply) { fetch(call, std::move(reply)); });
    table.add_main("plugin:http|cancel", [this](const CommandCall& call) -> Result<Json> {
        auto id = call.arg<std::string>("requestId");
        if (!id.ok()) return fail(id.error());
        return Json(cancel(id.value()));
    });
}

// Called before the thread starts, so a cancel or the destructor coming right after already finds
// the request. Requests without an id are entered under the empty one, so the destructor reaches
// them too.
HttpService::Flag HttpService::track(const std::string& request_id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    ++threads_;
    running_.emplace(request_id, flag);
    return flag;
}

void HttpService::forget(const std::string& request_id, const Flag& flag) {
    std::lock_guard lock(mutex_);
    auto [first, last] = running_.equal_range(request_id);
    for (auto it = first; it != last; ++it) {
        // Several running requests may share an id, so the entry is found by its flag; erasing by
        // id would drop the others as well.
        if (it->second == flag) {
            running_.erase(it);
            break;
        }
    }
}

void HttpService::thread_done() {
    std::lock_guard lock(mutex_);
    --threads_;
    // Notified under the lock, so the destructor cannot return and destroy the condition variable
    // while this call still uses it.
    all_done_.notify_all();
}

bool HttpService::cancel(const std::string& request_id) {
    // The empty id gathers unrelated requests that named none, and these must not be stopped
    // together.
    if (request_id.empty()) return false;
    std::lock_guard lock(mutex_);
    auto [first, last] = running_.equal_range(request_id);
    // Sets the flags without waiting; each request then ends on its own thread. The result tells
    // whether the id was still running.
    for (auto it = first; it != last; ++it) it->second->store(true);
    return first != last;
}

void HttpService::fetch(const CommandCall& call, std::function<void(Result<Json>)> reply) {
    auto request = decode_http_request(call);
    auto as_bytes = wants_bytes(call);
    auto request_id = call.optional_arg<std::string>("requestId");
    if (!request.ok() || !as_bytes.ok() || !request_id.ok()) {
        reply(fail(!request.ok() ? request.error() : !as_bytes.ok() ? as_bytes.error() : request_id.error()));
        return;
    }
    const std::string id = request_id.value().value_or("");
    Flag flag = track(id);
    std::thread([this, id, flag, bytes = as_bytes.value(), request = std::move(request).value(),
                 reply = std::move(reply)]() mutable {
        auto outcome = perform_http_request(request, *options_, *flag);
        Result<Json> answer = outcome.ok() ? Result<Json>(encode_http_reply(outcome.value(), bytes))
                                           : Result<Json>(Error{outcome.error()});
        // Once the reply is on its way the id no longer names a running request.
        forget(id, flag);
        // The posted function holds only the reply and the answer, not the service, so it can
        // still run after the destructor has returned.
        scheduler_.run_on_main(
            [reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
        // Must stay last: once threads_ reaches 0 the destructor may finish, and the service can
        // no longer be touched.
        thread_done();
    }).detach();
}

}  // namespace quillframe
