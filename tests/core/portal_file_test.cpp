/*
 * Checks how a screenshot named by a file URI is let in, read and cleaned up. A path must resolve
 * to a place under one of the allowed roots before it is opened, and a file under a temporary root
 * is deleted after the attempt to read it. The tests work on real files, links and a pipe in a
 * scratch directory, then check how portal_roots() builds both root lists from the environment.
 */
#include "platform/portal_file.h"

#include "capture_test_files.h"
#include "env_guard.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

namespace quillframe {
namespace {

namespace fs = std::filesystem;

// Compares whole paths without resolving them, so a folder inside a listed root does not count as
// listed.
bool has_root(const std::vector<fs::path>& roots, const fs::path& root) {
    return std::find(roots.begin(), roots.end(), root) != roots.end();
}

TEST(PathIsUnderRoot, ComparesResolvedPathsComponentByComponent) {
    test::ScratchDir scratch;
    const fs::path root = scratch / "root";
    const fs::path outside = scratch / "outside";
    fs::create_directories(root / "Screenshots");
    // The name starts with "root", so a plain text prefix comparison would wrongly take it for a
    // folder inside the root.
    fs::create_directories(scratch / "rootless");
    fs::create_directories(outside);
    test::write_text_file(root / "Screenshots" / "a.png", "x");
    test::write_text_file(outside / "secret.png", "x");
    test::write_text_file(scratch / "rootless" / "b.png", "x");
    // The two links point in opposite directions: the first sits inside the root but leads out,
    // the second sits outside but leads in. The answer has to follow the target, not the place of
    // the link.
    fs::create_symlink(outside / "secret.png", root / "link-out.png");
    fs::create_symlink(root / "Screenshots", scratch / "link-in");

    // For example, root/../outside/secret.png begins with the root as text but resolves to
    // outside/secret.png, so it is not under it. A path or root that does not exist gives false.
    const struct {
        const char* name;
        fs::path path;
        fs::path root;
        bool under;
    } cases[] = {
        {"a file inside", root / "Screenshots" / "a.png", root, true},
        {"the root itself", root, root, true},
        {"a root given with a trailing separator", root / "Screenshots" / "a.png", fs::path(root.string() + "/"), true},
        {"a file beside the root", outside / "secret.png", root, false},
        {"a sibling whose name starts like the root", scratch / "rootless" / "b.png", root, false},
        {"'..' climbing out of the root", root / ".." / "outside" / "secret.png", root, false},
        {"'..' staying inside the root", root / "Screenshots" / ".." / "Screenshots" / "a.png", root, true},
        {"a link inside the root that leads out", root / "link-out.png", root, false},
        {"a link outside the root that leads in", scratch / "link-in" / "a.png", root, true},
        {"a path that does not exist", root / "Screenshots" / "missing.png", root, false},
        {"a root that does not exist", root / "Screenshots" / "a.png", scratch / "nowhere", false},
        {"a relative path", fs::path("relative.png"), root, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path_is_under_root(c.path, c.root), c.under);
    }
}

// Gives each test a scratch directory with one lasting and one temporary root.
class PortalFile : public testing::Test {
protected:
    Result<RgbaImage> load(const fs::path& path) { return load_rgba_from_file_uri(test::file_uri(path), roots_); }

