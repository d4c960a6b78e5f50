/*
 * Checks the lock that admits one running instance: where its file lives, what an acquisition
 * writes, what a refused launch reports and what a release removes. An acquired lock stays with
 * its process, so acquisitions meant to succeed run in child processes, which send their outcome
 * back as text. A competing holder is either a child that lives until it is killed or a second
 * descriptor inside the test process. The lock files stay inside scratch directories, so the tests
 * do not meet a lock in the usual place.
 */
#include "storage/instance_lock.h"

#include "child_process.h"
#include "env_guard.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

namespace quillframe {
namespace {

namespace fs = std::filesystem;
using test::ChildReport;
using test::EnvGuard;
using test::run_in_child;
using test::ScratchDir;

// Turns each outcome into one line of text, which can cross a pipe from a child and be compared
// directly. Once the first two alternatives are ruled out, only LockError remains, so the last
// std::get cannot throw.
std::string describe(const LockOutcome& outcome) {
    if (std::holds_alternative<LockAcquired>(outcome)) return "acquired";
    if (const auto* running = std::get_if<AlreadyRunning>(&outcome)) {
        return "already running " + std::to_string(running->pid);
    }
    return "error: " + std::get<LockError>(outcome).message;
}

std::string running_as(std::uint32_t pid) {
    return "already running " + std::to_string(pid);
}

// A missing file reads as an empty string, so callers that care about the difference have to check
// for existence as well.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    // Truncating rewrites the same file instead of replacing it, so a lock held on it stays in
    // force.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Replaces "{pid}" with `pid` and "{other}" with a different, non-zero id.
std::string with_ids(std::string text, pid_t pid) {
    // The replacement text is only digits and never contains a token, so the inner loop ends. For
    // process 812, " +{pid} \n" becomes " +812 \n".
    for (auto [token, value] : {std::pair{"{pid}", pid}, std::pair{"{other}", pid + 1}}) {
        for (auto at = text.find(token); at != std::string::npos; at = text.find(token)) {
            text.replace(at, std::strlen(token), std::to_string(value));
        }
    }
    return text;
}

/// Another program holding the lock from inside this process: its own open file description
/// carries the flock, which conflicts with every other open() of the file.
class ForeignLock {
public:
    ForeignLock(const fs::path& path, const std::string& contents) {
        fs::create_directories(path.parent_path());
        write_file(path, contents);
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // LOCK_NB makes a lock that is already taken a test failure at once, where a plain request
        // would wait for it.
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "could not lock " << path;
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    ~ForeignLock() {
        // Closing the descriptor gives up the lock, so a test can use a new holder for each case.
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

/// A second instance: a child process that takes the lock and keeps it until it is killed.
class HolderProcess {
public:
    HolderProcess() {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe() failed";
            return;
        }
        // Empties the stdio buffers first; otherwise the child would start with copies of output
        // that the parent has yet to write.
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            test::write_all_to(fds[1], describe(try_acquire_instance_lock()));
            ::close(fds[1]);
            // The child must not return into the test code, and it keeps the lock only while it
            // lives. The loop is there because pause returns after a handled signal.
            for (;;) ::pause();
        }
        ::close(fds[1]);
        // The parent has closed its own write end by now. A pipe reports its end only when no
        // writer is left, so an open one here could keep the read waiting.
        outcome_ = test::read_all_from(fds[0]);  // returns once the child has reported
        ::close(fds[0]);
    }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;
    ~HolderProcess() { kill(); }

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] const std::string& outcome() const { return outcome_; }

