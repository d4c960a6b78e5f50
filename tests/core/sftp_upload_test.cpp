// SFTP uploads against a real OpenSSH sshd on loopback, started here as root with a throwaway
// system user: password, key file (with and without passphrase) and agent sign-in, host keys
// trusted on first use and refused when changed, time-outs and cancelling.

#include "upload/sftp_upload.h"
#include "env_guard.h"
#include "remote_peer_support.h"
#include "spawned_process.h"
#include "upload/remote_upload.h"
#include "util/base64.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quillframe {
namespace {

using test::ScratchDir;
using test::shell;

// The space and the colon would expose any step that splits or cuts the password on its way to
// sshd.
constexpr const char* kPassword = "pa ss:word";
// Holds an inner space, so the ssh-keygen command below has to quote it.
constexpr const char* kPassphrase = "key phrase";

/// sshd on its own port with its own host key, admitting one throwaway user by password or by
/// either of two client keys.
class SshPeer {
public:
    // Builds everything sshd needs before start() runs: the server key named in its configuration,
    // two client key pairs, and the user's authorized_keys made from their public halves. The
    // commands wrap paths in single quotes, so the scratch path must not contain one.
    explicit SshPeer(const ScratchDir& dir) : dir_(dir), user_(dir / "home", kPassword) {
        shell("ssh-keygen -q -t ed25519 -N '' -f '" + (dir / "host_key").string() + "'");
        shell("ssh-keygen -q -t ed25519 -N '' -f '" + (dir / "client_plain").string() + "'");
        shell("ssh-keygen -q -t ed25519 -N '" + std::string(kPassphrase) + "' -f '" + (dir / "client_locked").string() +
              "'");
        const auto ssh_dir = user_.home() / ".ssh";
        std::filesystem::create_directories(ssh_dir);
        // ssh-keygen ends each .pub file with a line break, so joining the two texts gives one key
        // per line.
        test::write_text_file(ssh_dir / "authorized_keys",
                              read(dir / "client_plain.pub") + read(dir / "client_locked.pub"));
        // The test runs as root, so the new files belong to root. sshd reads authorized_keys with
        // the user's rights, and with mode 600 that works only once the user owns the file.
        shell("chown -R " + user_.name() + " '" + ssh_dir.string() + "' && chmod 700 '" + ssh_dir.string() +
              "' && chmod 600 '" + (ssh_dir / "authorized_keys").string() + "'");
        // The user's home lies below the scratch directory, so an account other than its owner
        // must be able to pass through it.
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        start();
    }

    // Writes the configuration, launches sshd and returns once it listens. It returns void because
    // the ASSERT macros need that. change_host_key() calls it again for a second run.
    void start() {
        // Chosen once and kept for later starts: known-hosts entries include the port, so a
        // restarted server on another port would look like an unknown host instead of a changed
        // one.
        if (port_ == 0) port_ = test::free_port();
        // internal-sftp runs inside sshd, so no path to a separate SFTP server program is needed.
        // AllowUsers shuts out every account but the throwaway one.
        test::write_text_file(dir_ / "sshd_config",
                              "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                                  (dir_ / "host_key").string() + "\nPidFile " + (dir_ / "sshd.pid").string() +
                                  "\nPasswordAuthentication yes\nPubkeyAuthentication yes\nUsePAM yes\n"
                                  "AllowUsers " +
                                  user_.name() + "\nStrictModes no\nSubsystem sftp internal-sftp\n");
        // sshd's privilege separation directory. Where sshd is built to use this path, it refuses
        // to start if the directory is missing.
        std::filesystem::create_directories("/run/sshd");
        // -D keeps sshd in the foreground, so the spawned process is the server itself and can be
        // ended by its pid. -e sends the log to standard error, which is why descriptor 2 is the
        // reported one.
        sshd_ = test::SpawnedProcess::start({"/usr/sbin/sshd", "-D", "-e", "-f", (dir_ / "sshd_config").string()}, 2);
        ASSERT_NE(sshd_, nullptr);
        // Waits for the log line that says the port is open, so that the first upload cannot come
        // too early. read_line() gives an empty string on time-out or when sshd has ended, and
        // that fails the test here.
        for (std::string line = sshd_->read_line();; line = sshd_->read_line()) {
            ASSERT_FALSE(line.empty()) << "sshd did not report that it listens";
            if (line.find("Server listening on 127.0.0.1") != std::string::npos) break;
        }
    }

