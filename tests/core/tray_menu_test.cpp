/*
 * Tests the tray menu's logic without a real menu: how item ids map to actions, how a label
 * payload is decoded, and how labels are applied and checked. Callbacks that record their calls
 * stand in for the actions and for the label setter, so the tests can compare what happened and in
 * which order. The last test sends the command through a CommandTable whose scheduler only queues
 * work, which shows that the replies come directly from dispatch.
 */
#include "shell/tray_menu.h"
#include "shell/tray.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quillframe {
namespace {

// Takes any Json, not just an object, so that the decoding tests can also pass a string, an array
// or null as the labels.
CommandCall labels_call(Json labels) {
    return CommandCall{"update_tray_labels", Json{{"labels", std::move(labels)}}, "main"};
}

// Returns a new object on each call, so a test can erase or overwrite one member without affecting
// the next case.
Json valid_labels() {
    return Json{{"show", "Fenster zeigen"}, {"capture", "Aufnehmen"}, {"captureDelay", "Verzögert"}, {"quit", "Ende"}};
}

TEST(TrayMenuEvents, EachItemRunsItsOwnActionAndUnknownIdsNone) {
    // Each action records its own name, so comparing the whole list catches a wrong action as well
    // as one that runs twice.
    std::vector<std::string> ran;
    const TrayActions actions{
        .show_main_window = [&ran] { ran.emplace_back("show_main_window"); },
        .emit_capture = [&ran] { ran.emplace_back("tray-capture"); },
        .emit_capture_delay = [&ran] { ran.emplace_back("tray-capture-delay"); },
        .quit = [&ran] { ran.emplace_back("quit"); },
    };
    const std::vector<std::pair<std::string, std::string>> cases{
        {"show", "show_main_window"},
        {"capture", "tray-capture"},
        {"capture-delay", "tray-capture-delay"},
        {"quit", "quit"},
    };
    for (const auto& [id, expected] : cases) {
        ran.clear();
        handle_tray_menu_event(id, actions);
        EXPECT_EQ(ran, std::vector<std::string>{expected}) << id;
    }
    ran.clear();
    // These are near misses, so ids must match exactly, including case and trailing spaces.
    // captureDelay is the payload's name for the item whose menu id is capture-delay, and
    // tray-capture is what the capture action records, not an id.
    for (const char* unknown : {"", "Show", "captureDelay", "capture_delay", "quit ", "exit", "tray-capture"}) {
        handle_tray_menu_event(unknown, actions);
    }
    EXPECT_TRUE(ran.empty());
}

TEST(TrayLabelPayloadDecoding, ReadsTheFourMembersByName) {
    Json labels = valid_labels();
    labels["extra"] = 42;  // unknown members are not the payload's business
    auto decoded = decode_tray_labels(labels_call(labels));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value().show, "Fenster zeigen");
    EXPECT_EQ(decoded.value().capture, "Aufnehmen");
    EXPECT_EQ(decoded.value().capture_delay, "Verzögert");
    EXPECT_EQ(decoded.value().quit, "Ende");
}

TEST(TrayLabelPayloadDecoding, RefusesEveryMalformedPayloadWithTheShellsText) {
    const std::string prefix = "invalid args `labels` for command `update_tray_labels`: ";
    struct Case {
        CommandCall call;
        std::string error;
    };
    std::vector<Case> cases{
        {CommandCall{"update_tray_labels", Json::object(), "main"}, prefix + "missing required key `labels`"},
        {labels_call("Show window"), prefix + "expected an object, found a string"},
        {labels_call(Json::array({"a", "b", "c", "d"})), prefix + "expected an object, found an array"},
        {labels_call(nullptr), prefix + "expected an object, found null"},
    };
    // Each member is tried once missing and four times with a wrong type, which adds 4 * (1 + 4) =
    // 20 cases to the four above. Just one member is broken at a time, so the error can name only
    // that one.
    for (const char* member : {"show", "capture", "captureDelay", "quit"}) {
        Json missing = valid_labels();
        missing.erase(member);
        cases.push_back({labels_call(missing), prefix + "missing required field `" + member + "`"});
        for (const auto& [value, kind] : std::vector<std::pair<Json, std::string>>{
                 {Json(7), "number"}, {Json(nullptr), "null"}, {Json(true), "boolean"}, {Json::object(), "object"}}) {
            Json wrong = valid_labels();
            wrong[member] = value;
            std::string error = prefix;
            error.append("field `").append(member).append("` must be a string, found ").append(kind);
            cases.push_back({labels_call(wrong), error});
        }
    }
    for (const auto& [call, error] : cases) {
        auto decoded = decode_tray_labels(call);
        ASSERT_FALSE(decoded.ok()) << call.args.dump();
        EXPECT_EQ(decoded.error(), error) << call.args.dump();
    }
}

