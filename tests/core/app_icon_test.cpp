/*
 * Checks the icon code from loading to disk: the embedded pictures come out of load_app_icons,
 * choose_tray_icon picks one by width, tray_icon_dir names a folder, and the chosen picture is
 * written there as a PNG. write_tray_icon_file returns an error to its caller, while
 * publish_tray_icon_file turns the same failure into an empty string. The file tests share a
 * fixture that gives each test its own temporary folder, removed afterwards. Pixbufs are passed to
 * the tested functions as raw pointers, so the owning vectors have to stay alive in the test.
 */
#include "shell/app_icon.h"

#include "env_guard.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillframe {
namespace {

/// The alpha value of one pixel of an RGBA image.
int alpha_at(GdkPixbuf* icon, int x, int y) {
    const guchar* pixels = gdk_pixbuf_read_pixels(icon);
    // Rows may be padded, so the row offset comes from the rowstride and not from width times
    // channels. The + 3 is the alpha byte only in an image with four channels, so callers check
    // for alpha first.
    return pixels[y * gdk_pixbuf_get_rowstride(icon) + x * gdk_pixbuf_get_n_channels(icon) + 3];
}

TEST(AppIcon, IsEmbeddedInEverySizeAsAnOpaqueTileWithTransparentCorners) {
    auto icons = load_app_icons();
    ASSERT_TRUE(icons.ok()) << icons.error();
    // Stops the test on a mismatch, because the loop indexes the icons and the sizes with the same
    // i.
    ASSERT_EQ(icons.value().size(), kAppIconSizes.size());
    for (std::size_t i = 0; i < kAppIconSizes.size(); ++i) {
        GdkPixbuf* icon = icons.value()[i].get();
        const int size = kAppIconSizes[i];
        EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
        EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
        // Has to be fatal: without an alpha channel, alpha_at would read a byte of the next pixel.
        ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon)) << size;
        EXPECT_EQ(alpha_at(icon, 0, 0), 0) << size;                  // rounded corner
        EXPECT_EQ(alpha_at(icon, size / 2, size / 2), 255) << size;  // the mark itself
    }
}

// gdk_pixbuf_new leaves the pixels uninitialised, which is fine here since the tests look only at
// the width.
GObjectPtr<GdkPixbuf> blank_icon(int size) {
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
}

TEST(TrayIconChoice, TakesTheLargestUpTo128PixelsElseTheSmallestAndFailsOnNone) {
    // Holds the references behind the raw pointers in the cases. It may reallocate as it grows,
    // but that moves just the smart pointers; the pixbufs stay where they are.
    std::vector<GObjectPtr<GdkPixbuf>> owned;
    auto sized = [&owned](std::initializer_list<int> sizes) {
        std::vector<GdkPixbuf*> list;
        for (int size : sizes) {
            owned.push_back(blank_icon(size));
            list.push_back(owned.back().get());
        }
        return list;
    };
    struct Case {
        std::vector<GdkPixbuf*> icons;
        int expected;
    };
    // In the second case 256 is over the limit, so 48 wins over 16. In the third nothing fits
    // within 128, so the smaller of 512 and 256 is taken. The order of the list must not matter.
    const std::vector<Case> cases{
        {sized({16, 22, 24, 32, 48, 64, 128, 256}), 128},
        {sized({256, 16, 48}), 48},
        {sized({512, 256}), 256},
        {sized({32}), 32},
    };
    for (const auto& [icons, expected] : cases) {
        auto chosen = choose_tray_icon(icons);
        ASSERT_TRUE(chosen.ok());
        EXPECT_EQ(gdk_pixbuf_get_width(chosen.value()), expected);
    }
    // A list with nothing but a null entry has to fail just like an empty one, with the same
    // message.
    for (const auto& empty : {std::vector<GdkPixbuf*>{}, std::vector<GdkPixbuf*>{nullptr}}) {
        auto chosen = choose_tray_icon(empty);
        ASSERT_FALSE(chosen.ok());
        EXPECT_EQ(chosen.error(), "missing default window icon");
    }
}

