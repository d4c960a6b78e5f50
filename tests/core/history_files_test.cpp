/*
 * Runs the saving, loading, deleting and listing of history images against real files under a
 * scratch home folder, both by direct calls and through the command table. A save takes base64
 * text and returns the path it wrote, and that path is what loading and deleting are given later.
 * The history folder is worked out from HOME and user-dirs.dirs, so a test moves it by changing
 * either one. Refusal tests look at the disk as well as the error, because a call that reports
 * failure must also leave the files as they were.
 */
#include "storage/history_files.h"

#include "capture_test_files.h"
#include "commands/export.h"
#include "env_guard.h"
#include "inline_commands.h"
#include "scratch_dir.h"
#include "shell/command_table.h"
#include "shell/served_captures.h"
#include "util/base64.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace quillframe {
namespace {

using test::ScratchDir;

// The eight signature bytes of a PNG followed by three arbitrary ones. That is enough for saving,
// which accepts it, but it holds no image header, so the listing test encodes real images instead.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};

/// A user whose Pictures folder is "Bilder" (a localised name from user-dirs.dirs).
class HistoryFilesTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is guarded along with HOME because user-dirs.dirs is written to .config in
    // the scratch home, and a configuration folder set elsewhere would hide it.
    HistoryFilesTest() : env_({"HOME", "XDG_CONFIG_HOME"}) {
        env_.set("HOME", home_.path().string());
        test::write_text_file(home_ / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    }

    // Spelled out from literals instead of asking history_dir(), so a wrongly resolved folder
    // shows up as a mismatch. It only builds the path; tests rely on the folder being absent until
    // something creates it.
    std::filesystem::path expected_dir() const { return home_ / "Bilder/Quillframe"; }

    // Declared before env_, so it is built first and destroyed last: the guard is gone before the
    // folder HOME points to.
    ScratchDir home_;
    test::EnvGuard env_;
};

// The time stamp passed in becomes the file name, here 1700000000123 giving
// screenshot-1700000000123.png. Loading hands back base64 text, not raw bytes, hence the
// comparison with the encoded form.
TEST_F(HistoryFilesTest, SavesIntoTheLocalisedPicturesFolderAndLoadsTheSameBytes) {
    auto saved = save_history_screenshot(base64_encode(kPng), 1700000000123);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value(), (expected_dir() / "screenshot-1700000000123.png").string());
    EXPECT_EQ(test::read_bytes(saved.value()), kPng);

    auto loaded = load_history_screenshot(saved.value());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), base64_encode(kPng));
}

TEST_F(HistoryFilesTest, TwoSavesInTheSameMillisecondKeepBothFiles) {
    auto first = save_history_screenshot(base64_encode(kPng), 42);
    // The last byte differs (7 instead of 3), so a second save that overwrote the first would be
    // caught by the byte comparisons below. The clash on stamp 42 is settled by adding "-1" to the
    // later name.
    std::vector<std::uint8_t> other = kPng;
    other.back() = 7;
    auto second = save_history_screenshot(base64_encode(other), 42);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(second.value(), (expected_dir() / "screenshot-42-1.png").string());
    EXPECT_EQ(test::read_bytes(first.value()), kPng);
    EXPECT_EQ(test::read_bytes(second.value()), other);
}

TEST_F(HistoryFilesTest, RefusesBlankAndUndecodablePayloadsWithoutWriting) {
    // Blank and undecodable input give different errors: a plain key for the blank, a JSON object
    // with the decoder's reason for the other. "abc" fails on length, since padded base64 comes in
    // groups of four characters.
    EXPECT_EQ(save_history_screenshot(" ", 1).error(), "errors.upload.png_payload_is_empty");
    EXPECT_EQ(save_history_screenshot("abc", 1).error(),
              R"({"key":"errors.invalidPngBase64","params":{"error":"Invalid input length."}})");
    // The payload has to be checked before the folder is made; otherwise a refused save would
    // leave an empty history folder behind.
    EXPECT_FALSE(std::filesystem::exists(expected_dir()));
}

TEST_F(HistoryFilesTest, BlankPathsFailWithTheHistoryKey) {
    EXPECT_EQ(load_history_screenshot("").error(), "errors.export.history_screenshot_path_is_empty");
    EXPECT_EQ(load_history_screenshot("  \t").error(), "errors.export.history_screenshot_path_is_empty");
    EXPECT_EQ(delete_history_screenshot("").error(), "errors.export.history_screenshot_path_is_empty");
}

