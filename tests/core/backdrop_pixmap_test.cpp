// The overlay's picture as an X window's background, on a private Xvfb through GTK's own display.
#include "shell/backdrop_pixmap.h"

#include "gtk_display.h"

#include <gdk/gdkx.h>

#include <memory>

namespace quillframe {
namespace {

// Both sizes are bounded by the gradient's byte arithmetic: the largest values are 63 * 4 = 252
// for red and 47 * 5 = 235 for green. A width above 64 or a height above 52 would wrap around and
// repeat colours.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

/// A dimmed picture whose every pixel differs from its neighbours: red from x, green from y.
std::shared_ptr<const BackdropImage> gradient_backdrop() {
    RgbaImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(rgba_byte_size(kWidth, kHeight));
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* pixel = image.row(y) + std::size_t{x} * 4;
            // Steps of 4 and 5 are wide enough to survive the dimming, which scales a channel by
            // about 140 / 255: a step of 4 still leaves about 2.2, so neighbours stay different.
            pixel[0] = static_cast<std::uint8_t>(x * 4);
            pixel[1] = static_cast<std::uint8_t>(y * 5);
            pixel[2] = 200;
            pixel[3] = 255;
        }
    }
    return make_dimmed_backdrop(std::move(image));
}

/// A bare top-level GDK window at (10, 20): nothing but the X server ever paints it here, since the
/// tests never run GTK's main loop.
GdkWindow* bare_window(GdkVisual* visual = nullptr) {
    GdkWindowAttr attributes{};
    attributes.x = 10;
    attributes.y = 20;
    attributes.width = kWidth;
    attributes.height = kHeight;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.visual = visual;
    // GDK reads the position and the visual only if their flags are set. Without a visual the flag
    // stays off and GDK chooses one itself.
    const int mask = GDK_WA_X | GDK_WA_Y | (visual != nullptr ? GDK_WA_VISUAL : 0);
    return gdk_window_new(nullptr, &attributes, mask);
}

Display* x_display() {
    // Needs an open default display, so tests call gtk_on_private_display first.
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

/// Whether `pixmap` still exists on the server.
bool pixmap_exists(unsigned long pixmap) {
    GdkDisplay* display = gdk_display_get_default();
    // Asking for a freed pixmap raises an X error, which would end the process by default. The
    // trap catches it, and popping the trap returns the error code, or 0 if there was none.
    gdk_x11_display_error_trap_push(display);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const int found = XGetGeometry(x_display(), pixmap, &root, &x, &y, &width, &height, &border, &depth);
    return gdk_x11_display_error_trap_pop(display) == 0 && found != 0;
}

TEST(BackdropPixmap, TheServerPaintsThePictureWhenTheWindowIsMappedWithNoClientDrawing) {
    ASSERT_TRUE(test::gtk_on_private_display()) << "Xvfb or GTK could not start";
    const auto backdrop = gradient_backdrop();
    GdkWindow* window = bare_window();

    // Comes before the window is shown, because the server paints the background at the moment of
    // mapping and the test draws nothing afterwards.
    const auto pixmap = show_backdrop_as_background(window, *backdrop);
    ASSERT_TRUE(pixmap.ok()) << pixmap.error();
    gdk_window_show(window);
    // Waits until the server has handled the requests, so the screen is not read before the window
    // is mapped.
    gdk_display_sync(gdk_display_get_default());

    // Reads from the root window at the window's own position, so the test sees what is on the
    // screen and not what the client believes it has set.
    XImage* screen =
        XGetImage(x_display(), DefaultRootWindow(x_display()), 10, 20, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    // The four corners reveal a shifted or cropped picture, and the two inner points reveal wrong
    // rows or strides.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {17, 29}, {40, 3}}) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        // The mask keeps the three colour bytes and drops whatever the unused top byte holds.
        EXPECT_EQ(XGetPixel(screen, x, y) & 0xffffffU, backdrop->pixel(x, y));
    }
    XDestroyImage(screen);
    EXPECT_NE(backdrop_background(window), nullptr);
    gdk_window_destroy(window);
}

TEST(BackdropPixmap, ThePixmapIsFreedWithTheWindow) {
    ASSERT_TRUE(test::gtk_on_private_display()) << "Xvfb or GTK could not start";
    const auto backdrop = gradient_backdrop();
    GdkWindow* window = bare_window();

    const auto pixmap = show_backdrop_as_background(window, *backdrop);
    ASSERT_TRUE(pixmap.ok()) << pixmap.error();
    // Sends the buffered requests and waits for them, so that the next check asks about a pixmap
    // the server has already created.
    gdk_display_sync(gdk_display_get_default());
    ASSERT_TRUE(pixmap_exists(pixmap.value()));

    // The test does not free the pixmap itself; destroying the window has to be enough. The id is
    // kept as a plain number and is looked up again after the sync.
    gdk_window_destroy(window);
    gdk_display_sync(gdk_display_get_default());

    EXPECT_FALSE(pixmap_exists(pixmap.value()));
}

TEST(BackdropPixmap, RefusesWhatItCannotShowAndLeavesTheWindowWithoutIt) {
    ASSERT_TRUE(test::gtk_on_private_display()) << "Xvfb or GTK could not start";
    const auto backdrop = gradient_backdrop();
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gdk_screen_get_default());
    ASSERT_NE(rgba, nullptr) << "Xvfb offers no 32-bit visual";
    const BackdropImage empty;
    const struct {
        const char* what;
        GdkVisual* visual;
        // A reference, so backdrop and empty have to outlive the table.
        const BackdropImage& picture;
    } cases[] = {
        // Its top byte would be the pixel's alpha: the unused byte of the picture made it clear.
        {"a window of 32-bit pixels", rgba, *backdrop},
        {"an empty picture", nullptr, empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GdkWindow* window = bare_window(c.visual);

        EXPECT_FALSE(show_backdrop_as_background(window, c.picture).ok());
        // After a refusal the window must not be left with a background that was set halfway.
        EXPECT_EQ(backdrop_background(window), nullptr);
        gdk_window_destroy(window);
    }
}

}  // namespace
}  // namespace quillframe
