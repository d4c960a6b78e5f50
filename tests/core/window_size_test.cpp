/*
 * Runs check_window_size over a table of wanted sizes and screen sizes, expecting either
 * acceptance or an exact message that names the wanted size and the largest allowed one.
 */
#include "shell/window_services.h"

#include <gtest/gtest.h>

#include <climits>

namespace quillframe {
namespace {

// One side too large is enough to refuse, and a side equal to the screen's passes. A size of 0 ×
// -5 is accepted, so callers cannot rely on this check to catch sizes that are not positive. The
// INT_MAX row shows that the message prints the request unchanged.
TEST(WindowSize, RefusesSidesNoScreenCanShow) {
    const struct {
        int width;
        int height;
        int screen_width;
        int screen_height;
        const char* error;  // null when the size is accepted
    } cases[] = {
        {1920, 1080, 1920, 1080, nullptr},
        {7680, 4320, 7680, 4320, nullptr},
        {0, -5, 1920, 1080, nullptr},
        {1921, 1080, 1920, 1080,
         "The window size 1921 × 1080 is larger than the screen can show (at most 1920 × 1080)"},
        {16000, 16000, 1920, 1080,
         "The window size 16000 × 16000 is larger than the screen can show (at most 1920 × 1080)"},
        {32767, 32767, 1920, 1080,
         "The window size 32767 × 32767 is larger than the screen can show (at most 1920 × 1080)"},
        {65536, 10, 1920, 1080, "The window size 65536 × 10 is larger than the screen can show (at most 1920 × 1080)"},
        {INT_MAX, INT_MAX, 1920, 1080,
         "The window size 2147483647 × 2147483647 is larger than the screen can show (at most 1920 × 1080)"},
        // A screen wider than X11 lets a window be still caps the window.
        {32767, 100, 40000, 40000,
         "The window size 32767 × 100 is larger than the screen can show (at most 32000 × 32000)"},
    };
    for (const auto& c : cases) {
        auto fits = check_window_size(c.width, c.height, c.screen_width, c.screen_height);
        if (c.error == nullptr) {
            // GoogleTest evaluates the streamed text only when the check fails, so error() is not
            // called on an accepted size.
            EXPECT_TRUE(fits.ok()) << c.width << "x" << c.height << ": " << fits.error();
        } else {
            ASSERT_FALSE(fits.ok()) << c.width << "x" << c.height;
            EXPECT_EQ(fits.error(), c.error);
        }
    }
}

}  // namespace
}  // namespace quillframe
