#include "commands/export.h"

#include "env_guard.h"
#include "inline_commands.h"
#include "scratch_dir.h"
#include "shell/command_table.h"
#include "util/base64.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace quillframe {
namespace {

using test::read_bytes;
using test::ScratchDir;

const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

std::string payload_of(const std::vector<std::uint8_t>& bytes) {
    return base64_encode(bytes);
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
    EXPECT_EQ(save_png_file(" \t\n ", payload_of(kPng)).error(), "errors.export.save_path_is_empty");
    EXPECT_EQ(save_png_file((dir / "x.png").string(), "").error(), "errors.upload.png_payload_is_empty");
    EXPECT_EQ(save_png_file((dir / "x.png").string(), "  \n").error(), "errors.upload.png_payload_is_empty");
    EXPECT_TRUE(test::entries_of(dir.path()).empty());
}

TEST(SavePngFile, ReportsInvalidBase64WithTheDecodersMessageAndWritesNothing) {
    ScratchDir dir;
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
    ASSERT_TRUE(save_png_file(path.string(), "\n " + payload_of(kPng) + " \n").ok());
    EXPECT_EQ(read_bytes(path), kPng);
}

TEST(SavePngFile, ReplacesAnExistingFileAndWritesThroughASymbolicLink) {
    ScratchDir dir;
    const auto target = dir / "real.png";
    test::write_text_file(target, "old contents that are longer than the new ones");
    std::filesystem::create_symlink(target, dir / "link.png");
    ASSERT_TRUE(save_png_file((dir / "link.png").string(), payload_of(kPng)).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
    EXPECT_EQ(read_bytes(target), kPng);
}

TEST(SavePngFile, ReturnsTheSystemsTextWhenTheFolderCannotBeMade) {
    ScratchDir dir;
    test::write_text_file(dir / "plain-file", "x");
    const auto saved = save_png_file((dir / "plain-file/sub/shot.png").string(), payload_of(kPng));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Not a directory");
}

/// Lowers the file-size limit for the test's duration; writes past it fail with EFBIG (even as
/// root, unlike permission bits), which is how a full disk looks to the writer.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(SavePngFile, AFailedWriteLeavesNoPartialFileAndKeepsTheOldOne) {
    ScratchDir dir;
    const std::vector<std::uint8_t> large(std::size_t{64} * 1024, 0xAB);
    test::write_text_file(dir / "kept.png", "previous export");
    Status fresh = Unit{};
    Status replaced = Unit{};
    {
        FileSizeLimit limit(4096);
        fresh = save_png_file((dir / "new.png").string(), payload_of(large));
        replaced = save_png_file((dir / "kept.png").string(), payload_of(large));
    }
    ASSERT_FALSE(fresh.ok());
    EXPECT_EQ(fresh.error(), "File too large");
    ASSERT_FALSE(replaced.ok());
    // Neither the new file nor any temporary file exists; the old export is untouched.
    EXPECT_EQ(test::entries_of(dir.path()), std::vector<std::string>{"kept.png"});
    EXPECT_EQ(test::read_bytes(dir / "kept.png"),
              (std::vector<std::uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ', 'e', 'x', 'p', 'o', 'r', 't'}));
}

TEST(SavePngFileCommand, DecodesItsArgumentsAndRefusesMissingOnes) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    register_export_commands(table);
    ScratchDir dir;
    const auto path = (dir / "cmd.png").string();

    auto saved = test::run_command(table, "save_png_file", {{"path", path}, {"pngBase64", payload_of(kPng)}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_TRUE(saved.value().is_null());
    EXPECT_EQ(read_bytes(path), kPng);

    auto missing = test::run_command(table, "save_png_file", {{"path", path}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "invalid args `pngBase64` for command `save_png_file`: missing required key `pngBase64`");
    auto wrong_type = test::run_command(table, "save_png_file", {{"path", 7}, {"pngBase64", "AAAA"}});
    ASSERT_FALSE(wrong_type.ok());
    EXPECT_EQ(wrong_type.error(),
              "invalid args `path` for command `save_png_file`: expected a string, found an integer");
}

}  // namespace
}  // namespace quillframe
