/*
 * Checks how large captures are handed over by URL instead of as Base64 text. publish() stores the
 * bytes and returns a URL, find() turns that URL back into shared bytes, and the next publish() or
 * a release() drops them. png_hand_off_text picks between URL and Base64 by size. The fixture at
 * the end registers the pending-capture commands on the same ServedCaptures object that the tests
 * publish to, so a URL can be followed from publishing to decoding.
 */
#include "shell/served_captures.h"

#include "capture_test_files.h"
#include "commands/capture.h"
#include "commands/pending_capture.h"
#include "inline_commands.h"
#include "shell/shared_state.h"
#include "util/base64.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

ByteBuffer bytes_of(const std::string& text) {
    return ByteBuffer(text.begin(), text.end());
}

TEST(ServedCaptures, KeepsOnlyTheLatestCaptureUnderItsOwnUrl) {
    ServedCaptures served;
    const std::string first = served.publish(bytes_of("first png"));
    ASSERT_TRUE(first.starts_with("quillframe://app/captures/")) << first;
    ASSERT_TRUE(first.ends_with(".png")) << first;
    EXPECT_TRUE(is_served_capture_url(first));

    const std::string path = first.substr(std::string("quillframe://app/").size());
    // The full URL, the bare path, and forms with a query or a fragment must all lead to the same
    // bytes.
    for (const std::string& name : {first, path, first + "?v=1", first + "#x"}) {
        SCOPED_TRACE(name);
        auto found = served.find(name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found->begin(), found->end()), "first png");
    }
    EXPECT_EQ(served.find("captures/other.png"), nullptr);
    EXPECT_EQ(served.find("quillframe://app/index.html"), nullptr);

    // This shared pointer is held across the next publish, so the old bytes outlive their URL for
    // as long as the reader needs them.
    auto reading = served.find(first);
    const std::string second = served.publish(bytes_of("second png"));
    EXPECT_NE(second, first) << "each capture gets a URL of its own";
    EXPECT_EQ(served.find(first), nullptr) << "publishing releases the capture before";
    EXPECT_EQ(std::string(reading->begin(), reading->end()), "first png") << "a read under way keeps its bytes";
    // The pointer returned by find is gone at the end of this statement and the weak one does not
    // own anything, so the store is the last owner when release() is called.
    std::weak_ptr<const ByteBuffer> second_bytes = served.find(second);
    ASSERT_FALSE(second_bytes.expired());

    served.release();
    EXPECT_EQ(served.find(second), nullptr);
    EXPECT_TRUE(second_bytes.expired()) << "released bytes are freed";
}

TEST(PngHandOffText, LargePngsGoByUrlAndSmallOnesAsBase64) {
    ServedCaptures served;
    const std::string small(64, 's');
    EXPECT_EQ(png_hand_off_text(bytes_of(small), &served), base64_encode(bytes_of(small)));
    EXPECT_EQ(served.find("captures/"), nullptr);

    // Exactly the minimum size already goes by URL; one byte less, tested below, is still sent as
    // Base64.
    const ByteBuffer large(kServedCaptureMinBytes, 0x5a);
    const std::string url = png_hand_off_text(large, &served);
    ASSERT_TRUE(is_served_capture_url(url)) << url.substr(0, 64);
    auto kept = served.find(url);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(*kept == large);

    const ByteBuffer just_below(kServedCaptureMinBytes - 1, 0x5a);
    // Base64 turns each started group of three bytes into four characters, hence the rounding up:
    // 4 bytes give (4 + 2) / 3 * 4 = 8.
    EXPECT_EQ(png_hand_off_text(just_below, &served).size(), (kServedCaptureMinBytes - 1 + 2) / 3 * 4);
    EXPECT_EQ(png_hand_off_text(large, nullptr), base64_encode(large)) << "without a server everything is Base64";
}

class ServedPendingCapture : public testing::Test {
protected:
    void SetUp() override { register_pending_capture_commands(table_, state_, scheduler_, served_); }

    Result<Json> set(const std::string& payload) {
        return test::run_command(table_, "set_pending_capture", {{"pngBase64", payload}});
    }

    std::shared_ptr<ServedCaptures> served_ = std::make_shared<ServedCaptures>();
    test::InlineScheduler scheduler_;
    CommandTable table_{scheduler_};
    SharedState state_;
};

TEST_F(ServedPendingCapture, AServedCaptureUrlIsDecodedFromItsBytesUntilItIsReplaced) {
    const std::string png = test::write_png_bytes(test::sample_image(6, 4));
    const std::string url = served_->publish(bytes_of(png));

    auto stored = set(url);
    ASSERT_TRUE(stored.ok()) << stored.error();
    // The slot keeps the URL as its payload, while the 6 by 4 size can only come from decoding the
    // published bytes.
    EXPECT_EQ(stored.value(), (Json{{"pngBase64", url}, {"width", 6}, {"height", 4}}));

    // A second publish drops the first capture, so the old URL no longer resolves.
    served_->publish(bytes_of(test::write_png_bytes(test::sample_image(2, 2))));
    auto gone = set(url);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "errors.capture_no_longer_available");
    EXPECT_EQ(test::run_command(table_, "get_pending_capture").value(), stored.value()) << "the slot keeps its payload";

    // The URL is valid but its PNG stops after 40 bytes, which separates a decoding failure from a
    // capture that is gone.
    const std::string broken = served_->publish(bytes_of(png.substr(0, 40)));
    auto truncated = set(broken);
    ASSERT_FALSE(truncated.ok());
    EXPECT_NE(truncated.error(), "errors.capture_no_longer_available") << "a broken PNG is the decoder's error";
}

}  // namespace
}  // namespace quillframe
