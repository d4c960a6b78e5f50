/*
 * Checks the two functions that turn capture failure texts into error codes. The result of
 * map_capture_error depends on the session, so each text is tried with and without
 * WAYLAND_DISPLAY; map_portal_error is given the text alone and also writes a line to stderr for
 * failures that are not refusals.
 */
#include "capture/capture_errors.h"
#include "platform/portal_request.h"

#include "env_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

// On Wayland the cases with a failed screenshot or either spelling of cancelled become the denied
// code, in any mix of upper and lower case. Finished codes pass through unchanged, as does the
// text with two spaces between the words.
TEST(MapCaptureError, OnlyRewritesFailedOrCancelledScreenshotsOnWayland) {
    const struct {
        const char* text;
        const char* on_x11;
        const char* on_wayland;
    } cases[] = {
        {"wayland_screenshot_busy", "wayland_screenshot_busy", "wayland_screenshot_busy"},
        {"wayland_screenshot_denied", "wayland_screenshot_denied", "wayland_screenshot_denied"},
        {"wayland_screenshot_failed", "wayland_screenshot_failed", "wayland_screenshot_failed"},
        {"Screenshot failed", "Screenshot failed", "wayland_screenshot_denied"},
        {"xdg portal: SCREENSHOT FAILED (code 2)", "xdg portal: SCREENSHOT FAILED (code 2)",
         "wayland_screenshot_denied"},
        {"Request Cancelled", "Request Cancelled", "wayland_screenshot_denied"},
        {"the user CANCELED it", "the user CANCELED it", "wayland_screenshot_denied"},
        {"Could not open the X display \":9\"", "Could not open the X display \":9\"",
         "Could not open the X display \":9\""},
        {"screenshot  failed", "screenshot  failed", "screenshot  failed"},
        {"", "", ""},
    };
    test::EnvGuard env{"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without a value for this variable the session counts as X11, provided XDG_SESSION_TYPE
        // does not say otherwise, which is why the guard covers both.
        env.set("WAYLAND_DISPLAY", std::nullopt);
        EXPECT_EQ(map_capture_error(c.text), c.on_x11);
        env.set("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_EQ(map_capture_error(c.text), c.on_wayland);
    }
}

// Letter case does not matter for the refusal words, as CANCEL, Denied and REJECTED show; "not
// allowed" is not among them and counts as a failure.
TEST(MapPortalError, RefusalsAreDeniedAndEverythingElseFailsWithADiagnostic) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"the screenshot request was cancelled", "wayland_screenshot_denied"},
        {"GDBus.Error:org.freedesktop.portal.Error.Cancelled: CANCEL", "wayland_screenshot_denied"},
        {"Access Denied by policy", "wayland_screenshot_denied"},
        {"Request REJECTED", "wayland_screenshot_denied"},
        {"no Permission to take screenshots", "wayland_screenshot_denied"},
        {"GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no portal", "wayland_screenshot_failed"},
        {"the screenshot request ended with response 2", "wayland_screenshot_failed"},
        {"not allowed", "wayland_screenshot_failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Capture has to start before the call and be ended by GetCapturedStderr in the same pass,
        // as googletest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(map_portal_error(c.text), c.code);
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        // Compared as a std::string, because == on two char pointers would compare addresses.
        if (std::string(c.code) == "wayland_screenshot_failed") {
            EXPECT_EQ(diagnostics, std::string("quillframe: portal screenshot error: ") + c.text + "\n");
        } else {
            EXPECT_EQ(diagnostics, "");
        }
    }
}

}  // namespace
}  // namespace quillframe