    /// Replaces the server's host key, as a reinstalled server would.
    void change_host_key() {
        // Ends the running server and waits for it first, because start() binds the same port
        // again.
        sshd_.reset();
        // ssh-keygen asks before it overwrites an existing key, and nobody would answer.
        std::filesystem::remove(dir_ / "host_key");
        std::filesystem::remove(dir_ / "host_key.pub");
        shell("ssh-keygen -q -t ed25519 -N '' -f '" + (dir_ / "host_key").string() + "'");
        start();
    }

    // Takes the second field of ssh-keygen's line. In "256 SHA256:abc root@host (ED25519)" the
    // first space is at 3, so the field starts at 4 and ends before the next space, which gives
    // "SHA256:abc".
    [[nodiscard]] std::string fingerprint() const {
        const std::string line = shell("ssh-keygen -lf '" + (dir_ / "host_key.pub").string() + "'");
        const auto start = line.find(' ') + 1;
        return line.substr(start, line.find(' ', start) - start);
    }

    // A complete password configuration that works as it is; tests change single fields of their
    // own copy.
    [[nodiscard]] CustomSftpUploadConfig config() const {
        CustomSftpUploadConfig c;
        c.enabled = true;
        c.label = "Home server";
        c.protocol = "sftp";
        // The blanks are deliberate: the host recorded and reported later is expected without
        // them, so the upload has to trim.
        c.host = " 127.0.0.1 ";
        c.port = static_cast<std::uint16_t>(port_);
        c.username = user_.name();
        c.auth_method = "password";
        c.password = kPassword;
        // Nothing here creates pub/shots, so the first upload must do so. The trailing slash must
        // not disturb the joining of directory and file name.
        c.remote_path = (user_.home() / "pub" / "shots").string() + "/";
        c.public_base_url = "https://img.example.org/shots/";
        return c;
    }

    [[nodiscard]] const test::ThrowawayUser& user() const { return user_; }
    [[nodiscard]] int port() const { return port_; }

    static std::string read(const std::filesystem::path& path) {
        const auto bytes = test::read_bytes(path);
        return {bytes.begin(), bytes.end()};
    }

private:
    // Only a reference, so the directory must outlive this object.
    const ScratchDir& dir_;
    test::ThrowawayUser user_;
    int port_ = 0;
    // Declared last and so destroyed first: the server is gone before the user it admits is
    // cleaned up.
    std::unique_ptr<test::SpawnedProcess> sshd_;
};

// Gives each test a fresh server, scratch directory and pair of known-hosts paths, so that no
// trust or stored file carries over from one test to the next.
class SftpUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() also keeps the test body from running, so no test meets a null peer_.
        if (!test::can_run_system_servers()) GTEST_SKIP() << "sshd with a system user needs root (CI runs as root)";
        peer_ = std::make_unique<SshPeer>(dir_);
        // Neither file is created here, so the first upload of a test meets an unknown host.
        known_.user_file = dir_ / "user_known_hosts";
        known_.app_file = dir_ / "app" / "known_hosts";
    }

    Result<std::string> upload(const CustomSftpUploadConfig& config, const std::string& name = "shot.png") {
        // Encodes png_ anew on each call, so a test can change the bytes between two uploads.
        // control_ and known_ are shared by all uploads of one test.
        return upload_png_via_sftp(config, base64_encode(png_), name, control_, known_, 1);
    }

    // The path at which the server's file system should hold an upload. The test runs on the same
    // machine and reads it directly, not through SFTP.
    [[nodiscard]] std::filesystem::path stored(const std::string& name = "shot.png") const {
        return peer_->user().home() / "pub" / "shots" / name;
    }

    // Declared before peer_, which keeps a reference to it, so that it is destroyed after peer_.
    ScratchDir dir_;
    std::unique_ptr<SshPeer> peer_;
    KnownHostsFiles known_;
    UploadControl control_;
    // The zero byte and the CR LF pair would be lost or altered if any step handled the image as
    // text.
    std::vector<std::uint8_t> png_ = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 1, 2, 255};
};

