/*
 * Exercises save_png_file, and the command table entry that wraps it, against real files in a
 * scratch folder per test. The cases feed in base64 text, then compare the stored bytes, the
 * folder listing and the exact error text, so a stray temporary file or a reworded error fails a
 * test. Errors take two shapes: bare keys for blank input, and JSON objects with params for
 * failures that carry a detail. Failed writes are provoked by lowering the process's file-size
 * limit, and inode numbers tell a rename apart from a rewrite in place.
 */
#include "commands/export.h"

#include "env_guard.h"
#include "inline_commands.h"
#include "scratch_dir.h"
#include "shell/command_table.h"
#include "util/base64.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace quillframe {
namespace {

using test::read_bytes;
using test::ScratchDir;

// Sixteen bytes, so the base64 form ends in padding, and the zero bytes would expose code that
// handled the data as a C string.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

std::string payload_of(const std::vector<std::uint8_t>& bytes) {
    return base64_encode(bytes);
}

/// The PNG signature followed by filler, `size` bytes in all.
std::vector<std::uint8_t> png_of_size(std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0xAB);
    // The signature is copied without a bounds check, so size must be at least 8.
    std::copy_n(kPng.begin(), 8, bytes.begin());
    return bytes;
}

// Joins the JSON without escaping, so path and reason must hold no quotes or backslashes. Callers
// compare the whole string, which makes the key order part of the check.
std::string could_not_save(const std::filesystem::path& path, const std::string& reason) {
    return R"({"key":"errors.export.couldNotSaveFile","params":{"path":")" + path.string() + R"(","error":")" + reason +
           R"("}})";
}

TEST(SavePngFile, WritesExactlyTheDecodedBytesAndCreatesMissingFolders) {
    ScratchDir dir;
    const auto path = dir / "a/b/c/shot.png";
    ASSERT_TRUE(save_png_file(path.string(), payload_of(kPng)).ok());
    EXPECT_EQ(read_bytes(path), kPng);
    EXPECT_EQ(test::entries_of(dir / "a/b/c"), std::vector<std::string>{"shot.png"});
}

TEST(SavePngFile, RefusesBlankPathsAndPayloadsWithTheirKeys) {
    ScratchDir dir;
    EXPECT_EQ(save_png_file("", payload_of(kPng)).error(), "errors.export.save_path_is_empty");
    // A path made of whitespace alone counts as empty, although a path with visible characters is
    // used untrimmed.
    EXPECT_EQ(save_png_file(" \t\n ", payload_of(kPng)).error(), "errors.export.save_path_is_empty");
    EXPECT_EQ(save_png_file((dir / "x.png").string(), "").error(), "errors.upload.png_payload_is_empty");
    EXPECT_EQ(save_png_file((dir / "x.png").string(), "  \n").error(), "errors.upload.png_payload_is_empty");
    EXPECT_TRUE(test::entries_of(dir.path()).empty());
}

TEST(SavePngFile, ReportsInvalidBase64WithTheDecodersMessageAndWritesNothing) {
    ScratchDir dir;
    // Offsets count from zero and symbols are decimal byte values: in "iVBO!w0KGgo=" the "!" is
    // byte 33 after four valid characters, hence symbol 33, offset 4. The "-" (45) shows that the
    // URL-safe alphabet is refused. "AB==" has a valid length and padding, but a single byte needs
    // the low four bits of the second character to be zero, and B stands for 1.
    const struct {
        const char* payload;
        const char* message;
    } cases[] = {
        {"iVBORw0KGgo", "Invalid input length."},
        {"iVBO!w0KGgo=", "Invalid symbol 33, offset 4."},
        {"iVBO-_0KGgo=", "Invalid symbol 45, offset 4."},
        {"iVBO Rw0KGgo", "Invalid symbol 32, offset 4."},
        {"A===", "Invalid padding."},
        {"AB=A", "Invalid symbol 61, offset 2."},
        {"AB==", "Invalid last symbol 66, offset 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const auto saved = save_png_file((dir / "bad.png").string(), c.payload);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(),
                  std::string(R"({"key":"errors.invalidPngBase64","params":{"error":")") + c.message + "\"}}");
    }
    EXPECT_TRUE(test::entries_of(dir.path()).empty());
}

