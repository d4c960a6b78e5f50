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
    EXPECT_EQ(std::string(AssetServer::mime_type_for("LICENSE")), "application/octet-stream");
}

}  // namespace
}  // namespace quillframe