TEST_F(HistoryFilesTest, DeletingRemovesTheFileAndAMissingFileIsNoError) {
    auto saved = save_history_screenshot(base64_encode(kPng), 5);
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(delete_history_screenshot(saved.value()).ok());
    EXPECT_FALSE(std::filesystem::exists(saved.value()));
    // Deleting is idempotent: the second call on the same path succeeds. never-there.png also
    // shows that a missing file inside the current folder needs no screenshot-style name to count
    // as already deleted.
    EXPECT_TRUE(delete_history_screenshot(saved.value()).ok());
    EXPECT_TRUE(delete_history_screenshot((expected_dir() / "never-there.png").string()).ok());
}

TEST_F(HistoryFilesTest, AFileDeletedOutsideTheProgramFailsToLoadWithTheSystemsText) {
    auto saved = save_history_screenshot(base64_encode(kPng), 6);
    ASSERT_TRUE(saved.ok());
    std::filesystem::remove(saved.value());
    EXPECT_EQ(load_history_screenshot(saved.value()).error(), "No such file or directory");
}

TEST_F(HistoryFilesTest, RefusesToReadOrDeleteAnythingOutsideTheHistoryFolder) {
    // The folder has to exist before the link can be placed in it.
    ASSERT_TRUE(ensure_history_dir().ok());
    const auto secret = home_ / "secret.txt";
    test::write_text_file(secret, "not a screenshot");
    std::filesystem::create_symlink(secret, expected_dir() / "escape.png");
    // A sibling whose name merely starts with the history folder's name. Comparing paths as plain
    // text prefixes would take its files for history images.
    std::filesystem::create_directories(home_ / "Bilder/Quillframe2");
    test::write_text_file(home_ / "Bilder/Quillframe2/screenshot-1.png", "neighbour");
    // Covers absolute paths elsewhere, a climb out with "..", a link inside the folder that leads
    // out, the sibling folder, the history folder itself in three spellings, and relative paths.
    // Bilder/Quillframe/screenshot-1.png is refused although its folder and file names look right,
    // because it is relative.
    const std::string refused[] = {
        secret.string(),
        (expected_dir() / "../../secret.txt").string(),
        (expected_dir() / "escape.png").string(),
        (home_ / "Bilder/Quillframe2/screenshot-1.png").string(),
        expected_dir().string(),
        expected_dir().string() + "/",
        (expected_dir() / ".").string(),
        "secret.txt",
        "Bilder/Quillframe/screenshot-1.png",
        "/etc/passwd",
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        auto loaded = load_history_screenshot(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), "Refusing a path outside the screenshot history folder: " + path);
        EXPECT_FALSE(delete_history_screenshot(path).ok());
    }
    // Each path was also passed to delete, so the targets must still be there. The link is checked
    // on its own, since removing it would leave secret.txt untouched and go unnoticed.
    EXPECT_TRUE(std::filesystem::exists(secret));
    EXPECT_TRUE(std::filesystem::is_symlink(expected_dir() / "escape.png"));
    EXPECT_TRUE(std::filesystem::exists(home_ / "Bilder/Quillframe2/screenshot-1.png"));
}

TEST_F(HistoryFilesTest, EntriesSavedBeforeThePicturesFolderMovedStillOpenAndDelete) {
    auto first = save_history_screenshot(base64_encode(kPng), 1700000000001);
    // The same stamp is used twice so that both name forms, plain and with "-1", are tried from
    // the old folder.
    auto second = save_history_screenshot(base64_encode(kPng), 1700000000001);
    ASSERT_TRUE(first.ok() && second.ok());
    // The new entry counts from the next call, as the assertion on history_dir() shows. The
    // recorded paths now lie outside the current folder and are accepted by their form alone.
    test::write_text_file(home_ / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    ASSERT_EQ(history_dir(), home_ / "Fotos/Quillframe");

    for (const auto& recorded : {first.value(), second.value()}) {
        SCOPED_TRACE(recorded);
        auto loaded = load_history_screenshot(recorded);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value(), base64_encode(kPng));
        EXPECT_TRUE(delete_history_screenshot(recorded).ok());
        EXPECT_FALSE(std::filesystem::exists(recorded));
        // With the file gone there is nothing left to inspect, yet the path's form still
        // qualifies: delete reports success and load gives the system's text instead of the
        // refusal.
        EXPECT_TRUE(delete_history_screenshot(recorded).ok()) << "a recorded file already gone is no error";
        EXPECT_EQ(load_history_screenshot(recorded).error(), "No such file or directory");
    }
}

