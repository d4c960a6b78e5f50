/*
 * Checks how stored records are read back and how half-written files are cleared away. The reading
 * tests put FIFOs, folders and links where a record is expected, and want an error or a "missing"
 * answer without a hang. The clean-up tests fill directories with names that do and do not fit the
 * pattern of a temporary file, then compare what is left. Where a path depends on the user's home,
 * HOME is pointed to a scratch directory first.
 */
#include "storage/stored_file.h"

#include "desktop/autostart.h"
#include "desktop/gnome_print_backup.h"
#include "env_guard.h"
#include "lifecycle.h"
#include "platform/portal_prefs.h"
#include "scratch_dir.h"
#include "storage/app_paths.h"
#include "storage/atomic_file.h"
#include "storage/history_files.h"
#include "util/base64.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quillframe {
namespace {

using test::ScratchDir;

// Opening a FIFO for reading blocks until a writer comes, and none does here, so a careless reader
// would hang the test. A failed ASSERT leaves only this helper, not the test that called it.
void make_fifo(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

TEST(ReadStoredFile, ReadsRegularFilesAndRefusesEverythingElseWithoutBlocking) {
    ScratchDir dir;
    // Seven bytes long, so the limit of 6 used below is the largest that must refuse it.
    test::write_text_file(dir / "record.json", "{\"a\":1}");
    make_fifo(dir / "fifo");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "record.json", dir / "link");

    auto read = read_stored_file(dir / "record.json", 64);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(std::string(read.value().begin(), read.value().end()), "{\"a\":1}");
    // Links are followed unless the caller passes LinkPolicy::Refuse, so the same link is refused
    // in the table below.
    EXPECT_TRUE(read_stored_file(dir / "link", 64).ok());

    struct Case {
        std::string name;
        LinkPolicy links;
        std::size_t limit;
        std::string error;
    };
    const std::vector<Case> refused{
        {"fifo", LinkPolicy::Follow, 64, "Not a regular file: " + (dir / "fifo").string()},
        {"folder", LinkPolicy::Follow, 64, "Not a regular file: " + (dir / "folder").string()},
        {"link", LinkPolicy::Refuse, 64, "Not a regular file: " + (dir / "link").string()},
        {"record.json", LinkPolicy::Follow, 6, "The file is larger than 6 bytes: " + (dir / "record.json").string()},
        {"missing", LinkPolicy::Follow, 64, "No such file or directory"},
    };
    for (const Case& c : refused) {
        auto outcome = read_stored_file(dir / c.name, c.limit, c.links);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.error) << c.name;
    }
}

/// Each record the core reads back at start or on a command, with a FIFO in its place: the
/// reader answers at once as if the record were missing (a blocking open would never return).
TEST(ReadStoredFile, AFifoInPlaceOfAStoredRecordCountsAsMissing) {
    ScratchDir home;
    test::EnvGuard env({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    // Must come before any path is asked for, since the functions below derive theirs from the
    // environment.
    env.set("HOME", home.path().string());
    const std::filesystem::path data = home / "data";

    make_fifo(data / kWaylandPrefsFile);
    EXPECT_FALSE(load_prefs(data));

    make_fifo(gnome_print_backup_path(data));
    EXPECT_FALSE(read_gnome_print_backup(data).has_value());

    make_fifo(autostart_entry_path());
    EXPECT_FALSE(autostart_enabled());

    // Without a readable user-dirs.dirs, the pictures folder falls back to Pictures under the home
    // directory.
    make_fifo(home / ".config/user-dirs.dirs");
    EXPECT_EQ(history_dir(), home / "Pictures/Quillframe");
}

TEST(LeftoverTemporaries, OnlyTemporariesOfTheNamedFilesAreRemoved) {
    ScratchDir dir;
    // Without the leading dot and the last seven characters, ".screenshot-1-2.png.abcdef" gives
    // "screenshot-1-2.png". That is a history name, so the file counts as a leftover.
    const std::vector<std::string> ours{".screenshot-1700000000000.png.Ab3dE9", ".screenshot-1-2.png.abcdef"};
    const std::vector<std::string> others{
        ".screenshot-1.png.abcde",    // five letters: not mkostemp's ending
        ".screenshot-1.png.abc-ef",   // not letters or digits
        "screenshot-1.png.abcdef",    // no leading dot
        ".holiday.png.abcdef",        // another file's temporary
        ".screenshot-x.png.abcdef",   // not a history name
        "screenshot-1.png",           // a history image itself
        ".screenshot-1.png.abcdefg",  // seven letters
    };
    for (const auto& name : ours) test::write_text_file(dir / name, "partial");
    for (const auto& name : others) test::write_text_file(dir / name, "keep");
    // "folder" and "linkss" have six letters, so both names fit the pattern. They must stay
    // because they are a directory and a symbolic link, not regular files.
    std::filesystem::create_directory(dir / ".screenshot-2.png.folder");
    std::filesystem::create_symlink(dir / "screenshot-1.png", dir / ".screenshot-3.png.linkss");

    // Returns how many files were removed: the two in the first list.
    EXPECT_EQ(remove_leftover_temporaries(dir.path(), is_history_file_name), 2);

    // Directory entries come in no fixed order, so both lists are sorted before they are compared.
    auto left = test::entries_of(dir.path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = others;
    expected.push_back(".screenshot-2.png.folder");
    expected.push_back(".screenshot-3.png.linkss");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST(LeftoverTemporaries, AtStartTheHistoryFolderTheAppDataAndTheAutostartEntryAreCleared) {
    ScratchDir home;
    test::EnvGuard env({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    env.set("HOME", home.path().string());
    const std::filesystem::path history = home / "Pictures/Quillframe";
    // HOME has to be set already, as the optional is read without a check.
    const std::filesystem::path data = *quillframe_app_data_dir();
    const std::filesystem::path autostart = autostart_entry_path().parent_path();
    // One leftover for each kind of record the clean-up knows, spread over three directories. The
    // last name is built from the real entry's file name, so it follows if that changes.
    const std::vector<std::filesystem::path> leftovers{
        history / ".screenshot-1700000000000.png.x1Y2z3",
        data / ".wayland-capture.json.q8W7e6",
        data / ".gnome-print-backup.json.AAAAAA",
        data / ".trigger-capture.sh.zzzzzz",
        autostart / ("." + autostart_entry_path().filename().string() + ".r4T5y6"),
    };
    // These share the directories, and three of them also the six-letter ending, but belong to
    // names outside the clean-up's list. A temporary in the app's own data directory is not enough
    // reason to delete it.
    const std::vector<std::filesystem::path> kept{
        history / "screenshot-1700000000000.png",
        history / ".notes.txt.abcdef",
        data / ".settings.json.abcdef",
        autostart / ".other-app.desktop.abcdef",
    };
    for (const auto& file : leftovers) test::write_text_file(file, "partial");
    for (const auto& file : kept) test::write_text_file(file, "keep");

    // Takes no arguments and finds the directories by itself, so it works on the scratch home only
    // because HOME was changed above.
    remove_leftover_temporaries_of_ours();

    for (const auto& file : leftovers) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace quillframe
