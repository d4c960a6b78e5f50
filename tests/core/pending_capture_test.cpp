/*
 * Drives the pending capture commands through a command table and, for the cases a command cannot
 * set up, calls the functions behind them directly on the shared objects. Registration puts a
 * PendingCapture slot and an OwnCaptureMemo into the SharedState, so a test can fetch either one
 * and see the effect of a command on it, or the reverse. A fill runs from begin_pending_fill,
 * which hands out a ticket, to end_pending_fill, which must present it. Readers that arrive in
 * between are held back until the fill ends or something overtakes it.
 */
#include "commands/pending_capture.h"

#include "capture_test_files.h"
#include "imaging/byte_buffer_pool.h"
#include "inline_commands.h"
#include "shell/shared_state.h"
#include "util/base64.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

// Goes through the real encoder, so the width and height in a command's reply can be checked
// against the size the test picked for the image.
std::string payload_of(const RgbaImage& image) {
    return encode_png_base64(image).value();
}

class PendingCaptureCommands : public testing::Test {
protected:
    // Has to run before anything else in a test: it fills table_ with the commands run() looks up,
    // and it puts the slot and the memo into state_.
    void SetUp() override { register_pending_capture_commands(table_, state_, scheduler_); }

    Result<Json> run(const std::string& name, Json args = Json::object()) {
        return test::run_command(table_, name, std::move(args));
    }

    // Declared before table_ because the table is built from it. Members are initialised in this
    // order and destroyed in reverse, so the scheduler also outlives the table.
    test::InlineScheduler scheduler_;
    CommandTable table_{scheduler_};
    SharedState state_;
};

TEST_F(PendingCaptureCommands, RoundTripsThePayloadExactlyAsGivenWithTheDecodedSize) {
    // The white space on both sides must not stop the decoder, yet it has to come back unchanged
    // in the stored text; the 7 by 5 size can only come from the decoded PNG.
    const std::string png = "\n  " + payload_of(test::sample_image(7, 5)) + " \t";
    auto stored = run("set_pending_capture", {{"pngBase64", png}});
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored.value(), (Json{{"pngBase64", png}, {"width", 7}, {"height", 5}}));
    EXPECT_EQ(run("get_pending_capture").value(), stored.value());
    EXPECT_EQ(run("get_pending_capture").value(), stored.value()) << "reading does not empty the slot";

    auto replaced = run("set_pending_capture", {{"pngBase64", payload_of(test::sample_image(1, 1))}});
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    // The width goes from 7 to 1, so the second payload replaced the first instead of queueing
    // behind it.
    EXPECT_EQ(run("get_pending_capture").value()["width"], 1);

    EXPECT_EQ(run("clear_pending_capture").value(), Json(nullptr));
    EXPECT_EQ(run("get_pending_capture").value(), Json(nullptr));
    EXPECT_EQ(run("clear_pending_capture").value(), Json(nullptr)) << "clearing an empty slot is fine";
}

TEST_F(PendingCaptureCommands, BadPayloadsFailAndKeepThePreviousOne) {
    const std::string good = payload_of(test::sample_image(3, 2));
    ASSERT_TRUE(run("set_pending_capture", {{"pngBase64", good}}).ok());
    // The whole reply is kept, not just the text, so a failed call that changed only the width or
    // the height would show up as well.
    const Json kept = run("get_pending_capture").value();

    // Valid Base64 for the six bytes of "hello!", so this payload passes the Base64 step and fails
    // only when the bytes are read as an image.
    const std::string not_an_image = base64_encode(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '!'});
    const std::string png = test::write_png_bytes(test::sample_image(3, 2));
    // Sixty bytes reach past the 8-byte signature and the 25-byte IHDR chunk (33 together), so the
    // size is readable but the file has no end. A decoder that looked at the header alone would
    // accept it.
    const std::string truncated = base64_encode(std::vector<std::uint8_t>(png.begin(), png.begin() + 60));
    // In "abc$" the '$' is character code 36 at zero-based offset 3, which gives the numbers in
    // the expected message. For the data URL the expected text is built from base64_decode's own
    // error, so the test follows the decoder's wording. An empty payload and one of white space
    // alone share one error, because both have nothing left after trimming.
    const struct {
        const char* name;
        Json args;
        std::string error;  // "" : any non-empty decoder text
    } cases[] = {
        {"empty", {{"pngBase64", ""}}, "errors.capture_payload_is_empty"},
        {"only white space", {{"pngBase64", " \n\t "}}, "errors.capture_payload_is_empty"},
        {"not Base64",
         {{"pngBase64", "abc$"}},
         R"({"key":"errors.invalidPngBase64","params":{"error":"Invalid symbol 36, offset 3."}})"},
        {"a data URL prefix",
         {{"pngBase64", "data:image/png;base64," + good}},
         R"({"key":"errors.invalidPngBase64","params":{"error":")" +
             base64_decode("data:image/png;base64," + good).error() + "\"}}"},
        {"Base64 of something that is not an image", {{"pngBase64", not_an_image}}, ""},
        {"a truncated PNG", {{"pngBase64", truncated}}, ""},
        {"a missing argument", Json::object(),
         "invalid args `pngBase64` for command `set_pending_capture`: missing required key `pngBase64`"},
        {"a number",
         {{"pngBase64", 12}},
         "invalid args `pngBase64` for command `set_pending_capture`: expected a string, found an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = run("set_pending_capture", c.args);
        ASSERT_FALSE(reply.ok());
        if (c.error.empty()) {
            EXPECT_FALSE(reply.error().empty());
            EXPECT_NE(reply.error().front(), '{') << "the decoder's own plain text: " << reply.error();
        } else {
            EXPECT_EQ(reply.error(), c.error);
        }
        // Checked after each case, so a payload that slipped into the slot is reported under the
        // name of the case that put it there.
        EXPECT_EQ(run("get_pending_capture").value(), kept);
    }
}

