// Portal captures against a test peer of org.freedesktop.portal.Screenshot on a private session
// bus (see portal_test_peer.h): no real xdg-desktop-portal can run on the test machines.
#include "platform/wayland_portal.h"

#include "capture_test_files.h"
#include "env_guard.h"
#include "portal_test_peer.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quillframe {
namespace {

using namespace std::chrono_literals;

// For captures that should finish by themselves; the timeout test passes its own short limit
// instead.
constexpr auto kLimit = 20s;

// Gives each test its own directories, environment and portal peer. Members are destroyed in
// reverse order, so the peer goes first and env_ outlives everything that was set up with it.
class PortalCapture : public testing::Test {
protected:
    // HOME lies outside the temporary roots, so a file below it cannot be accepted merely for
    // being temporary. The variables are set before the peer starts because the peer is handed
    // env_. A failed ASSERT here makes GoogleTest skip the test body, so tests use peer_ without
    // checking it.
    void SetUp() override {
        env_.set("HOME", lasting_.path().string());
        env_.set("PATH", (scratch_ / "bin").string() + ":/usr/bin:/bin");
        peer_ = test::PortalTestPeer::start(scratch_.path(), env_);
        ASSERT_NE(peer_, nullptr) << "the portal test peer did not start";
    }

    // Returns the stored file as raw text, so that tests pin its exact layout and not just the
    // value load_prefs reads from it.
    std::string prefs_text() const {
        auto bytes = test::read_bytes(data_ / kWaylandPrefsFile);
        return {bytes.begin(), bytes.end()};
    }

    test::EnvGuard env_{"DBUS_SESSION_BUS_ADDRESS",
                        "WAYLAND_DISPLAY",
                        "XDG_SESSION_TYPE",
                        "XDG_RUNTIME_DIR",
                        "XDG_CACHE_HOME",
                        "XDG_DATA_HOME",
                        "HOME",
                        "PATH"};
    test::ScratchDir scratch_;  // under the system temporary directory: a temporary root
    test::LastingDir lasting_;  // outside every temporary root
    // Built from scratch_, so it must stay declared after it.
    std::filesystem::path data_ = scratch_ / "data";
    std::unique_ptr<test::PortalTestPeer> peer_;
};

TEST_F(PortalCapture, ASuccessfulCaptureReadsAndDeletesTheTemporaryFileAndRemembersThePermission) {
    const auto file = scratch_ / "Screenshot.png";
    test::write_png(file, test::sample_image());
    ASSERT_TRUE(peer_->set_answer("success", test::file_uri(file), 50));

    auto image = capture_wayland_desktop(data_, kLimit);

    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_TRUE(test::same_pixels(image.value(), test::sample_image()));
    // The file lay under a temporary root, so the capture removes it once read; one in the
    // Pictures folder is kept.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(prefs_text(), "{\n  \"portalGranted\": true\n}");
    EXPECT_FALSE(CAPTURE_IN_FLIGHT.load());
    const Json requests = peer_->requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0]["parent_window"], "");
    EXPECT_EQ(requests[0]["options"]["modal"], true);
    EXPECT_EQ(requests[0]["options"]["interactive"], false);
    EXPECT_TRUE(requests[0]["options"]["handle_token"].is_string());
}

// No preferences are saved beforehand, which makes this the first request. The raw text shows that
// the refusal reached the disk.
TEST_F(PortalCapture, CancellingTheFirstEverRequestIsARefusalThatIsRemembered) {
    ASSERT_TRUE(peer_->set_answer("cancel"));
    auto image = capture_wayland_desktop(data_, kLimit);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), "wayland_screenshot_denied");
    EXPECT_EQ(prefs_text(), "{\n  \"portalGranted\": false\n}");
    EXPECT_FALSE(load_prefs(data_));
}

// The same portal response gives two results. With no grant on record it reads as denied and
// writes nothing; with one it reads as failed and the stored grant turns to false.
TEST_F(PortalCapture, AFailureCountsAsARefusalOnlyUntilPermissionWasOnceGiven) {
    ASSERT_TRUE(peer_->set_answer("fail"));
    testing::internal::CaptureStderr();
    auto never_granted = capture_wayland_desktop(data_, kLimit);
    // Ends the stderr redirection before the first ASSERT, which could otherwise leave the test
    // with output still captured.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillframe: portal screenshot error: the screenshot request ended with response 2\n");
    ASSERT_FALSE(never_granted.ok());
    EXPECT_EQ(never_granted.error(), "wayland_screenshot_denied");
    EXPECT_FALSE(std::filesystem::exists(data_ / kWaylandPrefsFile)) << "a failure alone is not a refusal";

    // Puts a grant on record by hand, so only the stored preference differs between the two
    // captures.
    ASSERT_TRUE(save_prefs(data_, {true}).ok());
    auto after_grant = capture_wayland_desktop(data_, kLimit);
    ASSERT_FALSE(after_grant.ok());
    EXPECT_EQ(after_grant.error(), "wayland_screenshot_failed");
    EXPECT_EQ(prefs_text(), "{\n  \"portalGranted\": false\n}");
}