TEST(TrayLabelUpdate, SetsShowCaptureCaptureDelayQuitInThatOrder) {
    std::vector<std::pair<TrayItem, std::string>> set;
    auto done = apply_tray_labels(TrayLabelPayload{"S", "C", "D", "Q"}, [&set](TrayItem item, const std::string& text) {
        set.emplace_back(item, text);
        return Status(Unit{});
    });
    ASSERT_TRUE(done.ok());
    const std::vector<std::pair<TrayItem, std::string>> expected{
        {TrayItem::Show, "S"}, {TrayItem::Capture, "C"}, {TrayItem::CaptureDelay, "D"}, {TrayItem::Quit, "Q"}};
    EXPECT_EQ(set, expected);
}

TEST(TrayLabelUpdate, AFailureKeepsEarlierLabelsAndLeavesLaterItemsAlone) {
    for (TrayItem failing : {TrayItem::Show, TrayItem::Capture, TrayItem::CaptureDelay, TrayItem::Quit}) {
        std::vector<TrayItem> set;
        // The return type is spelled out because the two return statements yield different types,
        // which a lambda cannot deduce.
        auto done = apply_tray_labels(TrayLabelPayload{"S", "C", "D", "Q"},
                                      [&set, failing](TrayItem item, const std::string&) -> Status {
                                          if (item == failing) return fail("cannot set");
                                          set.push_back(item);
                                          return Unit{};
                                      });
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), "cannot set");
        std::vector<TrayItem> expected;
        // Builds the expected result from kTrayItems up to the failing item, so the table's order
        // must match the order in which labels are applied. If CaptureDelay fails, Show and
        // Capture have been set and Quit has not been touched.
        for (const TrayItemSpec& spec : kTrayItems) {
            if (spec.item == failing) break;
            expected.push_back(spec.item);
        }
        EXPECT_EQ(set, expected);
    }
}

TEST(TrayLabelText, AcceptsAnyUtf8TextButRefusesNulAndBrokenBytes) {
    for (const std::string& text : {std::string(""), std::string("Take screenshot"), std::string("スクリーンショット"),
                                    std::string("Quit_now & <b>later</b>")}) {
        EXPECT_TRUE(check_tray_label(TrayItem::Capture, text).ok()) << text;
    }
    // The length 9 is needed because a plain C string would end at the NUL: 4 letters, the NUL and
    // 4 more letters. The second text holds bytes that never occur in UTF-8, and the third ends in
    // a lead byte without its continuation byte.
    for (const std::string& text : {std::string("Take\0shot", 9), std::string("\xff\xfe"), std::string("caf\xc3")}) {
        auto checked = check_tray_label(TrayItem::Capture, text);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(),
                  "Cannot set the label of tray item `capture`: it must be UTF-8 text without NUL characters");
    }
}

// A dbusmenu host reads a single underscore as the mark of an access key. Each underscore is
// doubled on its own, whether or not it has a neighbour, so a__b_ with 2 and 1 becomes a____b__
// with 4 and 2.
TEST(TrayLabelText, DoublesUnderscoresSoDbusmenuHostsShowThemLiterally) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Take screenshot", "Take screenshot"}, {"_Quit", "__Quit"}, {"a__b_", "a____b__"}, {"", ""}};
    for (const auto& [text, exported] : cases) EXPECT_EQ(dbusmenu_label(text), exported) << text;
}

/// Runs nothing until asked, like the command table's tests do.
class QueueScheduler final : public Scheduler {
public:
    // Both kinds of work go into the same queue, so one check for an empty queue covers worker and
    // main thread alike.
    void run_on_worker(std::function<void()> work) override { queue.push_back(std::move(work)); }
    void run_on_main(std::function<void()> work) override { queue.push_back(std::move(work)); }
    std::deque<std::function<void()>> queue;
};

TEST(UpdateTrayLabelsCommand, ChecksThePayloadFirstAndAnswersWhileTheMenuIsMissing) {
    QueueScheduler scheduler;
    CommandTable table(scheduler);
    SharedState state;
    register_tray_commands(table, state);

    std::vector<Result<Json>> replies;
    auto record = [&replies](Result<Json> reply) { replies.push_back(std::move(reply)); };
    Json missing_quit = valid_labels();
    missing_quit.erase("quit");
    // No menu exists for either call, yet the first reply must name the missing field: the payload
    // is checked before the menu is looked for.
    table.dispatch(labels_call(missing_quit), record);
    table.dispatch(labels_call(valid_labels()), record);

    // Runs on the main thread: both replies are there before any queued work ran.
    ASSERT_EQ(replies.size(), 2U);
    ASSERT_FALSE(replies[0].ok());
    EXPECT_EQ(replies[0].error(),
              "invalid args `labels` for command `update_tray_labels`: missing required field `quit`");
    ASSERT_FALSE(replies[1].ok());
    EXPECT_EQ(replies[1].error(), "The tray menu has not been built yet");
    EXPECT_TRUE(scheduler.queue.empty());
}

}  // namespace
}  // namespace quillframe