TEST_F(PendingCaptureCommands, TheCoresOwnCaptureIsTakenWithItsKnownSizeOnceThenDecodedAgain) {
    auto memo = state_.get<OwnCaptureMemo>();
    ASSERT_NE(memo, nullptr);
    // Not an image at all: only recognition can accept it, so the reply shows it was not decoded.
    const std::string own = base64_encode(std::vector<std::uint8_t>{'o', 'w', 'n'});
    // Three bytes cannot decode to 1920 by 1080, so that size in a reply can only have come from
    // the memo.
    remember_own_capture(*memo, {own, 1920, 1080});

    // An unrelated payload must not use up the memo: the hand-off further down still has to be
    // recognised.
    auto other = run("set_pending_capture", {{"pngBase64", payload_of(test::sample_image(2, 2))}});
    ASSERT_TRUE(other.ok()) << "another payload is decoded as before: " << other.error();
    EXPECT_EQ(other.value()["width"], 2);

    // White space around the text does not prevent recognition, and the reply still holds the text
    // as it was handed back.
    const std::string handed_back = " " + own + "\n";
    auto stored = run("set_pending_capture", {{"pngBase64", handed_back}});
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored.value(), (Json{{"pngBase64", handed_back}, {"width", 1920}, {"height", 1080}}));

    auto again = run("set_pending_capture", {{"pngBase64", own}});
    EXPECT_FALSE(again.ok()) << "the memo serves one hand-off; the same text is decoded the next time";
    EXPECT_EQ(run("get_pending_capture").value(), stored.value()) << "the failed call keeps the stored payload";

    // The hand-off above used up the memo, so it is filled again. Otherwise the next call would
    // fail for lack of a memo and prove nothing about comparing the text.
    remember_own_capture(*memo, {own, 4, 4});
    EXPECT_FALSE(run("set_pending_capture", {{"pngBase64", own + "A"}}).ok()) << "only the exact text is recognised";
}

TEST_F(PendingCaptureCommands, ClearingTheSlotHandsTheCaptureOverAndLetsGoOfWhatWasKeptForIt) {
    auto memo = state_.get<OwnCaptureMemo>();
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(run("set_pending_capture", {{"pngBase64", payload_of(test::sample_image(2, 2))}}).ok());
    // A capture the page never handed back: only the memo holds it.
    const std::string own = base64_encode(std::vector<std::uint8_t>{'o', 'w', 'n'});
    remember_own_capture(*memo, {own, 1920, 1080});
    // Empties the pool first, so that buffers left by earlier work in the same process do not
    // count. The one added next has 4 << 20 = 4,194,304 bytes, and the assertion after it makes
    // sure there is something for the clear command to free.
    drop_pooled_byte_buffers();
    recycle_byte_buffer(ByteBuffer(std::size_t{4} << 20));
    ASSERT_GT(pooled_byte_buffer_bytes(), 0U);

    EXPECT_EQ(run("clear_pending_capture").value(), Json(nullptr));
    EXPECT_EQ(run("get_pending_capture").value(), Json(nullptr));
    // Asks with the very text that was remembered, so a missing result can only mean that the memo
    // was emptied.
    EXPECT_FALSE(recognise_own_capture(*memo, own).has_value()) << "the memo is forgotten";
    EXPECT_EQ(pooled_byte_buffer_bytes(), 0U) << "the pooled buffers are freed";
}