    /// Ends the holder as a crash would: no release, no exit handlers.
    void kill() {
        // The guard is essential: kill with -1 would signal every process it may reach, and with 0
        // the whole process group. It also lets the destructor run after an explicit kill().
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The child has been waited for at this point, so its descriptors are closed and its lock
        // is gone.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string outcome_;
};

// The child's end frees the lock but leaves the file in place with the child's id in it, which the
// tests then read.
ChildReport acquire_in_child() {
    return run_in_child([] { return describe(try_acquire_instance_lock()); });
}

/// Every test owns the lock path: XDG_RUNTIME_DIR points into a fresh scratch directory.
class InstanceLockTest : public ::testing::Test {
protected:
    // The fixture does not create this directory, so a test that needs it beforehand makes it
    // itself.
    void SetUp() override { env_.set("XDG_RUNTIME_DIR", runtime_dir().string()); }
    // Only acquisitions expected to fail run in the test process; undo one that wrongly succeeded.
    void TearDown() override { release_instance_lock(); }

    [[nodiscard]] fs::path runtime_dir() const { return scratch_.path() / "run"; }
    [[nodiscard]] fs::path lock_file() const { return runtime_dir() / "quillframe.instance.lock"; }

    ScratchDir scratch_;
    EnvGuard env_{"XDG_RUNTIME_DIR", "USER", "USERNAME", "TMPDIR"};
};

// ---- where the lock lives ---------------------------------------------------------------------

struct PathCase {
    const char* name;
    std::optional<std::string> runtime_dir;
    std::optional<std::string> user;
    std::optional<std::string> username;
    const char* expected;  // "{tmp}" is the temporary directory, "{uid}" this process's user id
};

TEST(InstanceLockPath, FollowsTheRuntimeDirectoryElseATempFileTaggedWithTheUser) {
    // Neither 0xFF nor 0xFE can occur in UTF-8.
    const std::string not_utf8 = "\xff\xfe";
    // An empty or undecodable runtime directory counts as unset. An empty USER does not: it is
    // used as it is, which gives the doubled hyphen in the last case, and USERNAME is not
    // consulted.
    const PathCase cases[] = {
        {"runtime dir set", "/run/user/1000", "alice", "bob", "/run/user/1000/quillframe.instance.lock"},
        {"runtime dir empty", "", "alice", "bob", "{tmp}/quillframe-alice-instance.lock"},
        {"runtime dir unset", std::nullopt, "alice", "bob", "{tmp}/quillframe-alice-instance.lock"},
        {"runtime dir not UTF-8", not_utf8, "alice", std::nullopt, "{tmp}/quillframe-alice-instance.lock"},
        {"USER unset, USERNAME set", std::nullopt, std::nullopt, "bob", "{tmp}/quillframe-bob-instance.lock"},
        {"USER not UTF-8", std::nullopt, not_utf8, "bob", "{tmp}/quillframe-bob-instance.lock"},
        {"neither user variable", std::nullopt, std::nullopt, std::nullopt, "{tmp}/quillframe-uid{uid}-instance.lock"},
        {"both user variables not UTF-8", "", not_utf8, not_utf8, "{tmp}/quillframe-uid{uid}-instance.lock"},
        {"USER set but empty", std::nullopt, "", "bob", "{tmp}/quillframe--instance.lock"},
    };
    ScratchDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env{"XDG_RUNTIME_DIR", "USER", "USERNAME"};
        env.set("TMPDIR", tmp.path().string());
        env.set("XDG_RUNTIME_DIR", c.runtime_dir);
        env.set("USER", c.user);
        env.set("USERNAME", c.username);

        std::string expected = c.expected;
        // Both tokens are five characters long, hence the fixed length in the replacements.
        if (auto at = expected.find("{tmp}"); at != std::string::npos) expected.replace(at, 5, tmp.path().string());
        if (auto at = expected.find("{uid}"); at != std::string::npos) {
            expected.replace(at, 5, std::to_string(::getuid()));
        }
        EXPECT_EQ(instance_lock_path().string(), expected);
    }
}

TEST_F(InstanceLockTest, WithAnEmptyRuntimeDirTheLockIsTakenInTheTempDirUnderTheUserTag) {
    env_.set("XDG_RUNTIME_DIR", "");
    env_.set("TMPDIR", scratch_.path().string());
    env_.set("USER", "lock-test-user");

    const ChildReport child = acquire_in_child();

    EXPECT_EQ(child.text, "acquired");
    EXPECT_EQ(read_file(scratch_.path() / "quillframe-lock-test-user-instance.lock"), std::to_string(child.pid) + "\n");
    // Nothing may appear at the fixture's usual path, because the runtime directory was overridden
    // with an empty value.
    EXPECT_FALSE(fs::exists(lock_file()));
}

// ---- acquisition ----------------------------------------------------------------------------

TEST_F(InstanceLockTest, AcquisitionCreatesMissingDirectoriesAndWritesThePidAndALineFeed) {
    // None of the three levels exists yet, so the acquisition has to create all of them.
    const fs::path nested = scratch_.path() / "a" / "b" / "c";
    env_.set("XDG_RUNTIME_DIR", nested.string());

    const ChildReport child = acquire_in_child();

    EXPECT_EQ(child.text, "acquired");
    EXPECT_TRUE(child.exited_with(0));
    EXPECT_EQ(read_file(nested / "quillframe.instance.lock"), std::to_string(child.pid) + "\n");
}

TEST_F(InstanceLockTest, ASecondLaunchReportsThePidOfTheRunningInstance) {
    HolderProcess first;
    ASSERT_EQ(first.outcome(), "acquired");

    // The launch is refused both in this process and in another child, and each time the id
    // reported is the holder's, not the caller's.
    EXPECT_EQ(describe(try_acquire_instance_lock()), running_as(first.pid()));
    EXPECT_EQ(acquire_in_child().text, running_as(first.pid()));
    EXPECT_EQ(read_file(lock_file()), std::to_string(first.pid()) + "\n") << "a refused launch must not touch the file";
}

struct HeldContentsCase {
    const char* contents;
    std::optional<std::uint32_t> reported;  // nullopt: the launching process reports its own id
};

TEST_F(InstanceLockTest, ARefusedLaunchReadsTheHolderIdOrFallsBackToItsOwn) {
    // The accepted forms are a decimal number from 1 to 4294967295, with an optional plus sign and
    // white space around it. One more than that maximum does not fit 32 bits and counts as
    // unreadable, as do zero, a minus sign, inner spaces and trailing letters.
    const HeldContentsCase cases[] = {
        {"123", 123},
        {"+123", 123},
        {"  4242 \n", 4242},
        {"\t+7\r\n", 7},
        {"00042", 42},
        {"4294967295", 4294967295u},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {"not a number", std::nullopt},
        {"0", std::nullopt},
        {"+0", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"++1", std::nullopt},
        {"+ 1", std::nullopt},
        {"+", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "contents \"" << c.contents << "\"");
        ForeignLock holder(lock_file(), c.contents);

        const ChildReport child = acquire_in_child();

        // The fallback is the id of the child that tried to launch, not of the test process that
        // holds the lock.
        EXPECT_EQ(child.text, running_as(c.reported.value_or(static_cast<std::uint32_t>(child.pid))));
        // The contents must be the same afterwards, since a refused launch may not write its own
        // id.
        EXPECT_EQ(read_file(lock_file()), c.contents);
    }
}

TEST_F(InstanceLockTest, AFileLeftByAKilledInstanceDoesNotPreventTheNextStart) {
    HolderProcess crashed;
    ASSERT_EQ(crashed.outcome(), "acquired");
    // Saved before the kill, which resets the holder's id to -1.
    const pid_t stale = crashed.pid();
    crashed.kill();
    // SIGKILL leaves no chance to clean up, so the file still names the dead process. The kernel
    // has dropped the lock itself, and that decides whether the next start succeeds.
    ASSERT_EQ(read_file(lock_file()), std::to_string(stale) + "\n");

    const ChildReport next = acquire_in_child();

    EXPECT_EQ(next.text, "acquired");
    EXPECT_EQ(read_file(lock_file()), std::to_string(next.pid) + "\n");
}

TEST_F(InstanceLockTest, AcquisitionReplacesLongerStaleContentsEntirely) {
    fs::create_directories(runtime_dir());
    // This is longer than any id written over it, so without truncation the tail would remain
    // behind the new line.
    write_file(lock_file(), "4000000000\nleft over by something else\n");

    const ChildReport next = acquire_in_child();

    EXPECT_EQ(next.text, "acquired");
    EXPECT_EQ(read_file(lock_file()), std::to_string(next.pid) + "\n");
}

TEST_F(InstanceLockTest, ANewLockFileIsReadableAndWritableOnlyByItsOwner) {
    const ChildReport child = run_in_child([] {
        ::umask(0);  // the mode must not depend on a lenient umask
        return describe(try_acquire_instance_lock());
    });

    ASSERT_EQ(child.text, "acquired");
    struct stat info {};
    ASSERT_EQ(::stat(lock_file().c_str(), &info), 0);
    // The mask keeps the permission bits along with the set-id and sticky bits, so any extra bit
    // fails the comparison. With a umask of zero, nothing else would have removed it.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

/// What another local user can leave at the guessable lock name in a shared temporary folder.
struct PlantedCase {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& victim)> plant;
    const char* error;
};

TEST_F(InstanceLockTest, SomethingPlantedInPlaceOfTheLockIsRefusedAndLeftUntouched) {
    const fs::path shared = scratch_.path() / "shared-tmp";
    fs::create_directories(shared);
    // An empty runtime directory moves the lock to the temporary directory, where its name can be
    // predicted from USER.
    env_.set("XDG_RUNTIME_DIR", "");
    env_.set("TMPDIR", shared.string());
    env_.set("USER", "planted");
    const fs::path lock = shared / "quillframe-planted-instance.lock";
    const fs::path victim = scratch_.path() / "victim.txt";
    const PlantedCase cases[] = {
        {"a symbolic link to one of our files",
         [](const fs::path& at, const fs::path& target) { fs::create_symlink(target, at); }, "it is a symbolic link"},
        {"a dangling symbolic link",
         [](const fs::path& at, const fs::path& target) { fs::create_symlink(target.string() + ".missing", at); },
         "it is a symbolic link"},
        {"a file owned by another user",
         [](const fs::path& at, const fs::path&) {
             write_file(at, "4242\n");
             // Handing a file to another user needs root, so this case fails for an ordinary
             // account. An ASSERT in here leaves only the lambda, not the test.
             ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0) << "tests run as root to hand the file to nobody";
         },
         "it belongs to another user"},
        {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(victim, "precious\n");
        ::chmod(victim.c_str(), 0644);
        // Removes a link itself and not the file it points to, so the victim survives from one
        // case to the next.
        fs::remove(lock);
        c.plant(lock, victim);
        struct stat before {};
        // lstat looks at the planted entry itself; stat would follow the links and fail on the
        // dangling one.
        ASSERT_EQ(::lstat(lock.c_str(), &before), 0);

        const ChildReport child = acquire_in_child();

        EXPECT_EQ(child.text, "error: refusing " + lock.string() + ": " + c.error);
        EXPECT_EQ(read_file(victim), "precious\n");
        // Opening the dangling link with permission to create would have made this file.
        EXPECT_FALSE(fs::exists(victim.string() + ".missing"));
        struct stat after {};
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        // The same inode shows that the entry was not deleted and made anew, and the size and
        // owner show that it was not written to or taken over.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
}

TEST_F(InstanceLockTest, AFileThatCannotBeOpenedYieldsTheSystemErrorText) {
    const fs::path regular_file = scratch_.path() / "plain-file";
    write_file(regular_file, "");
    const struct {
        const char* name;
        fs::path runtime_dir;
        int error;
    } cases[] = {
        {"parent is a regular file", regular_file / "run", ENOTDIR},
        {"lock path is a directory", scratch_.path() / "dir-run", EISDIR},
    };
    // A directory sits exactly where the lock file should be, so opening it for writing gives
    // EISDIR. In the other case the path runs through a regular file, which gives ENOTDIR.
    fs::create_directories(scratch_.path() / "dir-run" / "quillframe.instance.lock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env_.set("XDG_RUNTIME_DIR", c.runtime_dir.string());

        EXPECT_EQ(acquire_in_child().text, "error: " + std::string(std::strerror(c.error)));
    }
}

// ---- release ------------------------------------------------------------------------------------

struct ReleaseCase {
    const char* name;
    // A null pointer leaves the file as the acquisition wrote it.
    const char* contents;  // written over the file while the lock is held
    bool removed;
};

TEST_F(InstanceLockTest, ReleaseRemovesTheFileOnlyWhileItNamesThisProcess) {
    const ReleaseCase cases[] = {
        {"untouched", nullptr, true},          {"own id with plus and spaces", " +{pid} \n", true},
        {"another id", "{other}\n", false},    {"empty", "", false},
        {"not a number", "quillframe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = lock_file();
        const ChildReport child = run_in_child([&] {
            if (!std::holds_alternative<LockAcquired>(try_acquire_instance_lock())) return std::string("not acquired");
            // The child fills in its own id here. The file is rewritten in place, so the lock
            // stays held and only the contents decide whether the release deletes it.
            if (c.contents != nullptr) write_file(path, with_ids(c.contents, ::getpid()));
            release_instance_lock();
            return std::string(fs::exists(path) ? "kept" : "removed");
        });

        EXPECT_EQ(child.text, c.removed ? "removed" : "kept");
        if (!c.removed) {
            // Rebuilds the text with the child's id, since the test process has a different one.
            EXPECT_EQ(read_file(path), with_ids(c.contents, child.pid));
        }
        std::error_code ignored;
        // Clears a file that was kept, so the next case starts without one. A missing file is no
        // error.
        fs::remove(path, ignored);
    }
}

TEST_F(InstanceLockTest, ReleaseUnlocksTheFileEvenWhenItLeavesItInPlace) {
    const fs::path path = lock_file();
    const ChildReport child = run_in_child([&] {
        if (!std::holds_alternative<LockAcquired>(try_acquire_instance_lock())) return std::string("not acquired");
        // The text does not name the child, so the release leaves the file where it is and the
        // unlocking can be tested on it.
        write_file(path, "1\n");
        release_instance_lock();
        // A new open file description conflicts with any flock the module still holds.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        return std::string(free ? "free" : "still locked");
    });

    EXPECT_EQ(child.text, "free");
    EXPECT_EQ(read_file(path), "1\n");
}

TEST_F(InstanceLockTest, ReleaseWithoutAHeldLockLeavesAFileNamingThisProcessAlone) {
    fs::create_directories(runtime_dir());
    // The file names this very process, so its contents alone would justify a removal. It has to
    // survive because no lock is held.
    write_file(lock_file(), std::to_string(::getpid()) + "\n");

    release_instance_lock();
    release_instance_lock();

    EXPECT_EQ(read_file(lock_file()), std::to_string(::getpid()) + "\n");
}

TEST_F(InstanceLockTest, ASecondReleaseDoesNothingBecauseTheFirstEmptiedBothSlots) {
    const fs::path path = lock_file();
    const ChildReport child = run_in_child([&] {
        if (!std::holds_alternative<LockAcquired>(try_acquire_instance_lock())) return std::string("not acquired");
        release_instance_lock();
        if (fs::exists(path)) return std::string("first release kept the file");
        // Puts back a file that the first release would have deleted. If the second one still
        // remembered the lock, the matching id would make it delete this file too.
        write_file(path, std::to_string(::getpid()) + "\n");
        release_instance_lock();
        return std::string(fs::exists(path) ? "kept" : "removed");
    });

    EXPECT_EQ(child.text, "kept");
}

}  // namespace
}  // namespace quillframe
