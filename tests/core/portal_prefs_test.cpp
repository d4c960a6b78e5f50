/*
 * Checks how the portal grant is kept as a small JSON file in a directory and read back as a
 * boolean. A save writes the file and updates a cached value for that directory, and later loads
 * answer from the cache. What cannot be read as a true boolean counts as not granted, and a failed
 * save changes neither the answer nor the cache. The tests use scratch directories so that one
 * test's cached value does not answer for another.
 */
#include "platform/portal_prefs.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

namespace fs = std::filesystem;

// Returns the bytes unchanged, so the comparisons below also pin the indentation and the lack of a
// final newline.
std::string read_text(const fs::path& path) {
    auto bytes = test::read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(WaylandCapturePrefs, AMissingOrMalformedFileMeansNotGranted) {
    test::ScratchDir scratch;
    const struct {
        const char* name;
        const char* text;  // nullptr: no file at all
        bool granted;
    } cases[] = {
        {"no file", nullptr, false},
        {"granted", "{\n  \"portalGranted\": true\n}", true},
        {"refused", "{\"portalGranted\":false}", false},
        {"compact and with other members", "{\"other\":1,\"portalGranted\":true}", true},
        {"not JSON", "portalGranted=true", false},
        {"truncated", "{\"portalGranted\": tr", false},
        {"a string instead of a boolean", "{\"portalGranted\": \"true\"}", false},
        {"the member missing", "{}", false},
        {"an array", "[true]", false},
        {"empty", "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a directory of its own; in a shared one, a cached value from an earlier
        // case could answer instead of the file.
        const fs::path dir = scratch / ("case" + std::to_string(n++));
        fs::create_directories(dir);
        if (c.text != nullptr) test::write_text_file(dir / kWaylandPrefsFile, c.text);
        EXPECT_EQ(load_prefs(dir), c.granted);
    }
}

TEST(WaylandCapturePrefs, SavingWritesTwoSpacePrettyJsonAndCreatesTheDirectory) {
    test::ScratchDir scratch;
    const fs::path dir = scratch / "deep" / "app";
    ASSERT_TRUE(save_prefs(dir, {true}).ok());
    EXPECT_EQ(read_text(dir / kWaylandPrefsFile), "{\n  \"portalGranted\": true\n}");
    EXPECT_TRUE(load_prefs(dir));
    mark_portal_denied(dir);
    EXPECT_EQ(read_text(dir / kWaylandPrefsFile), "{\n  \"portalGranted\": false\n}");
    EXPECT_FALSE(load_prefs(dir));
    EXPECT_EQ(test::entries_of(dir), std::vector<std::string>{kWaylandPrefsFile}) << "no temporary file is left";
}

TEST(WaylandCapturePrefs, TheCacheAnswersWithoutRereadingTheFile) {
    test::ScratchDir scratch;
    ASSERT_TRUE(save_prefs(scratch.path(), {true}).ok());
    // Changes the file without going through save_prefs, so file and cache now disagree: false on
    // disk, true in memory.
    test::write_text_file(scratch / kWaylandPrefsFile, "{\"portalGranted\": false}");
    EXPECT_TRUE(load_prefs(scratch.path())) << "the value written last is cached";
}

TEST(WaylandCapturePrefs, AFailedSaveReportsFailedAndLeavesTheCachedValue) {
    test::ScratchDir scratch;
    const fs::path dir = scratch / "app";
    ASSERT_TRUE(save_prefs(dir, {true}).ok());

    // The file's place is taken by a directory: it cannot be replaced, even by root.
    fs::remove(dir / kWaylandPrefsFile);
    // The inner folder keeps the obstacle non-empty, so a rename cannot replace it.
    fs::create_directories(dir / kWaylandPrefsFile / "in-the-way");
    auto saved = save_prefs(dir, {false});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "wayland_screenshot_failed");
    EXPECT_TRUE(load_prefs(dir));
    mark_portal_denied(dir);  // ignores the failure
    EXPECT_TRUE(load_prefs(dir));

    // The directory itself cannot be created under a regular file.
    test::write_text_file(scratch / "file", "x");
    EXPECT_EQ(save_prefs(scratch / "file" / "app", {true}).error(), "wayland_screenshot_failed");
    // Nothing was saved or cached for this path and no file can exist there, so the answer is the
    // default, false.
    EXPECT_FALSE(load_prefs(scratch / "file" / "app"));
}

}  // namespace
}  // namespace quillframe
