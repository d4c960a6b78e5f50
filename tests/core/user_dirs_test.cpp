/*
 * Checks how parse_user_dir finds one entry in the text of a user-dirs.dirs file, and how
 * pictures_dir chooses that file from the environment. The first test passes text and a fixed home
 * directly; the second writes real files and changes XDG_CONFIG_HOME between calls.
 */
#include "storage/user_dirs.h"

#include "env_guard.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(ParseUserDir, ReadsTheFormatXdgUserDirsWrites) {
    const std::filesystem::path home = "/home/ana";
    // The last usable entry wins: First followed by Second gives Second, while an unusable later
    // line leaves Good in place. $HOME counts only as a whole name, so $HOMEWORK is refused, and a
    // value must be quoted and absolute once $HOME is replaced.
    const struct {
        const char* text;
        const char* expected;  // nullptr: no usable entry
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ana/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/ana/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n", "/home/ana/Imágenes"},
        {"XDG_PICTURES_DIR=\"$HOME/Мои рисунки\"\n", "/home/ana/Мои рисунки"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ana"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ana"},
        {"  XDG_PICTURES_DIR = \"$HOME/Spaced\"  # trailing comment\n", "/home/ana/Spaced"},
        {"XDG_PICTURES_DIR=\"$HOME/With \\\"quote\\\" and \\\\slash\"\n", "/home/ana/With \"quote\" and \\slash"},
        {"XDG_PICTURES_DIR=\"$HOME/Crlf\"\r\n", "/home/ana/Crlf"},
        {"# XDG_PICTURES_DIR=\"$HOME/Commented\"\nXDG_PICTURES_DIR=\"$HOME/Real\"\n", "/home/ana/Real"},
        {"XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"\n", "/home/ana/Second"},
        {"XDG_PICTURES_DIR=\"$HOME/Good\"\nXDG_PICTURES_DIR=relative\n", "/home/ana/Good"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\nXDG_VIDEOS_DIR=\"$HOME/V\"",
         "/home/ana/Pics"},
        {"XDG_PICTURES_DIR=$HOME/Unquoted\n", nullptr},
        {"XDG_PICTURES_DIR=\"Relative/Path\"\n", nullptr},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", nullptr},
        {"XDG_PICTURES_DIR=\"$HOME/Unclosed\n", nullptr},
        {"XDG_PICTURES_DIR=\"$HOME/a\" junk\n", nullptr},
        {"XDG_PICTURES_DIRS=\"$HOME/Other\"\n", nullptr},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_user_dir(c.text, "XDG_PICTURES_DIR", home);
        if (c.expected == nullptr) {
            EXPECT_FALSE(parsed.has_value());
        } else {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(*parsed, std::filesystem::path(c.expected));
        }
    }
}

TEST(PicturesDir, UsesXdgConfigHomeWhenAbsoluteAndFallsBackToPictures) {
    test::ScratchDir scratch;
    test::EnvGuard env({"HOME", "XDG_CONFIG_HOME"});
    env.set("HOME", (scratch / "home").string());
    test::write_text_file(scratch / "home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/FromDotConfig\"\n");
    test::write_text_file(scratch / "xdg/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/FromXdgConfigHome\"\n");

    EXPECT_EQ(pictures_dir(), scratch / "home/FromDotConfig");
    env.set("XDG_CONFIG_HOME", (scratch / "xdg").string());
    // The file now comes from the xdg directory, but $HOME inside it still expands to HOME, so the
    // result stays under home.
    EXPECT_EQ(pictures_dir(), scratch / "home/FromXdgConfigHome");
    env.set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored, as the base-dir rules say
    EXPECT_EQ(pictures_dir(), scratch / "home/FromDotConfig");
    // There is no such directory, so no file is found. The result is the plain Pictures folder and
    // not FromDotConfig: an absolute XDG_CONFIG_HOME replaces ~/.config, and that file is not
    // tried as a second choice.
    env.set("XDG_CONFIG_HOME", (scratch / "empty").string());
    EXPECT_EQ(pictures_dir(), scratch / "home/Pictures");
}

}  // namespace
}  // namespace quillframe
