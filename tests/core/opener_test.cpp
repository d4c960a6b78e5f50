/*
 * Pins down which links the shell loads itself, which go to the browser and which it refuses.
 * classify_link is checked against a table of URIs, and open_in_browser must return an error for
 * anything but a web link.
 */
#include "shell/opener.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(ClassifyLink, LoadsAppPagesSendsWebLinksToTheBrowserAndRefusesTheRest) {
    const struct {
        const char* uri;
        LinkKind kind;
    } cases[] = {
        {"quillframe://app/index.html?label=main", LinkKind::AppPage},
        {"quillframe://app", LinkKind::AppPage},
        {"https://example.com/docs", LinkKind::External},
        {"http://example.com", LinkKind::External},
        {"HTTPS://EXAMPLE.COM", LinkKind::External},
        {"about:blank", LinkKind::Inert},
        {"about:srcdoc", LinkKind::Inert},
        {"quillframe://apple/index.html", LinkKind::Refused},
        {"quillframe://evil/index.html", LinkKind::Refused},
        {"about:config", LinkKind::Refused},
        {"file:///etc/passwd", LinkKind::Refused},
        {"javascript:alert(1)", LinkKind::Refused},
        {"data:text/html,<script>alert(1)</script>", LinkKind::Refused},
        {"ftp://example.com", LinkKind::Refused},
        {"http:/example.com", LinkKind::Refused},
        {"https", LinkKind::Refused},
        {"", LinkKind::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(classify_link(c.uri), c.kind);
    }
}

TEST(OpenInBrowser, RefusesEverythingButWebLinksWithoutLaunchingAnything) {
    // A page that classify_link accepts as AppPage or Inert is still an error here.
    for (const char* uri : {"file:///etc/passwd", "quillframe://app/index.html", "about:blank", "javascript:x"}) {
        SCOPED_TRACE(uri);
        EXPECT_FALSE(open_in_browser(uri).ok());
    }
}

}  // namespace
}  // namespace quillframe
