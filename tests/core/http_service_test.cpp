/*
 * Runs the fetch and cancel commands through a real command table and checks what reaches local
 * HTTP peers and what comes back to the caller. The harness maps a few image hosts to one peer's
 * origin, so tests ask for the public https addresses while the traffic stays on the machine. A
 * reply passes from the table's callback through a promise to the waiting test thread, which then
 * compares it with the requests the peer recorded. The allow-list tests and the options test need
 * no harness: they call the URL parser, the address check and the environment reader directly.
 */
#include "upload/http_service.h"
#include "upload/crash_service.h"
#include "upload/http_allow_list.h"
#include "upload/http_options.h"

#include "env_guard.h"
#include "http_test_peer.h"
#include "inline_commands.h"
#include "util/base64.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace quillframe {
namespace {

using namespace std::chrono_literals;
using test::HttpTestPeer;
using test::ReceivedRequest;

// Upper bound for waiting on a reply or on a request's arrival. It is longer than the harness's
// default 20 s limit, so a stalled request can report its own timeout before the harness gives up
// on it.
constexpr auto kReplyWait = 30s;

/// The service, its command table and a way to wait for one reply, with the image hosts
/// pointed at `peer`.
class HttpServiceHarness {
public:
    // The peer has to be listening already, since its origin is read here. Tests declare the peer
    // before the harness, so it is also destroyed after the service that talks to it.
    explicit HttpServiceHarness(const HttpTestPeer& peer, std::chrono::milliseconds limit = 20000ms)
        : service_(scheduler_, options_for(peer, limit)), table_(scheduler_) {
        // Until the service has registered its commands, the table has no fetch or cancel to
        // dispatch to.
        service_.register_services(table_);
    }

    // Static because it runs inside the constructor's initializer list, before any member exists.
    // The hosts share one origin, so a handler that must tell them apart has to look at the
    // request itself, for example its target.
    static HttpOptions options_for(const HttpTestPeer& peer, std::chrono::milliseconds limit) {
        HttpOptions options;
        options.user_agent = "Quillframe/9.8.7";
        options.time_limit = limit;
        for (const char* host : {"catbox.moe", "imgur.com", "files.catbox.moe"}) {
            options.peer_origins.emplace(host, peer.origin());
        }
        return options;
    }

    // Returns at once, so a test can act while the request is still running, as the cancel test
    // does. The page label and command name are fixed; only the arguments vary.
    std::future<Result<Json>> start(Json args) {
        // Held by shared_ptr because std::promise is move-only, which would make the callback
        // uncopyable. Sharing also keeps the promise alive when fetch stops waiting and drops its
        // future before a late reply arrives. The callback must run at most once: a second
        // set_value would throw.
        auto promise = std::make_shared<std::promise<Result<Json>>>();
        auto future = promise->get_future();
        CommandCall call{"plugin:http|fetch", std::move(args), "main"};
        table_.dispatch(call, [promise](Result<Json> outcome) { promise->set_value(std::move(outcome)); });
        return future;
    }

    // Blocking form of start. Silence beyond kReplyWait becomes an ordinary failed Result, so a
    // hung request fails its test instead of blocking the whole run.
    Result<Json> fetch(Json args) {
        auto future = start(std::move(args));
        if (future.wait_for(kReplyWait) != std::future_status::ready) return fail("no reply in time");
        return future.get();
    }