TEST_F(HistoryFilesTest, OutsideTheCurrentFolderOnlyRegularFilesNamedLikeHistoryImagesAreAccepted) {
    // Stands for an earlier history folder: its last part is "Quillframe" but it is not where the
    // settings point now.
    const auto old_dir = home_ / "Old Pictures/Quillframe";
    std::filesystem::create_directories(old_dir);
    const auto secret = home_ / "secret.txt";
    test::write_text_file(secret, "not a screenshot");
    std::filesystem::create_symlink(secret, old_dir / "screenshot-9.png");
    ASSERT_TRUE(ensure_history_dir().ok());
    std::filesystem::create_symlink(secret, expected_dir() / "screenshot-10.png");
    std::filesystem::create_directories(old_dir / "screenshot-11.png");
    // The one genuine image here. Several refused paths below are other spellings of its path, and
    // the final load proves that the plain spelling works.
    test::write_text_file(old_dir / "screenshot-12.png", "old screenshot");
    ::mkfifo((old_dir / "screenshot-13.png").c_str(), 0600);
    // The badly named entries do not exist on disk, yet they must give the refusal and not "No
    // such file or directory", so the name is judged before the file is looked for. The accepted
    // form is "screenshot-", digits, optionally a dash and more digits, then ".png".
    const std::string refused[] = {
        (old_dir / "screenshot-9.png").string(),                 // a link planted under the name
        (expected_dir() / "screenshot-10.png").string(),         // the same inside the current folder
        (old_dir / "screenshot-11.png").string(),                // a directory
        (old_dir / "screenshot-13.png").string(),                // a named pipe
        (old_dir / "../Quillframe/screenshot-12.png").string(),  // not a plain path
        (old_dir / "./screenshot-12.png").string(),              //
        (home_ / "Old Pictures/screenshot-12.png").string(),     // not in a "Quillframe" folder
        (old_dir / "screenshot-12.png.bak").string(),            // other names
        (old_dir / "screenshot-.png").string(),                  //
        (old_dir / "screenshot-1-.png").string(),                //
        (old_dir / "screenshot-1-2-3.png").string(),             //
        (old_dir / "screenshot-0x1.png").string(),               //
        (old_dir / "Screenshot-12.png").string(),                //
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        auto loaded = load_history_screenshot(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), "Refusing a path outside the screenshot history folder: " + path);
        EXPECT_FALSE(delete_history_screenshot(path).ok());
    }
    EXPECT_TRUE(std::filesystem::exists(secret));
    EXPECT_TRUE(std::filesystem::is_symlink(old_dir / "screenshot-9.png"));
    EXPECT_TRUE(std::filesystem::is_directory(old_dir / "screenshot-11.png"));
    EXPECT_TRUE(load_history_screenshot((old_dir / "screenshot-12.png").string()).ok());
}

TEST_F(HistoryFilesTest, AcceptsAnEntryReachedThroughDotDotThatStaysInside) {
    auto saved = save_history_screenshot(base64_encode(kPng), 8);
    ASSERT_TRUE(saved.ok());
    // Goes up to Bilder and back down, ending in the current folder. Such a detour is allowed
    // here, while in an older folder the same kind of spelling is refused.
    const auto roundabout = expected_dir() / "../Quillframe/screenshot-8.png";
    EXPECT_TRUE(load_history_screenshot(roundabout.string()).ok());
}