    // Declared first because the two folders, and then the roots, are built from it in this order.
    test::ScratchDir scratch_;
    fs::path allowed_ = scratch_ / "allowed";
    fs::path temporary_ = scratch_ / "temporary";
    // The temporary folder is in both lists: the first one permits reading, the second one asks
    // for deletion afterwards.
    PortalRoots roots_{{allowed_, temporary_}, {temporary_}};
};

TEST_F(PortalFile, ReadsAllowedFilesKeepsLastingOnesAndDeletesTemporaryOnes) {
    test::write_png(allowed_ / "kept.png", test::sample_image());
    // The 2 by 9 size differs from the default sample, so mixing up the two files would show.
    test::write_png(temporary_ / "deleted.png", test::sample_image(2, 9));

    auto kept = load(allowed_ / "kept.png");
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_TRUE(test::same_pixels(kept.value(), test::sample_image()));
    EXPECT_TRUE(fs::exists(allowed_ / "kept.png"));

    auto deleted = load(temporary_ / "deleted.png");
    ASSERT_TRUE(deleted.ok()) << deleted.error();
    EXPECT_TRUE(test::same_pixels(deleted.value(), test::sample_image(2, 9)));
    // The pixels compared above are already in memory, so deleting the file does not affect the
    // returned image.
    EXPECT_FALSE(fs::exists(temporary_ / "deleted.png"));
}

TEST_F(PortalFile, AcceptsPercentEncodedPathsAndTheLocalhostHost) {
    test::write_png(allowed_ / "a b%c.png", test::sample_image());
    const std::string uri = test::file_uri(allowed_ / "a b%c.png");
    // Makes sure the URI really is encoded, with the space as %20 and the percent sign as %25.
    // Without that the test would not exercise decoding at all.
    ASSERT_NE(uri.find("a%20b%25c.png"), std::string::npos) << uri;
    auto encoded = load_rgba_from_file_uri(uri, roots_);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    auto with_host = load_rgba_from_file_uri("file://localhost" + uri.substr(7), roots_);
    ASSERT_TRUE(with_host.ok()) << with_host.error();
    EXPECT_TRUE(test::same_pixels(with_host.value(), test::sample_image()));
}

TEST_F(PortalFile, RefusesEverythingElseWithFailedAndADiagnostic) {
    test::write_png(scratch_ / "outside.png", test::sample_image());
    test::write_text_file(temporary_ / "garbage.png", "not an image");
    // The folder has to exist before the link and the pipe can be created in it.
    fs::create_directories(allowed_);
    fs::create_symlink(scratch_ / "outside.png", allowed_ / "escape.png");
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so it has to be refused by its file type instead of being read.
    ASSERT_EQ(::mkfifo((allowed_ / "pipe.png").c_str(), 0600), 0);

    // The caller gets the same error each time; only the line on standard error tells the reasons
    // apart. A missing file is reported as outside the roots because its path cannot be resolved,
    // and a URI that names no local file is refused without a line.
    const struct {
        const char* name;
        std::string uri;
        std::string diagnostic;  // prefix of the line on standard error; "" for none
    } cases[] = {
        {"outside every root", test::file_uri(scratch_ / "outside.png"),
         "quillframe: rejected portal screenshot path (not under allowed roots): " +
             (scratch_ / "outside.png").string()},
        {"a link leading out of a root", test::file_uri(allowed_ / "escape.png"),
         "quillframe: rejected portal screenshot path (not under allowed roots): "},
        {"climbing out with '..'", "file://" + allowed_.string() + "/../outside.png",
         "quillframe: rejected portal screenshot path (not under allowed roots): "},
        {"a missing file", test::file_uri(allowed_ / "missing.png"),
         "quillframe: rejected portal screenshot path (not under allowed roots): "},
        {"not an image", test::file_uri(temporary_ / "garbage.png"),
         "quillframe: failed to open portal screenshot " + (temporary_ / "garbage.png").string() + ": "},
        {"a named pipe", test::file_uri(allowed_ / "pipe.png"),
         "quillframe: failed to open portal screenshot " + (allowed_ / "pipe.png").string() + ": not a regular file"},
        {"another host", "file://example.org" + (allowed_ / "kept.png").string(), ""},
        {"not a file URI", "https://example.org/shot.png", ""},
        {"not a URI", (allowed_ / "kept.png").string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        auto image = load_rgba_from_file_uri(c.uri, roots_);
        // Ends the capture as well, so it comes before the assertions; one that returned early
        // would otherwise leave standard error redirected.
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error(), "wayland_screenshot_failed");
        if (c.diagnostic.empty()) {
            EXPECT_EQ(diagnostics, "");
        } else {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The rest of the line may hold a decoder message or a path.
            EXPECT_EQ(diagnostics.rfind(c.diagnostic, 0), 0U) << diagnostics;
        }
    }
    // Three of the cases lead to this file: its own URI, the link and the '..' path.
    EXPECT_TRUE(fs::exists(scratch_ / "outside.png")) << "a refused file is never deleted";
    EXPECT_FALSE(fs::exists(temporary_ / "garbage.png")) << "an undecodable temporary capture is cleaned up";
}

TEST(PortalRoots, FollowTheEnvironmentAndSkipWhatIsUnsetOrRelative) {
    test::ScratchDir scratch;
    test::EnvGuard env{"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME", "PATH", "ANSWER"};
    const fs::path home = scratch / "home";
    fs::create_directories(scratch / "bin");
    // The only folder on PATH is still empty, so an xdg-user-dir installed on the machine cannot
    // be found.
    env.set("PATH", (scratch / "bin").string());
    env.set("HOME", home.string());
    env.set("XDG_RUNTIME_DIR", (scratch / "run").string());
    // A relative path is skipped, so the list below has the cache folder under the home directory
    // and no entry for this value.
    env.set("XDG_CACHE_HOME", "relative/cache");
    env.set("XDG_DATA_HOME", (scratch / "data").string());

    // No xdg-user-dir on PATH: the pictures folder comes only from the fixed names.
    PortalRoots roots = portal_roots();
    // Vector equality checks the order too. None of the folders under home exist yet, so roots are
    // listed without a check that they are there. The data folder appears twice, once as the fixed
    // place under home and once from XDG_DATA_HOME.
    const std::vector<fs::path> expected_allowed{
        g_get_tmp_dir(),       scratch / "run", home / "Pictures",         home / "Obrazy",
        home / "Images",       home / "Bilder", home / "Imágenes",         home / "Imagens",
        home / "Afbeeldingen", home / ".cache", home / ".local" / "share", scratch / "data",
    };
    EXPECT_EQ(roots.allowed, expected_allowed);
    EXPECT_EQ(roots.temporary, (std::vector<fs::path>{g_get_tmp_dir(), scratch / "run"}));

    // xdg-user-dir's answer joins the roots, except when it is just $HOME.
    fs::create_directories(home);
    // The output has blanks around the path and a newline at the end, which must be trimmed for
    // the root to match.
    test::write_text_file(scratch / "bin" / "xdg-user-dir", "#!/bin/sh\necho \"  $ANSWER \"\n");
    // Without execute permission the script could not be run and its answer would never reach the
    // roots.
    fs::permissions(scratch / "bin" / "xdg-user-dir", fs::perms::owner_all);
    env.set("ANSWER", (scratch / "Bilder-Ordner").string());
    EXPECT_TRUE(has_root(portal_roots().allowed, scratch / "Bilder-Ordner"));
    env.set("ANSWER", home.string());
    // Taking the home directory as a root would allow every file below it, not just pictures.
    EXPECT_FALSE(has_root(portal_roots().allowed, home));
    env.set("ANSWER", "");
    // A blank answer adds nothing: the list is the same as with no script at all.
    EXPECT_EQ(portal_roots().allowed, expected_allowed);
}

}  // namespace
}  // namespace quillframe