    // The value is true when a running request had this id and false when none did; an unknown id
    // is not an error.
    Result<Json> cancel(const std::string& id) {
        return test::run_command(table_, "plugin:http|cancel", Json{{"requestId", id}});
    }

private:
    // Declared first because the service and the table are both constructed with it. Members are
    // destroyed in reverse order, so it also outlives them.
    test::InlineScheduler scheduler_;
    HttpService service_;
    CommandTable table_;
};

// The empty optional means the peer records the request but sends no response, which leaves the
// client waiting until its time limit or a cancel.
HttpTestPeer silent_peer() {
    return HttpTestPeer([](const ReceivedRequest&) { return std::nullopt; });
}

// Polls until the peer has recorded a request. The ASSERT leaves only this helper, not the calling
// test, so after a failure the caller carries on with the failure already recorded.
void wait_for_request(const HttpTestPeer& peer) {
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    while (peer.requests().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(peer.requests().empty()) << "the request never reached the peer";
}

TEST(HttpAllowList, AdmitsTheImageHostEndpointsOverHttpsOnly) {
    // The refused rows each sit close to an allowed one. Hosts must match whole, so neither a
    // longer suffix nor a longer prefix of imgur.com passes; letter case and an explicit port 443
    // make no difference, but port 8443 or a user name does. The row with dots starts with the
    // permitted script folder as text, yet resolves to /admin.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://imgur.com/desktop", true},
        {"https://s.imgur.com/desktop-assets/js/main.0a1b2c.js", true},
        {"https://api.imgur.com/3/upload?client_id=abc", true},
        {"https://imgbb.com/", true},
        {"https://imgbb.com/json", true},
        {"https://freeimage.host/json", true},
        {"https://catbox.moe/user/api.php", true},
        {"https://litterbox.catbox.moe/resources/internals/api.php", true},
        {"https://files.catbox.moe/abc123.png", true},
        {"https://litter.catbox.moe/xyz.png", true},
        {"https://IMGUR.com:443/desktop", true},
        {"http://imgur.com/desktop", false},
        {"https://imgur.com/desktop/other", false},
        {"https://imgur.com/", false},
        {"https://imgbb.com/account", false},
        {"https://s.imgur.com/other/x.js", false},
        {"https://s.imgur.com/desktop-assets/js/../../admin", false},
        {"https://imgur.com:8443/desktop", false},
        {"https://user:pw@imgur.com/desktop", false},
        {"https://imgur.com.evil.example/desktop", false},
        {"https://evilimgur.com/desktop", false},
        {"https://example.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = parse_http_url(c.url);
        // Refused addresses must parse too. Otherwise a parse error could pass for a refusal by
        // the allow list.
        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(http_url_allowed(url.value()), c.allowed);
    }
    // The crash service's reports address, from the build's configuration, and nothing else there.
    for (const auto& [address, allowed] :
         {std::pair{crash_reports_url(), true}, std::pair{crash_service_url() + "/other", false},
          std::pair{crash_reports_url() + "/more", false}}) {
        // Adding "/more" to the permitted address shows that the path is compared whole and not as
        // a prefix.
        SCOPED_TRACE(address);
        auto url = parse_http_url(address);
        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(http_url_allowed(url.value()), allowed);
    }
    // These fail in the parser, before the allow list is asked: empty text, a missing scheme, a
    // scheme other than http or https, and a raw space. Plain http does parse, and is turned down
    // later by the list.
    for (const char* malformed : {"", "imgur.com/desktop", "ftp://imgur.com/desktop", "https://imgur.com/a b"}) {
        SCOPED_TRACE(malformed);
        EXPECT_FALSE(parse_http_url(malformed).ok());
    }
}

TEST(HttpAllowList, AdmitsTheAiProvidersAndOnlyTheLocalModelServerOverPlainHttp) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.openai.com/v1/chat/completions", true},
        {"https://api.anthropic.com/v1/messages", true},
        {"https://generativelanguage.googleapis.com/v1beta/models/gemini-1.5-flash:generateContent?key=k", true},
        {"https://api.x.ai/v1/chat/completions", true},
        {"https://openrouter.ai/api/v1/chat/completions", true},
        {"https://opencode.ai/zen/v1/chat/completions", true},
        {"https://opencode.ai/zen/v1/messages", true},
        {"https://opencode.ai/zen/go/v1/chat/completions", true},
        {"https://opencode.ai/zen/go/v1/messages", true},
        {"http://localhost:11434/api/chat", true},
        {"http://127.0.0.1:8080/api/chat", true},
        {"https://localhost/api/chat", true},
        {"http://[::1]:11434/api/chat", true},
        {"http://api.openai.com/v1/chat/completions", false},
        {"https://api.openai.com/v1/files", false},
        {"https://generativelanguage.googleapis.com/v1beta/models/gemini-1.5-flash", false},
        {"https://generativelanguage.googleapis.com/v1beta/models/../../v1/x:generateContent", false},
        {"https://opencode.ai/zen/v1/models", false},
        {"http://localhost:11434/api/pull", false},
        {"http://localhost:11434/api/chat/more", false},
        {"http://user:pw@localhost:11434/api/chat", false},
        {"http://127.0.0.2:11434/api/chat", false},
        {"http://192.168.1.20:11434/api/chat", false},
        {"http://localhost.example.com:11434/api/chat", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = parse_http_url(c.url);
        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(http_url_allowed(url.value()), c.allowed);
    }
}

TEST(HttpService, ReachesALocalModelServerOverPlainHttpPastAnyProxy) {
    // Set up before the harness, so the test holds whether proxy settings are read when the
    // service is built or when a request is sent. Being declared first, the guard is destroyed
    // last.
    test::EnvGuard env(
        {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"});
    // A proxy that refuses every connection: a request sent through it would fail.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) env.set(name, "http://127.0.0.1:9");
    const std::string answer = R"({"message":{"role":"assistant","content":"[\"Anna Nowak\"]"},"done":true})";
    HttpTestPeer model([&](const ReceivedRequest&) { return HttpTestPeer::response(200, answer); });
    // The harness needs a peer for the image hosts, but this test reaches the model server by its
    // own origin, so this one only fills the argument.
    HttpTestPeer unused = silent_peer();
    HttpServiceHarness http(unused);

    auto reply = http.fetch({{"url", model.origin() + "/api/chat"},
                             {"method", "POST"},
                             {"headers", {{"Content-Type", "application/json"}}},
                             {"body", R"({"model":"llama3.1","stream":false})"}});
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["body"], answer);
    ASSERT_EQ(model.requests().size(), 1U);
    EXPECT_EQ(model.requests().front().target, "/api/chat");
    EXPECT_EQ(model.requests().front().body, R"({"model":"llama3.1","stream":false})");

