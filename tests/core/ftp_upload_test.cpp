// FTP and FTPS uploads against a real vsftpd on loopback, started here as root with a throwaway
// system user jailed in a scratch folder (its login directory /home inside the jail): the
// directory walk, explicit TLS with certificate checks against a test CA, and the error keys.

#include "upload/ftp_upload.h"
#include "remote_peer_support.h"
#include "spawned_process.h"
#include "upload/remote_upload.h"
#include "util/base64.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>
#include <thread>

namespace quillframe {
namespace {

using test::ScratchDir;
using test::shell;

// The inner space would expose a password split or cut at whitespace on its way to the server.
constexpr const char* kPassword = "ftp secret";

/// True once the server on `port` has sent its "220" greeting.
bool greets(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Waits at most five seconds for the greeting. While nothing listens on the port, connect
        // fails at once and this is not reached.
        pollfd waiting{fd, POLLIN, 0};
        char reply[4] = {};
        // Three bytes are read into a zeroed array of four, so the last byte ends the string.
        ok = ::poll(&waiting, 1, 5000) == 1 && ::read(fd, reply, 3) == 3 && std::string(reply) == "220";
    }
    ::close(fd);
    return ok;
}

/// vsftpd serving plain FTP and FTPS (explicit TLS) on one port to one jailed user.
class FtpPeer {
public:
    // The home directory holds a "/./" component. With passwd_chroot_enable, vsftpd takes the part
    // before it as the jail and the part after it as the login directory inside. The folder is
    // kept by reference, so it must outlive the peer.
    explicit FtpPeer(const ScratchDir& dir) : dir_(dir), user_(dir / "jail" / "." / "home", kPassword) {
        test::make_test_certificates(dir, "IP:127.0.0.1,DNS:localhost");
        std::filesystem::create_directories(dir / "empty");
        // The server's user does not own the scratch folder and needs search permission on it to
        // reach the jail below.
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        std::filesystem::create_directories(jail() / "home" / "existing");
        // Comes after the folders are created, so that "home" and "existing" belong to the user as
        // well; left to root, they would refuse the uploads.
        shell("chown -R " + user_.name() + " '" + jail().string() + "'");
        port_ = test::free_port();
        // Used as both the lowest and the highest passive port, which pins the data connections to
        // this one port.
        const int passive = test::free_port();
        test::write_text_file(
            dir / "vsftpd.conf",
            "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(port_) +
                "\nbackground=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022\nanonymous_enable=NO\n"
                "chroot_local_user=YES\npasswd_chroot_enable=YES\nallow_writeable_chroot=YES\n"
                "pasv_enable=YES\npasv_min_port=" +
                std::to_string(passive) + "\npasv_max_port=" + std::to_string(passive) + "\nsecure_chroot_dir=" +
                (dir / "empty").string() + "\nssl_enable=YES\nrsa_cert_file=" + (dir / "server.pem").string() +
                "\nrsa_private_key_file=" + (dir / "server.key").string() +
                "\nforce_local_logins_ssl=NO\nforce_local_data_ssl=NO\nrequire_ssl_reuse=NO\n"
                "seccomp_sandbox=NO\nxferlog_enable=NO\n");
        vsftpd_ = test::SpawnedProcess::start({"/usr/sbin/vsftpd", (dir / "vsftpd.conf").string()});
        // Up to 200 tries with 50 ms between them, about ten seconds while connections are
        // refused. Running out of tries is not reported here; SetUp asks greets once more and
        // fails there.
        for (int i = 0; i < 200 && !greets(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    [[nodiscard]] std::filesystem::path jail() const { return dir_ / "jail"; }
    [[nodiscard]] int port() const { return port_; }

    [[nodiscard]] CustomSftpUploadConfig config(const char* protocol, const std::string& remote_path) const {
        CustomSftpUploadConfig c;
        c.enabled = true;
        c.label = "FTP";
        c.protocol = protocol;
        c.host = "127.0.0.1";
        c.port = static_cast<std::uint16_t>(port_);
        // The spaces make every login depend on the uploader trimming the username.
        c.username = " " + user_.name() + " ";
        c.auth_method = "password";
        c.password = kPassword;
        c.remote_path = remote_path;
        // The trailing slash must not be doubled when the file name is appended, as the expected
        // URLs show.
        c.public_base_url = "https://files.example.org/";
        return c;
    }

private:
    const ScratchDir& dir_;
    test::ThrowawayUser user_;
    int port_ = 0;
    // Declared after user_ and so destroyed before it: the server process goes first, then the
    // account it serves.
    std::unique_ptr<test::SpawnedProcess> vsftpd_;
};

class FtpUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so peer_ may stay null.
        if (!test::can_run_system_servers()) GTEST_SKIP() << "vsftpd with a system user needs root (CI runs as root)";
        // Created only after the root check, so a skipped run makes no system user and starts no
        // server.
        peer_ = std::make_unique<FtpPeer>(dir_);
        ASSERT_TRUE(greets(peer_->port())) << "vsftpd did not start";
        // Makes the uploader trust the test CA. A default UploadControl does not, which the
        // certificate failure case relies on.
        tls_.ca_file = (dir_ / "ca.pem").string();
        // An upload into "/blocker/x" can neither enter nor create a directory of this name.
        test::write_text_file(peer_->jail() / "blocker", "a file where a directory is wanted");
    }

    Result<std::string> upload(const CustomSftpUploadConfig& config, const UploadControl& control,
                               const std::string& name = "s.png") {
        // FTP, FTPS and SFTP share this entry point, and config.protocol picks between them.
        // KnownHostsFiles stays empty because SSH host keys play no part in FTP.
        return upload_png_via_sftp(config, base64_encode(png_), name, control, KnownHostsFiles{}, 1);
    }

    // Declared before peer_, which keeps a reference to it, so the peer is destroyed while the
    // folder still exists.
    ScratchDir dir_;
    std::unique_ptr<FtpPeer> peer_;
    UploadControl tls_;
    // Line endings, a zero and 255 are included because a text-mode transfer or a C string copy
    // would alter them.
    std::vector<std::uint8_t> png_ = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', '\r', '\n', 0, 255};
};

TEST_F(FtpUploadTest, BothProtocolsEnterOrWalkTheRemoteDirectoryAndStoreTheExactBytes) {
    struct Case {
        const char* remote_path;
        const char* stored_at;  // inside the jail
    };
    const Case cases[] = {
        {"/srv/img/", "srv/img"},       // made on the way: /srv, then /srv/img
        {".", "home"},                  // the login directory, without a directory command
        {"existing", "home/existing"},  // a relative path that can be entered as written
        {"uploads", "uploads"},         // one that cannot, walked as /uploads
    };
    // The rounds share one jail: "ftp" finds "srv/img" and "uploads" missing and has them made,
    // while "ftps" then meets them in place.
    for (const char* protocol : {"ftp", "ftps"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(protocol) + " " + c.remote_path);
            // A name per protocol keeps the second round from passing on the file that the first
            // one stored.
            const std::string name = std::string(protocol) + ".png";
            auto url = upload(peer_->config(protocol, c.remote_path), tls_, name);
            ASSERT_TRUE(url.ok()) << url.error();
            EXPECT_EQ(url.value(), "https://files.example.org/" + name);
            EXPECT_EQ(test::read_bytes(peer_->jail() / c.stored_at / name), png_);
        }
    }
}

TEST_F(FtpUploadTest, FailuresCarryTheKeyOfTheStepThatFailed) {
    UploadControl system_roots;  // the test CA is not among the system's trusted roots
    struct Case {
        const char* name;
        const char* protocol;
        const char* remote_path;
        const char* password;
        const UploadControl* control;
        const char* key;
        const char* path;  // the cwd error's path, or nullptr
    };
    const Case cases[] = {
        {"ftps refuses a certificate it cannot verify", "ftps", ".", kPassword, &system_roots,
         "errors.upload.ftpsUpgradeFailed", nullptr},
        {"ftp wrong password", "ftp", ".", "wrong", &tls_, "errors.upload.ftpLoginFailed", nullptr},
        {"ftps wrong password", "ftps", ".", "wrong", &tls_, "errors.upload.ftpsLoginFailed", nullptr},
        {"ftp walk blocked by a file", "ftp", "/blocker/x", kPassword, &tls_, "errors.upload.ftpCwdFailed", "/blocker"},
        {"ftps walk blocked by a file", "ftps", "/blocker/x/", kPassword, &tls_, "errors.upload.ftpsCwdFailed",
         "/blocker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomSftpUploadConfig config = peer_->config(c.protocol, c.remote_path);
        config.password = c.password;
        auto url = upload(config, *c.control);
        ASSERT_FALSE(url.ok());
        const Json error = Json::parse(url.error());
        EXPECT_EQ(error["key"], c.key) << url.error();
        EXPECT_FALSE(error["params"]["error"].get<std::string>().empty());
        if (c.path != nullptr) {
            // For "/blocker/x" the walk stops at its first step, so the error names "/blocker" and
            // not the whole remote path.
            EXPECT_EQ(error["params"]["path"], c.path);
        }
    }
}

TEST_F(FtpUploadTest, FtpsRefusesACertificateIssuedForAnotherName) {
    // The test CA is trusted and the server is reached on loopback under each name; only the
    // name decides. The certificate names 127.0.0.1 and localhost.
    const std::string port = std::to_string(peer_->port());
    struct Case {
        const char* host;
        bool accepted;
    };
    for (const Case& c : {Case{"localhost", true}, Case{"files.other-name.test", false}}) {
        SCOPED_TRACE(c.host);
        CustomSftpUploadConfig config = peer_->config("ftps", "named");
        config.host = c.host;
        UploadControl control = tls_;
        // Each entry reads host:port:connect-host:connect-port. The connection goes to loopback
        // while the certificate is still checked against the host name, so the made-up name needs
        // no DNS entry.
        control.connect_to = {std::string(c.host) + ":" + port + ":127.0.0.1:" + port};
        const std::string name = std::string(c.host) + ".png";

        auto url = upload(config, control, name);

        if (c.accepted) {
            ASSERT_TRUE(url.ok()) << url.error();
            EXPECT_EQ(test::read_bytes(peer_->jail() / "named" / name), png_);
            continue;
        }
        ASSERT_FALSE(url.ok());
        const Json error = Json::parse(url.error());
        EXPECT_EQ(error["key"], "errors.upload.ftpsUpgradeFailed") << url.error();
        // The name that did not match has to appear in the message, or the user could not tell
        // this from an untrusted issuer.
        EXPECT_NE(error["params"]["error"].get<std::string>().find(c.host), std::string::npos) << url.error();
        // The refusal has to come before the transfer, so nothing may be stored under this name.
        EXPECT_FALSE(std::filesystem::exists(peer_->jail() / "named" / name));
    }
}

TEST(FtpUploadLimits, AServerThatNeverGreetsFailsWithinTheStallTime) {
    test::SilentServer silent;
    CustomSftpUploadConfig config;
    config.enabled = true;
    config.label = "Silent";
    config.protocol = "ftps";
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(silent.port());
    config.username = "u";
    config.password = "p";
    config.remote_path = ".";
    config.public_base_url = "https://x.test";
    UploadControl control;
    control.connect_timeout = std::chrono::milliseconds(500);
    // The one-second stall time should end the attempt. The bound of 20 seconds at the end leaves
    // room for a slow machine and still catches a hang.
    control.stall_timeout = std::chrono::seconds(1);

    const auto started = std::chrono::steady_clock::now();
    // The payload decodes to four bytes (137, then "PNG"), so it gets past the base64 check and
    // the failure comes from the connection.
    auto url = upload_png_via_sftp(config, "iVBORw==", "a.png", control, KnownHostsFiles{}, 1);

    ASSERT_FALSE(url.ok());
    EXPECT_EQ(Json::parse(url.error())["key"], "errors.upload.ftpsConnectFailed") << url.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace quillframe
