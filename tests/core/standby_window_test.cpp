/*
 * Checks how a page address is marked for standby, and how a window made ahead of need is handed
 * out. A test holds a window under its label and page, registers the callback its page waits on,
 * then takes or forgets the window. take() succeeds only when label and page both match, and it
 * runs the waiting callback. No GTK window is opened, since the tests need only labels and
 * addresses.
 */
#include "shell/standby_window.h"
#include "shell/windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillframe {
namespace {

std::unique_ptr<AppWindow> window_labelled(const char* label) {
    auto window = std::make_unique<AppWindow>();
    window->label = label;
    return window;
}

TEST(StandbyPage, MarksThePagesQueryAndKeepsItsFragment) {
    // The mark joins an existing query with "&" and otherwise starts one with "?". It goes before
    // a "#", because text after that belongs to the fragment and not to the query.
    const struct {
        const char* page;
        const char* marked;
    } cases[] = {
        {"index.html?mode=overlay", "index.html?mode=overlay&standby=1"},
        {"index.html", "index.html?standby=1"},
        {"index.html?mode=overlay#top", "index.html?mode=overlay&standby=1#top"},
        {"", "?standby=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(standby_page(c.page), c.marked) << c.page;
}

TEST(StandbyWindow, APageThatAsksBeforeTheHandOutStartsWhenItIsTaken) {
    StandbyWindow standby;
    auto held = window_labelled("capture-overlay");
    // Noted before the move, to prove later that take() returns this very window and not a copy.
    const AppWindow* expected = held.get();
    standby.hold(std::move(held), "index.html?mode=overlay");
    std::vector<const char*> started;
    standby.await_activation("capture-overlay", [&] { started.push_back("overlay"); });
    EXPECT_TRUE(started.empty()) << "the page waits while its window is held";

    // A failed take() must change nothing: the window stays held and its page keeps waiting.
    EXPECT_EQ(standby.take("capture-overlay", "index.html"), nullptr) << "another page of that label";
    EXPECT_EQ(standby.take("crash-report", "index.html?mode=overlay"), nullptr) << "another label";
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(standby.holds("capture-overlay"));

    auto taken = standby.take("capture-overlay", "index.html?mode=overlay");
    EXPECT_EQ(taken.get(), expected);
    // The callback has already run when take() returns, and just once.
    EXPECT_EQ(started, std::vector<const char*>{"overlay"});
    EXPECT_FALSE(standby.holds("capture-overlay"));
    EXPECT_EQ(standby.take("capture-overlay", "index.html?mode=overlay"), nullptr) << "handed out once";
}

TEST(StandbyWindow, APageThatAsksAfterTheHandOutOrOfAnotherWindowStartsAtOnce) {
    StandbyWindow standby;
    standby.hold(window_labelled("capture-overlay"), "index.html?mode=overlay");
    int started = 0;
    standby.await_activation("main", [&] { ++started; });
    EXPECT_EQ(started, 1) << "no standby window of that label: the page is live";

    auto taken = standby.take("capture-overlay", "index.html?mode=overlay");
    ASSERT_NE(taken, nullptr);
    // The window was taken before its page asked, so nothing is left to wait for.
    standby.await_activation("capture-overlay", [&] { ++started; });
    EXPECT_EQ(started, 2) << "a page that asks late (it loaded after the hand-out) starts at once";
}

TEST(StandbyWindow, AForgottenWindowIsNeitherHeldNorHandedOutAndItsPageNeverStarts) {
    StandbyWindow standby;
    auto held = window_labelled("capture-overlay");
    // The address is compared but never followed, so a single char will do in place of a widget.
    char stand_in = 0;  // only the window's address matters here
    auto* widget = reinterpret_cast<GtkWindow*>(&stand_in);
    held->window = widget;
    standby.hold(std::move(held), "index.html?mode=overlay");
    EXPECT_TRUE(standby.holds_widget(widget));
    bool started = false;
    standby.await_activation("capture-overlay", [&] { started = true; });

    // Drops the waiting callback together with the window, so the later take() finds nothing to
    // start.
    standby.forget();
    EXPECT_FALSE(standby.holds("capture-overlay"));
    EXPECT_FALSE(standby.holds_widget(widget));
    EXPECT_EQ(standby.take("capture-overlay", "index.html?mode=overlay"), nullptr);
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace quillframe