    // The middle path begins with the permitted /api/chat but resolves to /api/pull.
    for (const char* path : {"/api/pull", "/api/chat/../pull", "/"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(http.fetch({{"url", model.origin() + path}, {"method", "POST"}}).ok());
    }
    // Still the single request from the successful fetch, so the refused paths were stopped before
    // anything was sent.
    EXPECT_EQ(model.requests().size(), 1U);
}

TEST(HttpService, SendsMethodHeadersAndBytesAndReturnsStatusHeadersAndBytes) {
    // The length is given because the data holds a zero byte: built from the bare literal, the
    // string would end after 8 of its 10 bytes.
    const std::string reply_bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
    HttpTestPeer peer(
        [&](const ReceivedRequest&) { return HttpTestPeer::response(201, reply_bytes, "X-Answer: forty two\r\n"); });
    HttpServiceHarness http(peer);
    // Zero bytes at both ends, a line break and bytes that are not valid UTF-8 would expose any
    // step that treats the body as text.
    const std::vector<std::uint8_t> sent = {0, 1, 2, 0xfe, 0xff, '\r', '\n', 0};

    auto reply = http.fetch({{"url", "https://catbox.moe/user/api.php?x=1"},
                             {"method", "post"},
                             {"headers", {{"Content-Type", "multipart/form-data; boundary=zz"}}},
                             {"body", base64_encode(sent)},
                             {"bodyEncoding", "base64"},
                             {"responseType", "bytes"}});

    ASSERT_TRUE(reply.ok()) << reply.error();
    const Json& value = reply.value();
    EXPECT_EQ(value["status"], 201);
    EXPECT_EQ(value["ok"], true);
    // The caller sees the address it asked for, not the peer's origin that actually served it.
    EXPECT_EQ(value["url"], "https://catbox.moe/user/api.php?x=1");
    // Headers come back as a list of name and value pairs with names in lower case, so the peer's
    // X-Answer is looked up as x-answer.
    EXPECT_NE(std::find(value["headers"].begin(), value["headers"].end(), Json::array({"x-answer", "forty two"})),
              value["headers"].end());
    auto body = base64_decode(value["body"].get<std::string>());
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(std::string(body.value().begin(), body.value().end()), reply_bytes);

    ASSERT_EQ(peer.requests().size(), 1U);
    const ReceivedRequest received = peer.requests().front();
    // The page sent "post" in lower case; the method is put in upper case before it goes out.
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.target, "/user/api.php?x=1");
    EXPECT_EQ(received.header("Content-Type"), "multipart/form-data; boundary=zz");
    EXPECT_EQ(received.body, std::string(sent.begin(), sent.end()));
}

