// S3 uploads against s3rver behind a proxy that checks Signature Version 4 the way S3 does
// (tests/peers/s3_peer.mjs; s3rver stores objects but checks no signature, so the proxy is the
// real check). Path-style requests go to its plain HTTP port; virtual-hosted requests for the
// Amazon host names reach its HTTPS port, verified against a test CA.

#include "upload/s3_upload.h"
#include "remote_peer_support.h"
#include "spawned_process.h"
#include "util/base64.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace quillframe {
namespace {

using test::ScratchDir;

constexpr const char* kAccessKeyId = "AKIDQUILLFRAMETEST";
constexpr const char* kSecret = "quillframe/test+secret";

// libcurl's write callback. The data has no terminating NUL, so its length is passed on, and
// returning any other count than the one received would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

// Starts a peer of its own for each test, so an object stored by one test cannot satisfy another.
// Uploads go through the checking proxy, while stored() asks s3rver directly and so shows what
// really arrived.
class S3UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The certificate files must exist before the peer starts, because their paths are among
        // its arguments. The name is the virtual host that the TLS test connects to.
        test::make_test_certificates(dir_, "DNS:shots.s3.eu-central-1.amazonaws.com");
        const auto script = std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / "s3_peer.mjs";
        peer_ = test::SpawnedProcess::start({"node", script.string(), (dir_ / "data").string(),
                                             (dir_ / "server.pem").string(), (dir_ / "server.key").string()});
        ASSERT_NE(peer_, nullptr);
        // The peer reports its ports as one line of JSON. Waiting for that line also waits for the
        // start, and an empty line means that it failed or took longer than a minute.
        const std::string line = peer_->read_line(std::chrono::seconds(60));
        ASSERT_FALSE(line.empty()) << "the S3 peer did not start";
        const Json ports = Json::parse(line);
        http_port_ = ports["http"];
        https_port_ = ports["https"];
        s3rver_port_ = ports["s3rver"];
    }

    [[nodiscard]] CustomS3UploadConfig config() const {
        CustomS3UploadConfig c;
        c.enabled = true;
        c.label = "Bucket";
        c.bucket = "shots";
        c.region = "eu-central-1";
        c.auth_method = "accessKey";
        c.access_key_id = kAccessKeyId;
        c.secret_access_key = kSecret;
        // Together with the file name "a b.png" this gives the key "team shots/a b.png": the
        // leading slash goes, one is added at the end, and the spaces have to survive signing and
        // encoding.
        c.key_prefix = "/team shots";
        // The blanks and the trailing slash must be trimmed before the address is used.
        c.endpoint = " http://127.0.0.1:" + std::to_string(http_port_) + "/ ";
        return c;
    }

    Result<std::string> upload(const CustomS3UploadConfig& config, const UploadControl& control = {}) {
        return upload_png_via_s3(config, base64_encode(png_), std::string("a b.png"), control, epoch_millis());
    }

    /// The object as s3rver stores it, read back path-style; "" when there is none.
    [[nodiscard]] std::string stored(const std::string& bucket, const std::string& encoded_key) const {
        std::string body;
        CURL* h = curl_easy_init();
        const std::string url = "http://127.0.0.1:" + std::to_string(s3rver_port_) + "/" + bucket + "/" + encoded_key;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        // Without this option a 404 would count as success and its error page would be returned as
        // the object's content.
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        const CURLcode code = curl_easy_perform(h);
        curl_easy_cleanup(h);
        return code == CURLE_OK ? body : "";
    }

    [[nodiscard]] std::string png_text() const { return {png_.begin(), png_.end()}; }

    static std::int64_t epoch_millis() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // Members are destroyed in reverse order, so the peer object goes before the directory that
    // holds its data and certificates.
    ScratchDir dir_;
    std::unique_ptr<test::SpawnedProcess> peer_;
    int http_port_ = 0;
    int https_port_ = 0;
    int s3rver_port_ = 0;
    /// Large enough to cross several of libcurl's read buffers, with a padded last Base64 group.
    std::vector<std::uint8_t> png_ = [] {
        std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0xff, ' ', '%'};
        std::uint32_t state = 7;
        // 300001 leaves a remainder of 1 when divided by 3, so the Base64 text ends in "==".
        while (bytes.size() < 300001) {
            // A fixed seed and wrapping unsigned arithmetic give the same bytes in each run. The
            // byte is taken from bits 16 to 23, as the low bits of such a generator repeat
            // quickly.
            state = state * 1103515245U + 12345U;
            bytes.push_back(static_cast<std::uint8_t>(state >> 16));
        }
        return bytes;
    }();
};

