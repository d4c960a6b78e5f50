#pragma once

#include "upload/http_options.h"
#include "upload/http_transfer.h"
#include "util/json.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quillframe {

class CommandTable;
class Scheduler;
struct CommandCall;

/// Decodes the arguments of `plugin:http|fetch`:
/// `{url, method?, headers?: {name: value}, body?, bodyEncoding?: "text"|"base64", timeoutMs?}`.
Result<HttpRequest> decode_http_request(const CommandCall& call);

/// The reply the page reads: `{status, ok, url, headers: [[name, value]], body}`, the body as text
/// or, for `responseType` "bytes", as Base64.
Json encode_http_reply(const HttpReply& reply, bool as_bytes);

/// The HTTP client offered to pages: `plugin:http|fetch` and `plugin:http|cancel`. Each request
/// runs on a thread of its own, so a server that never answers holds up nothing else; the reply
/// is sent from the main thread.
class HttpService {
public:
    HttpService(Scheduler& scheduler, HttpOptions options);
    /// Cancels the requests still running and waits for their threads to end.
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    void register_services(CommandTable& table);

private:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    /// Starts a request; the reply comes through `reply` on the main thread.
    void fetch(const CommandCall& call, std::function<void(Result<Json>)> reply);
    /// Marks a running request cancelled; true when one had that id.
    bool cancel(const std::string& request_id);
    Flag track(const std::string& request_id);
    void forget(const std::string& request_id, const Flag& flag);
    void thread_done();

    Scheduler& scheduler_;
    std::shared_ptr<const HttpOptions> options_;
    std::mutex mutex_;
    std::condition_variable all_done_;
    std::multimap<std::string, Flag> running_;
    int threads_ = 0;
};

}  // namespace quillframe