TEST(HttpService, ReportsAFailingStatusAsNotOkWithItsTextBody) {
    HttpTestPeer peer([](const ReceivedRequest&) { return HttpTestPeer::response(429, "slow down"); });
    HttpServiceHarness http(peer);
    auto reply = http.fetch({{"url", "https://imgur.com/desktop"}});
    // An HTTP error status is still a successful command. The Result fails only when no usable
    // response was obtained; the status shows in the reply's own "ok" field.
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["status"], 429);
    EXPECT_EQ(reply.value()["ok"], false);
    EXPECT_EQ(reply.value()["body"], "slow down");
    // No method was given, so GET is the default.
    EXPECT_EQ(peer.requests().front().method, "GET");
}

TEST(HttpService, AddsTheAppUserAgentOnlyWhenThePageSendsNone) {
    HttpTestPeer peer([](const ReceivedRequest&) { return HttpTestPeer::response(200, "ok"); });
    HttpServiceHarness http(peer);
    ASSERT_TRUE(http.fetch({{"url", "https://imgur.com/desktop"}}).ok());
    // The lower-case name must count as a user agent, since header names ignore case.
    ASSERT_TRUE(http.fetch({{"url", "https://imgur.com/desktop"}, {"headers", {{"user-agent", "Browser/1"}}}}).ok());
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].header("User-Agent"), "Quillframe/9.8.7");
    EXPECT_EQ(requests[1].header("User-Agent"), "Browser/1");
    // Searches the raw head, so a second User-Agent line added beside the page's own would be
    // noticed as well.
    EXPECT_EQ(requests[1].head.find("Quillframe/"), std::string::npos);
}

TEST(HttpService, RefusesAddressesOutsideTheAllowListWithoutConnecting) {
    HttpTestPeer peer([](const ReceivedRequest&) { return HttpTestPeer::response(200, "ok"); });
    HttpServiceHarness http(peer);
    for (const char* url :
         {"https://example.com/", "http://catbox.moe/user/api.php", "https://catbox.moe/admin", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        auto reply = http.fetch({{"url", url}});
        ASSERT_FALSE(reply.ok());
        EXPECT_FALSE(reply.error().empty());
    }
    // The message leaves out the query string, so a token carried there does not end up in error
    // text.
    EXPECT_EQ(http.fetch({{"url", "https://catbox.moe/admin?token=secret"}}).error(),
              "Requests to https://catbox.moe/admin are not allowed");
    EXPECT_TRUE(peer.requests().empty());
}

TEST(HttpService, RefusesRedirectsLeavingTheAllowListAndEndlessOnes) {
    const struct {
        const char* location;
        const char* error;
        std::size_t requests;
    } cases[] = {
        {"https://example.com/steal", "Requests to https://example.com/steal are not allowed", 1},
        {"/elsewhere", "Requests to https://imgur.com/elsewhere are not allowed", 1},
        {"http://imgur.com/desktop", "Requests to http://imgur.com/desktop are not allowed", 1},
        {"/desktop", "Too many redirects from imgur.com", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // A new peer for each case starts the request count at zero. Capturing the case by
        // reference works because it outlives the peer within the iteration.
        HttpTestPeer peer([&c](const ReceivedRequest&) {
            return HttpTestPeer::response(302, "", std::string("Location: ") + c.location + "\r\n");
        });
        HttpServiceHarness http(peer);
        auto reply = http.fetch({{"url", "https://imgur.com/desktop"}});
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error(), c.error);
        EXPECT_EQ(peer.requests().size(), c.requests);
    }
}

TEST(HttpService, FollowsAnAllowedRedirectWithGet) {
    HttpTestPeer peer([](const ReceivedRequest& request) -> std::optional<std::string> {
        // Both hosts lead to this one peer, so the target path tells the first request from the
        // redirected one.
        if (request.target == "/user/api.php") {
            return HttpTestPeer::response(303, "", "Location: https://files.catbox.moe/abc.png\r\n");
        }
        return HttpTestPeer::response(200, "landed");
    });
    HttpServiceHarness http(peer);
    auto reply = http.fetch({{"url", "https://catbox.moe/user/api.php"}, {"method", "POST"}, {"body", "x"}});
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["body"], "landed");
    // The reported address is the one finally reached, which lets the page see where a redirect
    // led.
    EXPECT_EQ(reply.value()["url"], "https://files.catbox.moe/abc.png");
    ASSERT_EQ(peer.requests().size(), 2U);
    // A 303 answer turns the original POST into a GET for the next request.
    EXPECT_EQ(peer.requests()[1].method, "GET");
    EXPECT_EQ(peer.requests()[1].target, "/abc.png");
}