TEST(SavePngFile, TrimsThePayloadButUsesThePathAsGiven) {
    ScratchDir dir;
    const auto path = dir / " spaced name.png ";
    // Whitespace around the payload is dropped, while a space inside it is refused as symbol 32.
    // The spaces at both ends of the path belong to the file name and must survive.
    ASSERT_TRUE(save_png_file(path.string(), "\n " + payload_of(kPng) + " \n").ok());
    EXPECT_EQ(read_bytes(path), kPng);
}

TEST(SavePngFile, ReplacesAnExistingFileAndWritesThroughASymbolicLink) {
    ScratchDir dir;
    const auto target = dir / "real.png";
    // Longer than the 16 new bytes, so a write that did not truncate would leave a tail and break
    // the comparison.
    test::write_text_file(target, "old contents that are longer than the new ones");
    std::filesystem::create_symlink(target, dir / "link.png");
    ASSERT_TRUE(save_png_file((dir / "link.png").string(), payload_of(kPng)).ok());
    // A rename onto the link's own path would put a regular file in its place, so the link has to
    // be followed before anything is replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
    EXPECT_EQ(read_bytes(target), kPng);
}

TEST(SavePngFile, ReturnsTheSystemsTextWhenTheFolderCannotBeMade) {
    ScratchDir dir;
    // A regular file stands where a folder is needed, so creating "plain-file/sub" fails with
    // ENOTDIR.
    test::write_text_file(dir / "plain-file", "x");
    const auto saved = save_png_file((dir / "plain-file/sub/shot.png").string(), payload_of(kPng));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), could_not_save(dir / "plain-file/sub/shot.png", "Not a directory"));
}

/// Lowers the file-size limit for the test's duration; writes past it fail with EFBIG (even as
/// root, unlike permission bits), which is how a full disk looks to the writer.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Going past the limit raises SIGXFSZ, which by default ends the process; once ignored,
        // the write returns EFBIG instead. It is ignored before the limit drops, so no write can
        // meet the default action.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // Reverse order of the constructor: the limit is back up before the default signal action
        // can apply again.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(SavePngFile, AFailedWriteLeavesNoPartialFileAndKeepsTheOldOne) {
    ScratchDir dir;
    const std::vector<std::uint8_t> large = png_of_size(std::size_t{64} * 1024);
    test::write_text_file(dir / "kept.png", "previous export");
    // Declared outside the block so that the results outlive the lowered limit.
    Status fresh = Unit{};
    Status replaced = Unit{};
    {
        // 64 KiB against 4096 bytes makes both writes fail part-way. The limit covers the whole
        // process, so it ends with this block, before the assertions run.
        FileSizeLimit limit(4096);
        fresh = save_png_file((dir / "new.png").string(), payload_of(large));
        replaced = save_png_file((dir / "kept.png").string(), payload_of(large));
    }
    ASSERT_FALSE(fresh.ok());
    EXPECT_EQ(fresh.error(), could_not_save(dir / "new.png", "File too large"));
    ASSERT_FALSE(replaced.ok());
    // Neither the new file nor any temporary file exists; the old export is untouched.
    EXPECT_EQ(test::entries_of(dir.path()), std::vector<std::string>{"kept.png"});
    EXPECT_EQ(test::read_bytes(dir / "kept.png"),
              (std::vector<std::uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ', 'e', 'x', 'p', 'o', 'r', 't'}));
}

struct stat stat_of(const std::filesystem::path& path) {
    struct stat info {};
    // A failed stat marks the test as failed but does not stop it, so the caller carries on with
    // whatever info holds.
    if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "cannot stat " << path;
    return info;
}

TEST(SavePngFile, SavingOverAFileKeepsItsModeAndOwnerAndReplacesItAtomically) {
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;  // 65534 is nobody: tests run as root, which may hand the file over
        bool through_link;
    } cases[] = {
        {"private file", 0600, ::geteuid(), false},
        {"group-readable file", 0640, ::geteuid(), false},
        {"executable file", 0755, ::geteuid(), false},
        {"another user's file", 0604, 65534, false},
        {"target of a symbolic link", 0600, ::geteuid(), true},
    };
    // Makes the result independent of the environment. A file created with 0666 under this umask
    // would become 0644, which is none of the modes above, so the old mode has to be carried over.
    const mode_t saved_umask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const auto target = dir / "shot.png";
        test::write_text_file(target, "the previous export");
        // The owner's number serves as the group too, which is why st_gid is also compared with
        // c.owner below.
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const ino_t old_inode = stat_of(target).st_ino;
        if (c.through_link) std::filesystem::create_symlink(target, dir / "link.png");

        ASSERT_TRUE(save_png_file((dir / (c.through_link ? "link.png" : "shot.png")).string(), payload_of(kPng)).ok());

        const struct stat after = stat_of(target);
        EXPECT_EQ(read_bytes(target), kPng);
        // The mask keeps the permission, set-id and sticky bits and drops the file type.
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.owner);
        EXPECT_NE(after.st_ino, old_inode) << "a single-link file is replaced by a rename, never rewritten in place";
        EXPECT_EQ(test::entries_of(dir.path()).size(), c.through_link ? 2U : 1U) << "no temporary file is left";
    }
    ::umask(saved_umask);
}