// A grant is on record, yet the result is denied rather than failed: the wording of the error
// reply decides here.
TEST_F(PortalCapture, AnErrorReplyMentioningPermissionIsARefusal) {
    ASSERT_TRUE(peer_->set_answer("error", "Screenshot permission denied by the user"));
    ASSERT_TRUE(save_prefs(data_, {true}).ok());
    auto image = capture_wayland_desktop(data_, kLimit);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), "wayland_screenshot_denied");
    EXPECT_FALSE(load_prefs(data_));
}

TEST_F(PortalCapture, NoAnswerWithinTheLimitFailsAndClosesTheRequest) {
    ASSERT_TRUE(peer_->set_answer("silent"));
    ASSERT_TRUE(save_prefs(data_, {true}).ok());
    const auto started = std::chrono::steady_clock::now();
    auto image = capture_wayland_desktop(data_, 300ms);
    // 10 s leaves a slow machine ample room over the 300 ms limit, but would still catch a capture
    // that waited for 20 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), "wayland_screenshot_failed");
    EXPECT_FALSE(load_prefs(data_));
    Json requests;
    // The peer may record the close after the capture has returned, so ask it up to 100 times, 20
    // ms apart, about 2 s in all.
    for (int i = 0; i < 100; ++i) {
        requests = peer_->requests();
        if (requests.size() == 1 && requests[0]["closed"] == true) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(requests[0]["closed"], true) << requests.dump();
}

TEST_F(PortalCapture, ASecondCaptureWhileOneIsRunningIsBusyAndTheFirstCompletes) {
    const auto file = scratch_ / "busy.png";
    test::write_png(file, test::sample_image());
    // The last argument holds the answer back, so the first capture is still running when the
    // second one starts.
    ASSERT_TRUE(peer_->set_answer("success", test::file_uri(file), 1500));

    // A future from std::async waits in its destructor, so even an early ASSERT return lets this
    // capture finish before the locals and the fixture it refers to are gone.
    auto first = std::async(std::launch::async, [&] { return capture_wayland_desktop(data_, kLimit); });
    // Once the peer has seen a request the first capture is under way; the wait gives up after 500
    // × 10 ms, or 5 s.
    for (int i = 0; i < 500 && peer_->requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(CAPTURE_IN_FLIGHT.load());

    auto second = capture_wayland_desktop(data_, kLimit);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "wayland_screenshot_busy");
    EXPECT_TRUE(CAPTURE_IN_FLIGHT.load()) << "the busy call leaves the flag to the running capture";

    auto completed = first.get();
    ASSERT_TRUE(completed.ok()) << completed.error();
    EXPECT_TRUE(test::same_pixels(completed.value(), test::sample_image()));
    EXPECT_FALSE(CAPTURE_IN_FLIGHT.load());
    // One request in total shows that the busy call was turned away before it reached the portal.
    EXPECT_EQ(peer_->requests().size(), 1U);
}

// The file is below HOME but not in Pictures, and not in a temporary directory. It must survive
// the refusal, and the saved grant is withdrawn as after other failures.
TEST_F(PortalCapture, AFileOutsideTheAllowedRootsIsRefusedAndLeftAlone) {
    const auto file = lasting_.path() / "elsewhere" / "shot.png";
    test::write_png(file, test::sample_image());
    ASSERT_TRUE(peer_->set_answer("success", test::file_uri(file)));
    ASSERT_TRUE(save_prefs(data_, {true}).ok());

    testing::internal::CaptureStderr();
    auto image = capture_wayland_desktop(data_, kLimit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillframe: rejected portal screenshot path (not under allowed roots): " + file.string() + "\n");
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), "wayland_screenshot_failed");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(load_prefs(data_));
}

TEST_F(PortalCapture, AFileInThePicturesFolderIsReadAndKept) {
    const auto file = lasting_.path() / "Pictures" / "Screenshots" / "shot.png";
    test::write_png(file, test::sample_image(3, 2));
    ASSERT_TRUE(peer_->set_answer("success", test::file_uri(file)));
    auto image = capture_wayland_desktop(data_, kLimit);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_TRUE(test::same_pixels(image.value(), test::sample_image(3, 2)));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PortalCapture, WithoutAPortalOnTheBusTheCaptureFails) {
    // Replaces the bus address with a socket path in the scratch directory that nothing has
    // created, so connecting fails.
    env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch_ / "no-bus").string());
    testing::internal::CaptureStderr();
    auto never_granted = capture_wayland_desktop(data_, kLimit);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(never_granted.ok());
    EXPECT_EQ(never_granted.error(), "wayland_screenshot_denied");
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(diagnostics.rfind("quillframe: portal screenshot error: ", 0), 0U) << diagnostics;
    EXPECT_FALSE(CAPTURE_IN_FLIGHT.load());
}

}  // namespace
}  // namespace quillframe