TEST(HttpService, GivesUpOnAServerThatNeverAnswersAtTheTimeLimit) {
    HttpTestPeer peer = silent_peer();
    HttpServiceHarness http(peer, 400ms);
    const auto started = std::chrono::steady_clock::now();
    auto reply = http.fetch({{"url", "https://catbox.moe/user/api.php"}, {"method", "POST"}, {"body", "x"}});
    ASSERT_FALSE(reply.ok());
    // The timeout is reported as a JSON text with a message key and parameters, not as a sentence.
    // The limit is given in seconds, so 400 ms appears as 0.4.
    EXPECT_EQ(reply.error(), R"({"key":"errors.http.requestTimedOut","params":{"host":"catbox.moe","seconds":0.4}})");
    // Loose enough for a slow machine, yet below the default 20 s limit, so it would catch a
    // service that ignored the 400 ms it was given.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
}

TEST(HttpService, APageMayAskForAShorterLimitButNotALongerOne) {
    HttpTestPeer peer = silent_peer();
    // The smaller of the two limits applies: asking for 200 ms gives 0.2 s, while asking for
    // 900000 ms stays at the service's 0.6 s.
    HttpServiceHarness http(peer, 600ms);
    auto shorter = http.fetch({{"url", "https://imgur.com/desktop"}, {"timeoutMs", 200}});
    EXPECT_EQ(shorter.error(), R"({"key":"errors.http.requestTimedOut","params":{"host":"imgur.com","seconds":0.2}})");
    auto longer = http.fetch({{"url", "https://imgur.com/desktop"}, {"timeoutMs", 900000}});
    EXPECT_EQ(longer.error(), R"({"key":"errors.http.requestTimedOut","params":{"host":"imgur.com","seconds":0.6}})");
}

TEST(HttpService, CancelEndsARunningRequestById) {
    HttpTestPeer peer = silent_peer();
    // The limit is longer than kReplyWait, so a reply that arrives within the wait must come from
    // the cancel and not from a timeout.
    HttpServiceHarness http(peer, 60000ms);
    auto pending = http.start({{"url", "https://imgur.com/desktop"}, {"requestId", "upload-1"}});
    // Cancelling before the request reached the peer would test a different case from ending one
    // that is already waiting for its answer.
    wait_for_request(peer);
    EXPECT_EQ(http.cancel("other").value(), false);
    EXPECT_EQ(http.cancel("upload-1").value(), true);
    ASSERT_EQ(pending.wait_for(kReplyWait), std::future_status::ready);
    auto reply = pending.get();
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "The request was cancelled");
    // The id must already be released once the reply has been delivered, so cancelling it again
    // finds nothing.
    EXPECT_EQ(http.cancel("upload-1").value(), false);
}