// A rename would move one name to the new contents and leave the other on the old inode. A file
// with two links therefore has to be rewritten in place, which the unchanged inode and link count
// confirm.
TEST(SavePngFile, AHardLinkedFileKeepsItsInodeSoEveryNameSeesTheNewContents) {
    ScratchDir dir;
    const auto saved = dir / "shot.png";
    const auto other_name = dir / "also-shot.png";
    test::write_text_file(saved, "the previous export, longer than the new one");
    ASSERT_EQ(::chmod(saved.c_str(), 0600), 0);
    std::filesystem::create_hard_link(saved, other_name);
    const ino_t inode = stat_of(saved).st_ino;

    ASSERT_TRUE(save_png_file(saved.string(), payload_of(kPng)).ok());

    EXPECT_EQ(read_bytes(saved), kPng);
    EXPECT_EQ(read_bytes(other_name), kPng);
    EXPECT_EQ(stat_of(saved).st_ino, inode);
    EXPECT_EQ(stat_of(saved).st_nlink, 2U);
    EXPECT_EQ(stat_of(saved).st_mode & 07777, 0600U);

    // A rewrite that fails part-way puts the previous contents back under both names.
    const std::vector<std::uint8_t> large = png_of_size(std::size_t{64} * 1024);
    Status failed = Unit{};
    {
        FileSizeLimit limit(4096);
        // Writing in place leaves no untouched copy on disk, as the first 4096 bytes may be
        // overwritten before the failure. The 16 old bytes have to be put back while the limit
        // still applies, and they fit under it.
        failed = save_png_file(saved.string(), payload_of(large));
    }
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), could_not_save(saved, "File too large"));
    EXPECT_EQ(read_bytes(other_name), kPng);
    auto names = test::entries_of(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"also-shot.png", "shot.png"}));
}

TEST(SavePngFileCommand, DecodesItsArgumentsAndRefusesMissingOnes) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    register_export_commands(table);
    ScratchDir dir;
    const auto path = (dir / "cmd.png").string();

    auto saved = test::run_command(table, "save_png_file", {{"path", path}, {"pngBase64", payload_of(kPng)}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    // Success carries a JSON null, as the command has no result to hand back.
    EXPECT_TRUE(saved.value().is_null());
    EXPECT_EQ(read_bytes(path), kPng);

    auto missing = test::run_command(table, "save_png_file", {{"path", path}});
    ASSERT_FALSE(missing.ok());
    // Argument errors are plain sentences that name the argument and the command, unlike the keys
    // that save_png_file itself returns.
    EXPECT_EQ(missing.error(),
              "invalid args `pngBase64` for command `save_png_file`: missing required key `pngBase64`");
    // The payload is valid base64, so the type of path is the one thing wrong with this call.
    auto wrong_type = test::run_command(table, "save_png_file", {{"path", 7}, {"pngBase64", "AAAA"}});
    ASSERT_FALSE(wrong_type.ok());
    EXPECT_EQ(wrong_type.error(),
              "invalid args `path` for command `save_png_file`: expected a string, found an integer");
}

}  // namespace
}  // namespace quillframe