TEST(TrayIconDir, IsPrivateToTheUsersRuntimeDirectoryElseTheCache) {
    test::EnvGuard env({"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"});
    env.set("XDG_CACHE_HOME", "/home/someone/.cache");
    env.set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(tray_icon_dir(), std::filesystem::path("/run/user/1000/quillframe-icons"));
    // GLib reads XDG_CACHE_HOME once per process, so the fallback is compared with what it resolved.
    const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / "org.quillframe.Quillframe";
    // Unset, empty and relative values are all unusable as a runtime directory and lead to the
    // cache folder.
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/run")}) {
        env.set("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(tray_icon_dir(), cache / "icons") << runtime.value_or("(unset)");
    }
}

class TrayIconFile : public ::testing::Test {
protected:
    void SetUp() override {
        // GLib replaces the XXXXXX with a unique suffix and creates the folder; the returned
        // string belongs to the caller, hence the g_free after the copy.
        gchar* made = g_dir_make_tmp("qf-tray-icon-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root_ = made;
        g_free(made);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};

TEST_F(TrayIconFile, IsAPngOnlyTheUserCanReadInADirectoryOnlyTheUserCanEnter) {
    auto icons = load_app_icons();
    ASSERT_TRUE(icons.ok()) << icons.error();
    GdkPixbuf* icon = icons.value().back().get();
    // Neither level exists yet, so the write has to create the parent "run" as well.
    const std::filesystem::path dir = root_ / "run" / "quillframe-icons";

    ASSERT_TRUE(write_tray_icon_file(icon, dir).ok());
    ASSERT_TRUE(write_tray_icon_file(icon, dir).ok());  // a later start replaces it

    struct stat info {};
    ASSERT_EQ(g_stat(dir.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    const std::filesystem::path file = dir / "quillframe.png";
    ASSERT_EQ(g_stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // Decoding the file again shows that it is a complete image, not just a file with the right
    // name and mode.
    GObjectPtr<GdkPixbuf> read(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(gdk_pixbuf_get_width(read.get()), gdk_pixbuf_get_width(icon));
}

TEST_F(TrayIconFile, ReportsADirectoryThatCannotBeCreated) {
    auto icons = load_app_icons();
    ASSERT_TRUE(icons.ok());
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the next call.
    std::ofstream(root_ / "occupied") << "a file, not a directory";
    auto written = write_tray_icon_file(icons.value().front().get(), root_ / "occupied" / "icons");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("Could not create the tray icon directory"), std::string::npos) << written.error();
}

/// A tray icon file that cannot be written is no reason to stop: the tray is published without a
/// theme path (hosts then draw the pixels it also carries). A read-only folder, where this user
/// cannot write, and a file in the way of the folder, which stops root as well.
TEST_F(TrayIconFile, AFolderThatCannotBeWrittenGivesNoThemePathInsteadOfAFailure) {
    auto icons = load_app_icons();
    ASSERT_TRUE(icons.ok());
    GdkPixbuf* icon = icons.value().front().get();
    // On success the result is the folder, not the path of the PNG in it.
    EXPECT_EQ(publish_tray_icon_file(icon, root_ / "icons"), (root_ / "icons").string());

    std::ofstream(root_ / "occupied") << "a file, not a directory";
    EXPECT_EQ(publish_tray_icon_file(icon, root_ / "occupied" / "icons"), "");

    // Root is not held back by permission bits, so the write would succeed and the expectation
    // fail.
    if (::geteuid() != 0) {
        std::filesystem::create_directory(root_ / "read-only");
        std::filesystem::permissions(root_ / "read-only",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(publish_tray_icon_file(icon, root_ / "read-only"), "");
        // Deleting entries needs write permission on their folder, so it is given back before
        // TearDown clears the tree.
        std::filesystem::permissions(root_ / "read-only", std::filesystem::perms::owner_all);
    }
}

}  // namespace
}  // namespace quillframe