TEST(HttpService, RefusesMalformedRequests) {
    HttpTestPeer peer([](const ReceivedRequest&) { return HttpTestPeer::response(200, "ok"); });
    HttpServiceHarness http(peer);
    const Json url = "https://catbox.moe/user/api.php";
    // Each row breaks one rule. "@@" fails on length, as 2 is not a multiple of 4, before its
    // symbols matter. "Zm9vYm@=" has a valid length of 8, so decoding gets as far as the @,
    // character code 64 at zero-based offset 6. The GET row names no method and relies on the
    // default.
    const struct {
        const char* what;
        Json args;
        // Null where the test requires only that the request fails, without fixing the wording.
        const char* error;
    } cases[] = {
        {"no url", Json::object(), nullptr},
        {"method", {{"url", url}, {"method", "BREW"}}, "Unsupported HTTP method: BREW"},
        {"header line break",
         {{"url", url}, {"headers", {{"X-A", "1\r\nHost: evil"}}}},
         "The value of header X-A contains a line break"},
        {"header name", {{"url", url}, {"headers", {{"Bad Name", "1"}}}}, "Invalid header name: Bad Name"},
        {"header value type", {{"url", url}, {"headers", {{"X-A", 1}}}}, "The value of header X-A is not text"},
        {"base64 length",
         {{"url", url}, {"method", "POST"}, {"body", "@@"}, {"bodyEncoding", "base64"}},
         "The request body is not valid Base64: Invalid input length."},
        {"base64 symbol",
         {{"url", url}, {"method", "POST"}, {"body", "Zm9vYm@="}, {"bodyEncoding", "base64"}},
         "The request body is not valid Base64: Invalid symbol 64, offset 6."},
        {"body not text",
         {{"url", url}, {"method", "POST"}, {"body", 5}},
         "invalid args `body` for command `plugin:http|fetch`: expected a string, found an integer"},
        {"encoding",
         {{"url", url}, {"method", "POST"}, {"body", "x"}, {"bodyEncoding", "hex"}},
         "Unknown body encoding: hex"},
        {"GET body", {{"url", url}, {"body", "x"}}, "A GET request cannot carry a body"},
        {"response type", {{"url", url}, {"responseType", "blob"}}, "Unknown response type: blob"},
        {"time limit", {{"url", url}, {"timeoutMs", 0}}, "timeoutMs must be a positive number of milliseconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = http.fetch(c.args);
        ASSERT_FALSE(reply.ok());
        if (c.error != nullptr) {
            EXPECT_EQ(reply.error(), c.error);
        }
    }
    // One peer serves the whole table, so an empty list proves that none of the rows got as far as
    // sending a request.
    EXPECT_TRUE(peer.requests().empty());
}

TEST(HttpOptionsForRun, HonoursTestPeersOnlyInAutomationRuns) {
    test::EnvGuard env({"QUILLFRAME_TEST_HTTP_PEERS", "QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS"});
    env.set("QUILLFRAME_TEST_HTTP_PEERS", R"({"catbox.moe": "http://127.0.0.1:4567/"})");
    env.set("QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS", "2500");

    // With automation off, both variables are ignored even though they hold valid values, and the
    // time limit stays at its default.
    auto user = http_options_for_run("Quillframe/1", false);
    ASSERT_TRUE(user.ok());
    EXPECT_TRUE(user.value().peer_origins.empty());
    EXPECT_EQ(user.value().time_limit, HttpOptions{}.time_limit);

    auto automated = http_options_for_run("Quillframe/1", true);
    ASSERT_TRUE(automated.ok()) << automated.error();
    // The trailing slash of the configured origin is dropped, so a request path starting with a
    // slash can be appended directly.
    EXPECT_EQ(automated.value().peer_origins.at("catbox.moe"), "http://127.0.0.1:4567");
    EXPECT_EQ(automated.value().time_limit, 2500ms);
    EXPECT_EQ(automated.value().user_agent, "Quillframe/1");

    // In turn: not an object, a value that is not text, a scheme other than http, and broken JSON.
    // The time limit variable still holds a valid number, so the failure comes from the peers
    // setting. A bad setting is an error and not quietly skipped, which would let requests go to
    // the real hosts.
    for (const char* bad : {"[]", R"({"catbox.moe": 5})", R"({"catbox.moe": "ftp://x"})", "{"}) {
        SCOPED_TRACE(bad);
        env.set("QUILLFRAME_TEST_HTTP_PEERS", bad);
        EXPECT_FALSE(http_options_for_run("Quillframe/1", true).ok());
    }
}

}  // namespace
}  // namespace quillframe