TEST_F(PendingCaptureCommands, AReaderDuringAFillIsAnsweredWithThePayloadOnceTheFillEnds) {
    auto slot = state_.get<PendingCapture>();
    // The slot function takes the text and size as given: "older" is no image, and decoding
    // belongs to the command.
    ASSERT_TRUE(set_pending_capture(*slot, {"older", 1, 1}).ok());
    auto picture = make_dimmed_backdrop(test::sample_image(2, 2));
    // The ticket names this one fill. Ending the fill with it is accepted only while no later
    // fill, store or clear has overtaken it.
    const std::uint64_t ticket = begin_pending_fill(*slot, picture);
    EXPECT_EQ(pending_backdrop(*slot), picture) << "the picture is there to paint before the payload";

    // The callbacks hold a reference to this vector and run later, from inside end_pending_fill,
    // so it has to outlive the fill.
    std::vector<Json> answers;
    CommandCall call{"get_pending_capture", Json::object(), "capture-overlay"};
    // Dispatched directly because run() returns a reply, and there is none to return while the
    // fill is open. Two readers show that ending the fill answers everyone who waits, not just the
    // first.
    table_.dispatch(call, [&answers](Result<Json> reply) { answers.push_back(reply.value()); });
    table_.dispatch(call, [&answers](Result<Json> reply) { answers.push_back(reply.value()); });
    EXPECT_TRUE(answers.empty()) << "no answer while the capture is on its way, not even the older payload";

    EXPECT_TRUE(end_pending_fill(*slot, ticket, PendingCapturePayload{"new", 2, 2}));
    const Json stored{{"pngBase64", "new"}, {"width", 2}, {"height", 2}};
    EXPECT_EQ(answers, (std::vector<Json>{stored, stored}));
    EXPECT_EQ(run("get_pending_capture").value(), stored) << "later readers are answered at once";
    EXPECT_EQ(pending_backdrop(*slot), picture);
}

TEST_F(PendingCaptureCommands, AFillOvertakenOrEndedWithoutPayloadLeavesWhatCameAfterIt) {
    auto slot = state_.get<PendingCapture>();
    std::vector<Json> answers;
    // Adds one answer per call, either at once or when the open fill ends, so answers.back() is
    // the reply to the latest reader as soon as it has been answered.
    const auto read = [&] {
        table_.dispatch(CommandCall{"get_pending_capture", Json::object(), "capture-overlay"},
                        [&answers](Result<Json> reply) { answers.push_back(reply.value()); });
    };

    // Cancelled while encoding: the reader finds the slot empty, and the late payload is dropped.
    const std::uint64_t cancelled = begin_pending_fill(*slot, make_dimmed_backdrop(test::sample_image(1, 1)));
    read();
    ASSERT_TRUE(run("clear_pending_capture").ok());
    EXPECT_EQ(answers, (std::vector<Json>{Json(nullptr)}));
    // Clearing made this ticket stale: the call reports false and the slot stays empty.
    EXPECT_FALSE(end_pending_fill(*slot, cancelled, PendingCapturePayload{"late", 1, 1}));
    EXPECT_EQ(run("get_pending_capture").value(), Json(nullptr));

    // A second capture started before the first one's PNG was in: only the second one counts.
    const std::uint64_t first = begin_pending_fill(*slot, nullptr);
    // Starting a second fill makes the first ticket stale at once, even though the first one was
    // never ended.
    const std::uint64_t second = begin_pending_fill(*slot, nullptr);
    EXPECT_FALSE(end_pending_fill(*slot, first, PendingCapturePayload{"first", 1, 1}));
    read();
    // The one answer is still the null from the cancelled fill above; the stale end did not
    // release the new reader.
    EXPECT_EQ(answers.size(), 1U) << "still waiting for the second capture";
    EXPECT_TRUE(end_pending_fill(*slot, second, PendingCapturePayload{"second", 3, 3}));
    EXPECT_EQ(answers.back()["pngBase64"], "second");

    // A failed encode leaves the slot empty, its picture gone.
    const std::uint64_t failed = begin_pending_fill(*slot, make_dimmed_backdrop(test::sample_image(1, 1)));
    read();
    // Ending without a payload still returns true, because the ticket is current. The result tells
    // whether the fill still counted, not whether it brought a picture.
    EXPECT_TRUE(end_pending_fill(*slot, failed, std::nullopt));
    EXPECT_EQ(answers.back(), Json(nullptr));
    EXPECT_EQ(pending_backdrop(*slot), nullptr);

    // set_pending_capture overtakes a fill too, and its payload is what the reader gets.
    const std::uint64_t overtaken = begin_pending_fill(*slot, nullptr);
    read();
    ASSERT_TRUE(run("set_pending_capture", {{"pngBase64", payload_of(test::sample_image(4, 3))}}).ok());
    EXPECT_EQ(answers.back()["width"], 4);
    EXPECT_FALSE(end_pending_fill(*slot, overtaken, PendingCapturePayload{"late", 1, 1}));
    EXPECT_EQ(run("get_pending_capture").value()["width"], 4);
}

// Stores straight into the slot and reads through the command, which shows that both work on the
// same object.
TEST(PendingCaptureSlot, IsRegisteredOnceInTheSharedState) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    SharedState state;
    register_pending_capture_commands(table, state, scheduler);
    auto slot = state.get<PendingCapture>();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(set_pending_capture(*slot, {"abc", 4, 5}).ok());
    EXPECT_EQ(test::run_command(table, "get_pending_capture").value(),
              (Json{{"pngBase64", "abc"}, {"width", 4}, {"height", 5}}));
}

}  // namespace
}  // namespace quillframe
