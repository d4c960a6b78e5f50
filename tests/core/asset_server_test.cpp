/*
 * Checks the static rules by which AssetServer answers a request: a URI is turned into an asset
 * path, and the path then decides the MIME type and the content security policy. An empty path
 * means the URI is refused. The policy is compared one directive at a time through a small parser,
 * so the order of directives does not matter to these tests.
 */
#include "shell/asset_server.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

TEST(AssetPathForUri, MapsAppUrisToAssetPathsAndRefusesEverythingElse) {
    const struct {
        const char* uri;
        const char* path;  // "" is a refusal
    } cases[] = {
        {"quillframe://app/index.html", "index.html"},
        {"quillframe://app/index.html?label=main", "index.html"},
        {"quillframe://app/assets/app.js#L10", "assets/app.js"},
        {"quillframe://app/assets/a.css?v=2#x", "assets/a.css"},
        {"quillframe://app/", "index.html"},
        {"quillframe://app", "index.html"},
        {"quillframe://app/?label=capture-overlay", "index.html"},
        {"quillframe://app/#top", "index.html"},
        {"quillframe://app//index.html", "index.html"},
        {"quillframe://app/tessdata/eng.traineddata.gz", "tessdata/eng.traineddata.gz"},
        {"quillframe://app/../etc/passwd", ""},
        {"quillframe://app/assets/../../secret", ""},
        {"quillframe://app/assets/..", ""},
        {"quillframe://app/assets\\..\\x", ""},
        {"quillframe://other/index.html", ""},
        {"quillframe://apple/index.html", ""},
        {"quillframe://app.evil/index.html", ""},
        {"https://app/index.html", ""},
        {"", ""},
    };
    // The host has to be exactly "app": "apple" and "app.evil" begin with the same letters and are
    // refused. A query or fragment is cut off before the path is judged, so
    // "/?label=capture-overlay" still becomes index.html.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(AssetServer::asset_path_for_uri(c.uri), c.path);
    }
}

TEST(MimeTypeFor, ServesScriptsAndWasmWithTypesTheWebViewAccepts) {
    // Module scripts are refused without a JavaScript type; streaming WebAssembly needs its own.
    EXPECT_EQ(std::string(AssetServer::mime_type_for("assets/index-3f2a.js")), "text/javascript; charset=utf-8");
    EXPECT_EQ(std::string(AssetServer::mime_type_for("worker.mjs")), "text/javascript; charset=utf-8");
    EXPECT_EQ(std::string(AssetServer::mime_type_for("tesseract-core.wasm")), "application/wasm");
    EXPECT_EQ(std::string(AssetServer::mime_type_for("index.html")), "text/html; charset=utf-8");
    // A name without a known extension falls back to plain bytes.
    EXPECT_EQ(std::string(AssetServer::mime_type_for("LICENSE")), "application/octet-stream");
}

// Returns the value of one directive, or "" if the policy lacks it. For "default-src 'self';
// script-src 'self'" and the name script-src, the first part does not match, the second loses its
// leading space, and "'self'" is returned.
std::string directive(std::string_view policy, std::string_view name) {
    // The trailing space makes the whole name match, so script-src is not found in a longer name
    // such as script-src-elem.
    const std::string prefix = std::string(name) + " ";
    for (std::size_t start = 0; start < policy.size();) {
        std::size_t end = policy.find(';', start);
        // The last directive needs no closing semicolon.
        if (end == std::string_view::npos) end = policy.size();
        std::string_view part = policy.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        if (part.substr(0, prefix.size()) == prefix) return std::string(part.substr(prefix.size()));
        // After the last part this lies beyond the end of the policy, which ends the loop.
        start = end + 1;
    }
    return "";
}

TEST(ContentSecurityPolicyFor, OnlyTheOcrWorkerMayReachTheRemoteLanguageData) {
    const std::string worker = AssetServer::content_security_policy_for("tesseract/worker.min.js");
    EXPECT_EQ(directive(worker, "connect-src"), "'self' data: blob: https://raw.githubusercontent.com");
    // The list includes another worker and a script from the same tesseract folder, so the extra
    // host must hang on the one worker file and not on its folder or kind.
    for (const char* path : {"index.html", "assets/index-3f2a.js", "assets/qrScan.worker-9c1d.js",
                             "tesseract/core/tesseract-core-simd-lstm.wasm.js"}) {
        SCOPED_TRACE(path);
        const std::string policy = AssetServer::content_security_policy_for(path);
        EXPECT_EQ(directive(policy, "connect-src"), "'self' data: blob:");
        EXPECT_EQ(directive(policy, "script-src"), directive(worker, "script-src"));
        EXPECT_EQ(directive(policy, "worker-src"), "'self'");
    }
    // The engine compiles WebAssembly: without this the worker hangs instead of failing.
    EXPECT_EQ(directive(worker, "script-src"), "'self' 'wasm-unsafe-eval'");
    EXPECT_EQ(directive(worker, "default-src"), "'self'");
}

}  // namespace
}  // namespace quillframe