TEST_F(HistoryFilesTest, CommandsRoundTripAndTheFolderIsCreatedOnRequest) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    register_export_commands(table);

    // Nothing has been saved yet, so the folder found afterwards was made by this command.
    auto dir = test::run_command(table, "get_history_dir_path");
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(dir.value(), expected_dir().string());
    EXPECT_TRUE(std::filesystem::is_directory(expected_dir()));

    auto saved = test::run_command(table, "save_history_screenshot", {{"pngBase64", base64_encode(kPng)}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string path = saved.value().get<std::string>();
    // The command takes no time stamp from the caller, so the exact name is unknown and only its
    // folder, start and ending are checked.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), expected_dir());
    EXPECT_TRUE(path.find("/screenshot-") != std::string::npos && path.ends_with(".png"));

    auto loaded = test::run_command(table, "load_history_screenshot", {{"path", path}});
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value(), base64_encode(kPng));

    auto deleted = test::run_command(table, "delete_history_screenshot", {{"path", path}});
    ASSERT_TRUE(deleted.ok());
    EXPECT_TRUE(deleted.value().is_null());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HistoryFilesTest, AServedCaptureIsSavedFromTheBytesTheCoreServesAndOneNoLongerKeptIsRefused) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    auto served = std::make_shared<ServedCaptures>();
    register_export_commands(table, served);
    std::vector<std::uint8_t> png = kPng;
    // Padded from 11 to 4096 bytes so that the saved file can be told apart from the plain kPng
    // published later.
    png.resize(4096, 0x5A);
    // The returned address goes into the same pngBase64 parameter that otherwise carries base64
    // text.
    const std::string url = served->publish(ByteBuffer(png.begin(), png.end()));

    auto saved = test::run_command(table, "save_history_screenshot", {{"pngBase64", url}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string path = saved.value().get<std::string>();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), expected_dir());
    EXPECT_EQ(test::read_bytes(path), png);

    const struct {
        const char* what;
        std::string payload;
    } gone[] = {
        {"a capture published before the latest", url},
        {"a capture never published", "quillframe://app/captures/unknown.png"},
    };
    // Publishing again retires the first address, so the payload that was saved successfully above
    // is now refused.
    served->publish(ByteBuffer(kPng.begin(), kPng.end()));
    for (const auto& [what, payload] : gone) {
        auto refused = test::run_command(table, "save_history_screenshot", {{"pngBase64", payload}});
        ASSERT_FALSE(refused.ok()) << what;
        EXPECT_EQ(refused.error(), "errors.capture_no_longer_available") << what;
    }
    EXPECT_EQ(test::entries_of(expected_dir()).size(), 1U) << "nothing is written for a capture no longer kept";
}

TEST_F(HistoryFilesTest, FallsBackToPicturesWithoutAUserDirsEntry) {
    std::filesystem::remove(home_ / ".config/user-dirs.dirs");
    EXPECT_EQ(history_dir(), home_ / "Pictures/Quillframe");
}

TEST_F(HistoryFilesTest, AFolderThatCannotBeMadeReturnsTheSystemsText) {
    // A regular file takes the place of the Pictures folder, so Bilder/Quillframe cannot be
    // created beneath it. The system's reason travels as a parameter of the translated error.
    test::write_text_file(home_ / "Bilder", "a file where the folder should be");
    auto saved = save_history_screenshot(base64_encode(kPng), 9);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), R"({"key":"errors.export.couldNotSaveScreenshot","params":{"error":"Not a directory"}})");
}

/// What the command channel hands in as a PNG to store: bytes that are not a PNG are refused by
/// both commands and nothing is written; a relative save path would land in whatever folder the
/// process happens to run in, so it is refused too.
TEST_F(HistoryFilesTest, BothSavesRefuseBytesThatAreNotAPngAndSavePngFileRefusesRelativePaths) {
    ScratchDir out;
    // The last two are near misses: seven of the eight signature bytes, and a full-length
    // signature whose fifth byte is a line feed instead of a carriage return.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> not_png{
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"signature cut short", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}},
        {"signature with a changed byte", {0x89, 'P', 'N', 'G', '\n', '\n', 0x1A, '\n', 0}},
    };
    for (const auto& [name, bytes] : not_png) {
        EXPECT_EQ(save_history_screenshot(base64_encode(bytes), 1).error(), "errors.invalid_png_payload") << name;
        EXPECT_EQ(save_png_file((out / "x.png").string(), base64_encode(bytes)).error(), "errors.invalid_png_payload")
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(expected_dir()));

    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. Moving it to an empty scratch folder makes
    // a stray relative write visible there, and it has to be put back before that folder is
    // removed.
    std::filesystem::current_path(out.path());
    // "~/shot.png" counts as relative too, because the tilde is not expanded.
    for (const std::string path : {"shot.png", "sub/shot.png", "./shot.png", "../shot.png", "~/shot.png"}) {
        EXPECT_EQ(save_png_file(path, base64_encode(kPng)).error(), "errors.export.save_path_must_be_absolute") << path;
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(test::entries_of(out.path()).empty());
}

TEST_F(HistoryFilesTest, AHistoryFolderThatIsNotAnAbsolutePathIsNotWritten) {
    // A relative HOME makes the history folder relative as well, so the save must fail instead of
    // writing below the working folder.
    env_.set("HOME", "relative-home");
    auto saved = save_history_screenshot(base64_encode(kPng), 10);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("errors.export.couldNotSaveScreenshot"), std::string::npos) << saved.error();
    EXPECT_NE(saved.error().find("not an absolute path"), std::string::npos) << saved.error();
}