TEST_F(S3UploadTest, ASignedPathStylePutToAnEndpointWithAPortIsAcceptedAndStored) {
    auto url = upload(config());

    ASSERT_TRUE(url.ok()) << url.error();
    // With no public base the link is the bucket's Amazon address, even with a custom endpoint.
    EXPECT_EQ(url.value(), "https://shots.s3.eu-central-1.amazonaws.com/team shots/a b.png");
    // Reading back needs the encoded key, whereas the link above carries the plain one.
    EXPECT_EQ(stored("shots", "team%20shots/a%20b.png"), png_text());
}

TEST_F(S3UploadTest, AWrongSecretIsRefusedWith403AndTheXmlBody) {
    CustomS3UploadConfig wrong = config();
    wrong.secret_access_key = "not the secret";

    auto url = upload(wrong);

    ASSERT_FALSE(url.ok());
    const Json error = Json::parse(url.error());
    EXPECT_EQ(error["key"], "errors.s3.uploadFailed");
    EXPECT_EQ(error["params"]["status"], 403);
    const std::string message = error["params"]["message"];
    // rfind with position 0 tests for a prefix: it matches at the very start or not at all.
    EXPECT_EQ(message.rfind("<?xml", 0), 0u) << message;
    EXPECT_NE(message.find("<Code>SignatureDoesNotMatch</Code>"), std::string::npos) << message;
    // A refused upload must leave nothing behind in the store.
    EXPECT_EQ(stored("shots", "team%20shots/a%20b.png"), "");
}

TEST_F(S3UploadTest, AnAnonymousPutCarriesNoSignatureAndOnlyAnOpenBucketTakesIt) {
    CustomS3UploadConfig anonymous = config();
    // Blanks and capitals show that the mode is normalised on the real upload path too, not just
    // in validation.
    anonymous.auth_method = " Public ";
    anonymous.access_key_id = "";
    anonymous.secret_access_key = "";
    anonymous.bucket = "public-drop";
    anonymous.public_base_url = "https://cdn.example.org/drop/";

    auto url = upload(anonymous);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value(), "https://cdn.example.org/drop/team shots/a b.png");
    EXPECT_EQ(stored("public-drop", "team%20shots/a%20b.png"), png_text());

    // Only the bucket changes, so the 403 comes from the bucket's access rule and not from the
    // shape of the request.
    anonymous.bucket = "shots";
    auto refused = upload(anonymous);
    ASSERT_FALSE(refused.ok());
    const Json error = Json::parse(refused.error());
    EXPECT_EQ(error["params"]["status"], 403);
    EXPECT_NE(error["params"]["message"].get<std::string>().find("AccessDenied"), std::string::npos);
}

TEST_F(S3UploadTest, WithoutAnEndpointTheBucketIsAddressedByItsVirtualHostOverVerifiedTls) {
    CustomS3UploadConfig amazon = config();
    amazon.endpoint = "";
    UploadControl control;
    // The entry has libcurl's form host:port:connect-host:connect-port. The connection goes to the
    // local peer, while the Amazon name remains the one used for the Host header and the
    // certificate check.
    control.connect_to = {"shots.s3.eu-central-1.amazonaws.com:443:127.0.0.1:" + std::to_string(https_port_)};

    // The test CA is not a system root: the certificate is refused until it is trusted.
    auto untrusted = upload(amazon, control);
    ASSERT_FALSE(untrusted.ok());
    EXPECT_EQ(Json::parse(untrusted.error())["key"], "errors.s3.httpRequestFailed") << untrusted.error();

    // Trusting the CA is the sole difference from the refused attempt, which shows that the first
    // failure was about the certificate.
    control.ca_file = (dir_ / "ca.pem").string();
    auto url = upload(amazon, control);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value(), "https://shots.s3.eu-central-1.amazonaws.com/team shots/a b.png");
    EXPECT_EQ(stored("shots", "team%20shots/a%20b.png"), png_text());
}

TEST(S3UploadLimits, AnEndpointThatNeverAnswersFailsWithinTheStallTime) {
    test::SilentServer silent;
    CustomS3UploadConfig config;
    config.enabled = true;
    config.label = "Silent";
    config.bucket = "b";
    config.region = "r";
    config.auth_method = "none";
    config.endpoint = "http://127.0.0.1:" + std::to_string(silent.port());
    UploadControl control;
    // One second keeps the test short. The 20 seconds allowed below are a loose bound for slow
    // machines, and still reveal an upload that hangs.
    control.stall_timeout = std::chrono::seconds(1);

    const auto started = std::chrono::steady_clock::now();
    // "iVBORw==" is valid Base64 for four bytes, so the upload gets past the payload check and
    // reaches the network.
    auto url = upload_png_via_s3(config, "iVBORw==", std::string("a.png"), control, 0);

    ASSERT_FALSE(url.ok());
    EXPECT_EQ(Json::parse(url.error())["key"], "errors.s3.httpRequestFailed") << url.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace quillframe
