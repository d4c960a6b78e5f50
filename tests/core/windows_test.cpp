#include "shell/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

// One leading slash is dropped and an empty page becomes index.html. The label is joined with "&"
// when the page already has a query, otherwise with "?", and goes before any "#".
TEST(PageUrl, BuildsAnAppUrlThatCarriesTheWindowLabelInTheQuery) {
    const struct {
        const char* page;
        const char* label;
        const char* url;
    } cases[] = {
        {"index.html", "main", "quillframe://app/index.html?label=main"},
        {"/index.html", "main", "quillframe://app/index.html?label=main"},
        {"", "crash-report", "quillframe://app/index.html?label=crash-report"},
        {"index.html?mode=overlay", "capture-overlay",
         "quillframe://app/index.html?mode=overlay&label=capture-overlay"},
        {"pages/crash.html", "crash-report", "quillframe://app/pages/crash.html?label=crash-report"},
        // The page reads its label from location.search; a label after "#" would be lost.
        {"index.html#/settings", "main", "quillframe://app/index.html?label=main#/settings"},
        {"index.html?mode=overlay#top", "capture-overlay",
         "quillframe://app/index.html?mode=overlay&label=capture-overlay#top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const auto url = page_url(c.page, c.label);

        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(url.value(), c.url);
    }
}

TEST(PageUrl, RefusesAnythingOutsideTheApp) {
    for (const char* page :
         {"http://x", "https://example.com/index.html", "//x", "///x", "../x", "assets/../../x", "javascript:alert(1)",
          "data:text/html,hi", "file:///etc/passwd", "quillframe://app/index.html"}) {
        SCOPED_TRACE(page);
        const auto url = page_url(page, "main");

        ASSERT_FALSE(url.ok()) << url.value();
        EXPECT_NE(url.error().find(page), std::string::npos) << url.error();
    }
}

TEST(WindowLabels, PermitsExactlyTheThreeAppWindows) {
    for (const char* label : {"main", "capture-overlay", "crash-report"}) EXPECT_TRUE(is_permitted_window_label(label));
    // Matching is exact, so case, a trailing space or extra characters all count.
    for (const char* label : {"", "Main", "main ", "settings", "capture-overlay2"}) {
        EXPECT_FALSE(is_permitted_window_label(label)) << label;
    }
}

}  // namespace
}  // namespace quillframe