TEST_F(SftpUploadTest, APasswordUploadCreatesTheDirectoryStoresTheBytesAndReturnsThePublicUrl) {
    auto url = upload(peer_->config());

    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value(), "https://img.example.org/shots/shot.png");
    EXPECT_EQ(test::read_bytes(stored()), png_);
    // The mask drops everything but the permission bits, so the comparison is with exactly 0644.
    EXPECT_EQ(std::filesystem::status(stored()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
    EXPECT_EQ(std::filesystem::status(stored().parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));

    // The host was unknown: its key is now in the app's file, in OpenSSH's form for a port.
    const std::string recorded = SshPeer::read(known_.app_file);
    // rfind() with start position 0 can match only at the beginning, so this is a prefix test. SSH
    // key data opens with a four-byte length whose first three bytes are zero, hence "AAAA" in
    // base64.
    EXPECT_EQ(recorded.rfind("[127.0.0.1]:" + std::to_string(peer_->port()) + " ssh-ed25519 AAAA", 0), 0u) << recorded;

    // A second upload meets a known host and replaces the file.
    png_.push_back(7);
    ASSERT_TRUE(upload(peer_->config()).ok());
    EXPECT_EQ(test::read_bytes(stored()), png_);
    // An unchanged file shows that a known host is not recorded twice.
    EXPECT_EQ(SshPeer::read(known_.app_file), recorded);
}

TEST_F(SftpUploadTest, KeyFilesSignInWithOrWithoutAPassphraseAndAWrongOneIsReported) {
    struct Case {
        const char* key;
        const char* passphrase;
        bool succeeds;
    };
    // The last two cases use the same locked key, so only the passphrase decides between success
    // and failure.
    const Case cases[] = {
        {"client_plain", "", true},
        {"client_locked", kPassphrase, true},
        {"client_locked", "wrong phrase", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.passphrase);
        CustomSftpUploadConfig config = peer_->config();
        config.auth_method = "privateKey";
        // Without a password, a success can come only from the key.
        config.password = "";
        // The blanks around the path and before the passphrase must be trimmed, or the locked key
        // would not open. The blank inside "key phrase" has to stay.
        config.private_key_path = " " + (dir_ / c.key).string() + " ";
        config.private_key_passphrase = std::string(" ") + c.passphrase;
        // A file name for each key keeps one key's success from being taken for the other's.
        auto url = upload(config, std::string(c.key) + ".png");
        if (c.succeeds) {
            ASSERT_TRUE(url.ok()) << url.error();
            EXPECT_EQ(test::read_bytes(stored(std::string(c.key) + ".png")), png_);
        } else {
            ASSERT_FALSE(url.ok());
            // Only the fixed head of the JSON is compared, because the text after it comes from
            // the library.
            EXPECT_EQ(url.error().rfind(R"({"key":"errors.upload.sftpPrivateKeyFailed","params":{"error":")", 0), 0u)
                << url.error();
        }
    }
}

TEST_F(SftpUploadTest, TheAgentSignsInWithItsIdentitiesAndFailsWhenItHasNone) {
    const auto socket = dir_ / "agent.sock";
    // -D keeps the agent in the foreground, and -a fixes its socket path. It prints its settings
    // on standard output once the socket listens, so the line read below also means it is ready.
    auto agent = test::SpawnedProcess::start({"ssh-agent", "-D", "-a", socket.string()});
    ASSERT_NE(agent, nullptr);
    ASSERT_FALSE(agent->read_line().empty()) << "ssh-agent did not start";
    test::EnvGuard env({"SSH_AUTH_SOCK"});
    // Must come before ssh-add, which finds the agent through this variable, as the upload in this
    // process does.
    env.set("SSH_AUTH_SOCK", socket.string());
    shell("ssh-add -q '" + (dir_ / "client_plain").string() + "' 2>&1");

    CustomSftpUploadConfig config = peer_->config();
    config.auth_method = "sshAgent";
    config.password = "";
    auto url = upload(config);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(test::read_bytes(stored()), png_);

    // Removes the identities but leaves the agent running, so the second upload reaches an agent
    // that has nothing to offer.
    shell("ssh-add -q -D 2>&1");
    auto refused = upload(config);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind(R"({"key":"errors.upload.sshAgentFailed","params":{"error":")", 0), 0u)
        << refused.error();
}

TEST_F(SftpUploadTest, AWrongPasswordIsTheLibrarysRefusal) {
    CustomSftpUploadConfig config = peer_->config();
    config.password = "not it";
    auto url = upload(config);
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().rfind(R"({"key":"errors.upload.sftpPasswordFailed","params":{"error":")", 0), 0u)
        << url.error();
}

TEST_F(SftpUploadTest, AChangedHostKeyIsRefusedBeforeAnyCredentialNamingHostAndNewFingerprint) {
    // Records the old key in the app's file. Without this upload the new key would be that of an
    // unknown host and would be accepted.
    ASSERT_TRUE(upload(peer_->config(), "first.png").ok());
    peer_->change_host_key();

    // Both files are consulted: the app's own, and the user's OpenSSH file when it lists the host.
    for (const auto* file : {&known_.app_file, &known_.user_file}) {
        SCOPED_TRACE(file->string());
        // The second round moves the old record into the user's file, so the refusal can come only
        // from there. It relies on the first round having left the app's file in place, so the
        // order of the list matters.
        if (file == &known_.user_file) {
            std::filesystem::copy_file(known_.app_file, known_.user_file);
            std::filesystem::remove(known_.app_file);
        }
        auto refused = upload(peer_->config(), "second.png");
        ASSERT_FALSE(refused.ok());
        const Json error = Json::parse(refused.error());
        EXPECT_EQ(error["key"], "errors.upload.sftpHostKeyChanged");
        EXPECT_EQ(error["params"]["host"], "[127.0.0.1]:" + std::to_string(peer_->port()));
        EXPECT_EQ(error["params"]["fingerprint"], peer_->fingerprint());
        EXPECT_EQ(error["params"]["file"], file->string());
        // The first upload already created the directory, so a missing file means that nothing was
        // stored.
        EXPECT_FALSE(std::filesystem::exists(stored("second.png")));
    }
}

TEST(SftpUploadLimits, AServerThatNeverAnswersFailsWithinTheStallTime) {
    test::SilentServer silent;
    CustomSftpUploadConfig config;
    config.enabled = true;
    config.label = "Silent";
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(silent.port());
    config.username = "u";
    config.password = "p";
    config.remote_path = "up";
    config.public_base_url = "https://x.test";
    UploadControl control;
    control.connect_timeout = std::chrono::milliseconds(500);
    // Half a second ends the wait for the server's first words. The handshake comes before the
    // host key check and the sign-in, so the empty known-hosts set and the made-up credentials are
    // never used.
    control.stall_timeout = std::chrono::milliseconds(500);

    const auto started = std::chrono::steady_clock::now();
    auto url = upload_png_via_sftp(config, "iVBORw==", "a.png", control, KnownHostsFiles{}, 1);
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().rfind(R"({"key":"errors.upload.sftpHandshakeFailed","params":{"error":")", 0), 0u)
        << url.error();
    // Generous for a loaded machine: the library's own default would wait forever.
    EXPECT_LT(took, std::chrono::seconds(20));
}

TEST(SftpUploadLimits, CancellingStopsATransferBlockedOnTheServer) {
    test::SilentServer silent;
    CustomSftpUploadConfig config;
    config.enabled = true;
    config.label = "Silent";
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(silent.port());
    config.username = "u";
    config.password = "p";
    config.remote_path = "up";
    config.public_base_url = "https://x.test";
    UploadControl control;
    // So long that the stall limit cannot end the upload during the test; only the cancel can.
    control.stall_timeout = std::chrono::hours(1);

    auto running = std::async(std::launch::async, [&] {
        return upload_png_via_sftp(config, "iVBORw==", "a.png", control, KnownHostsFiles{}, 1);
    });
    // Still running after 300 ms means that the call is waiting on the server, so the cancel below
    // interrupts it midway.
    EXPECT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    control.cancel->cancel();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Cancelling gives the bare key, not the JSON object with parameters that other failures give.
    EXPECT_EQ(running.get().error(), "errors.upload.cancelled");
}

}  // namespace
}  // namespace quillframe