/// A FIFO or a folder where a history image should be: loading answers at once with the reason
/// (a blocking open would hold a worker thread for ever), and saving keeps working.
TEST_F(HistoryFilesTest, LoadingSomethingThatIsNotARegularFileFailsAtOnce) {
    auto saved = save_history_screenshot(base64_encode(kPng), 11);
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::filesystem::path fifo = expected_dir() / "screenshot-12.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path folder = expected_dir() / "screenshot-13.png";
    std::filesystem::create_directory(folder);
    // Both names are well formed and lie in the current folder, so the answer names the file type;
    // in an older folder the same kinds of object get the outside-the-folder refusal.
    for (const auto& path : {fifo, folder}) {
        auto loaded = load_history_screenshot(path.string());
        ASSERT_FALSE(loaded.ok()) << path;
        EXPECT_EQ(loaded.error(), "Not a regular file: " + path.string());
    }
    EXPECT_EQ(load_history_screenshot(saved.value()).value(), base64_encode(kPng));
}

/// The files rebuilt history entries come from: history images of ours that decode as a PNG
/// header. Everything else in the folder is passed over, a FIFO without blocking.
TEST_F(HistoryFilesTest, ListsTheHistoryImagesInTheFolderNewestFirstWithTheirSizeAndTime) {
    auto none = list_history_screenshots();
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_TRUE(none.value().empty()) << "a folder not made yet holds none";

    const std::filesystem::path dir = expected_dir();
    std::filesystem::create_directories(dir);
    const std::string wide = test::write_png_bytes(test::sample_image(6, 4));
    const std::string square = test::write_png_bytes(test::sample_image(3, 3));
    test::write_text_file(dir / "screenshot-1700000000500.png", wide);
    test::write_text_file(dir / "screenshot-1700000000900-1.png", square);
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so the header is complete after 33.
    // These 40 bytes still yield a width and height, and the file is listed although its image
    // data is cut off.
    test::write_text_file(dir / "screenshot-1700000000100.png", wide.substr(0, 40));  // the header and a little more
    // Twelve bytes end right after the length field of the IHDR chunk, before any dimensions, so
    // the file is passed over.
    test::write_text_file(dir / "screenshot-1700000000200.png", wide.substr(0, 12));  // cut inside the header
    test::write_text_file(dir / "screenshot-1700000000300.png", "not an image at all");
    test::write_text_file(dir / "holiday.png", wide);
    // Holds a complete PNG, as holiday.png does, so only the name keeps it out of the list.
    test::write_text_file(dir / ".screenshot-1700000000600.png.ABC123", wide);
    ASSERT_EQ(::mkfifo((dir / "screenshot-1700000000700.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "screenshot-1700000000800.png");
    // Carries the latest stamp and points to a valid image; if links were followed it would head
    // the list.
    std::filesystem::create_symlink(dir / "screenshot-1700000000500.png", dir / "screenshot-1700000001000.png");

    auto listed = list_history_screenshots();
    ASSERT_TRUE(listed.ok()) << listed.error();
    // The defaulted comparison lets the whole result be checked in one go, including its order.
    struct Row {
        std::string name;
        std::int64_t created_ms;
        std::uint32_t width, height;
        std::uint64_t bytes;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (const auto& file : listed.value()) {
        rows.push_back({std::filesystem::path(file.path).filename().string(), file.created_ms, file.width, file.height,
                        file.bytes});
        EXPECT_EQ(std::filesystem::path(file.path).parent_path(), dir);
    }
    // The times come from the file names, as the files were all written moments ago. In
    // screenshot-1700000000900-1.png the "-1" is not part of the time. Sizes are those on disk,
    // hence 40 for the shortened file.
    EXPECT_EQ(rows, (std::vector<Row>{
                        {"screenshot-1700000000900-1.png", 1700000000900, 3, 3, square.size()},
                        {"screenshot-1700000000500.png", 1700000000500, 6, 4, wide.size()},
                        {"screenshot-1700000000100.png", 1700000000100, 6, 4, 40},
                    }));

    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    register_export_commands(table);
    // The command returns the same three entries in the same order as JSON, with the time under
    // createdAt and the full path instead of the bare name.
    auto reply = test::run_command(table, "list_history_screenshots", Json::object());
    ASSERT_TRUE(reply.ok()) << reply.error();
    ASSERT_EQ(reply.value().size(), 3U);
    EXPECT_EQ(reply.value()[0], (Json{{"path", (dir / "screenshot-1700000000900-1.png").string()},
                                      {"createdAt", 1700000000900},
                                      {"width", 3},
                                      {"height", 3},
                                      {"bytes", square.size()}}));
}

}  // namespace
}  // namespace quillframe
