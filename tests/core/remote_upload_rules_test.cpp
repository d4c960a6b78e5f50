// The pure rules of uploads to the user's own server: the order of the configuration checks,
// the remote file name, the public URL and the directory plans of SFTP and FTP.

#include "upload/ftp_upload.h"
#include "upload/remote_file_name.h"
#include "upload/remote_target.h"
#include "upload/remote_upload.h"
#include "upload/sftp_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillframe {
namespace {

// A record that passes validation as it stands; tests change single members of it. The spaces
// around host, user name, password, path and URL are deliberate, because they show which values
// are trimmed.
Json complete_sftp_record() {
    return {{"enabled", true},
            {"label", "My server"},
            {"protocol", "sftp"},
            {"host", " example.org "},
            {"port", 2222},
            {"username", " ann "},
            {"authMethod", "password"},
            {"password", " pw "},
            {"privateKeyPath", ""},
            {"privateKeyPassphrase", ""},
            {"remotePath", " /srv/img/ "},
            {"publicBaseUrl", " https://x.test/i// "}};
}

// Runs the two stages in order: parsing refuses members of the wrong type or range, and validation
// then refuses values that make no usable target. A parse error therefore hides any validation
// error.
std::string validation_error(const Json& record) {
    auto config = parse_remote_config(record);
    if (!config.ok()) return config.error();
    auto target = validate_config(config.value());
    return target.ok() ? "valid" : target.error();
}

TEST(RemoteUploadValidation, TheFirstFailingCheckInTheFixedOrderIsReported) {
    struct Case {
        const char* name;
        Json changes;
        const char* expected;
    };
    // Several cases break two rules at once, and the expected text names the one checked first.
    // With a blank public base and the protocol "gopher", for example, the base is reported, so
    // that check comes before the protocol check. Such pairs pin the order; a case with a single
    // fault would pass in any order.
    const Case cases[] = {
        {"disabled wins over everything",
         {{"enabled", false}, {"label", ""}, {"protocol", "gopher"}},
         "errors.custom_remote_upload_provider_is_disabled"},
        {"blank label before blank host",
         {{"label", "  "}, {"host", ""}},
         "errors.upload.custom_upload_label_is_required"},
        {"blank host", {{"host", " \t"}, {"username", ""}}, "errors.upload.custom_upload_host_is_required"},
        {"blank username", {{"username", ""}, {"remotePath", ""}}, "errors.upload.custom_upload_username_is_required"},
        {"blank remote path",
         {{"remotePath", " "}, {"publicBaseUrl", ""}},
         "errors.upload.custom_upload_remote_path_is_required"},
        {"blank public base",
         {{"publicBaseUrl", ""}, {"protocol", "gopher"}},
         "errors.upload.custom_upload_public_base_url_is_required"},
        {"unknown protocol", {{"protocol", "scp"}}, "errors.upload.protocol_must_be_sftp_ftp_or_ftps"},
        {"sftp password blank",
         {{"password", "   "}},
         "errors.upload.password_is_required_for_password_authentication"},
        {"sftp private key without a path",
         {{"authMethod", "privateKey"}, {"privateKeyPath", " "}},
         "errors.upload.private_key_path_is_required_for_privatekey_auth"},
        {"sftp unknown method",
         {{"authMethod", "kerberos"}},
         "errors.upload.authmethod_must_be_password_privatekey_or_sshage"},
        {"ftp with a key even when a password is set",
         {{"protocol", "ftp"}, {"authMethod", "privateKey"}},
         "errors.upload.ftp_ftps_only_supports_password_authentication"},
        {"ftps blank password",
         {{"protocol", " FTPS "}, {"password", ""}},
         "errors.upload.password_is_required_for_ftp_ftps"},
        {"ssh agent needs no password", {{"authMethod", " SSHAgent "}, {"password", ""}}, "valid"},
        {"protocol and method default to sftp and password", {{"protocol", nullptr}, {"authMethod", nullptr}}, "valid"},
        {"a port outside 16 bits is refused",
         {{"port", 70000}},
         "invalid config member `port`: expected a whole number from 0 to 65535"},
        {"a host that is not text is refused", {{"host", 12}}, "invalid config member `host`: expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so changes do not carry over to the next one.
        Json record = complete_sftp_record();
        // Assignment replaces a member but does not remove it. The nullptr changes therefore store
        // a JSON null, and the defaults have to apply to null as well.
        for (const auto& [key, value] : c.changes.items()) record[key] = value;
        EXPECT_EQ(validation_error(record), c.expected);
    }
}

TEST(RemoteUploadValidation, AValidTargetIsTrimmedExceptForThePassword) {
    auto config = parse_remote_config(complete_sftp_record());
    ASSERT_TRUE(config.ok()) << config.error();
    auto target = validate_config(config.value());
    ASSERT_TRUE(target.ok()) << target.error();
    EXPECT_EQ(target.value().host, "example.org");
    EXPECT_EQ(target.value().username, "ann");
    // The password keeps its spaces because they may belong to it. One made of spaces alone is
    // still refused as blank, as the table above shows.
    EXPECT_EQ(target.value().password, " pw ");
    // Only the surrounding spaces are removed; the trailing slash stays and is dealt with when
    // directories and file paths are built.
    EXPECT_EQ(target.value().remote_path, "/srv/img/");
    EXPECT_EQ(target.value().port, 2222);
}

TEST(RemoteUploadValidation, AMissingPortIsTheProtocolsUsualOne) {
    Json record = complete_sftp_record();
    // Here the member is removed, not set to null. The default is filled in while parsing, before
    // validation, so parsing must already recognise "FTPS" in capitals to choose 21 over 22.
    record.erase("port");
    EXPECT_EQ(parse_remote_config(record).value().port, 22);
    record["protocol"] = "FTPS";
    EXPECT_EQ(parse_remote_config(record).value().port, 21);
}

TEST(RemoteUploadValidation, ThePayloadIsCheckedAfterTheConfigurationAndBeforeAnyConnection) {
    auto config = parse_remote_config(complete_sftp_record()).value();
    // No known hosts files are named, and none are needed: each call below must return before a
    // connection is tried.
    const KnownHostsFiles nowhere{};
    const UploadControl control;
    EXPECT_EQ(upload_png_via_sftp(config, "  ", std::nullopt, control, nowhere, 1).error(),
              "errors.upload.png_payload_is_empty");
    // The "$" is outside the base64 alphabet. The error is a JSON text with a key and parameters,
    // and only its start is compared because the decoder's own message follows.
    EXPECT_EQ(upload_png_via_sftp(config, "a$b=", std::nullopt, control, nowhere, 1)
                  .error()
                  .rfind(R"({"key":"errors.invalidPngBase64","params":{"error":)", 0),
              0u);
    // This payload is well-formed base64, so the check goes on to the file name and fails there.
    EXPECT_EQ(upload_png_via_sftp(config, "iVBORw==", std::string("../x.png"), control, nowhere, 1).error(),
              "errors.filename_must_not_contain_path_separators");
    config.enabled = false;
    // The payload is empty too, yet the disabled provider is reported, which shows that the
    // configuration is checked first.
    EXPECT_EQ(upload_png_via_sftp(config, "", std::nullopt, control, nowhere, 1).error(),
              "errors.custom_remote_upload_provider_is_disabled");
}

TEST(RemoteFileName, GivenNamesAreTrimmedAndCheckedBlankOnesAreGenerated) {
    struct Case {
        std::optional<std::string> given;
        const char* expected;
    };
    // Trimming comes before the checks, and a name that passes keeps its case and gets no
    // extension added. Two dots in a row are refused anywhere in the name, so "x..png" fails
    // although it has no separator. A missing name and one made of spaces are treated alike.
    const Case cases[] = {
        {std::string(" shot 1.PNG "), "shot 1.PNG"},
        {std::string("noext"), "noext"},
        {std::nullopt, "quillframe-1700000000123.png"},
        {std::string("   "), "quillframe-1700000000123.png"},
        {std::string("a/b.png"), "errors.filename_must_not_contain_path_separators"},
        {std::string("a\\b.png"), "errors.filename_must_not_contain_path_separators"},
        {std::string("x..png"), "errors.filename_must_not_contain_path_separators"},
        {std::string(".."), "errors.filename_must_not_contain_path_separators"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.value_or("<null>"));
        // The fixed number stands in for the current time and reappears in a generated name, which
        // makes that name predictable.
        auto name = resolve_filename(c.given, 1700000000123);
        // Name and error share one expected column, so a case passes only if the right one of the
        // two comes back.
        EXPECT_EQ(name.ok() ? name.value() : name.error(), c.expected);
    }
}

TEST(RemoteFileName, ThePublicUrlJoinsTheBaseWithoutItsTrailingSlashesAndTheBareName) {
    EXPECT_EQ(build_public_url(" https://img.example.org/shots// ", "s.png"), "https://img.example.org/shots/s.png");
    // The name is appended as it stands: the space and the "#" are not percent-encoded.
    EXPECT_EQ(build_public_url("https://h.test", "a b#1.png"), "https://h.test/a b#1.png");
}

TEST(RemoteDirectories, FtpStaysInTheLoginDirectoryOrTriesThePathThenWalksItAsAbsolute) {
    struct Case {
        const char* remote_path;
        bool stays;
        const char* direct;
        std::vector<std::string> walk;
    };
    // The direct path loses only its trailing slashes, so "a//b/" becomes "a//b". The walk drops
    // empty components and starts from the root, giving "/a" and then "/a/b". A relative path such
    // as "uploads" is thus first tried relative to the login directory and then walked as
    // "/uploads". When the plan is to stay, both parts are empty.
    const Case cases[] = {
        {".", true, "", {}},
        {"./", true, "", {}},
        {"/", true, "", {}},
        {"/srv/img/", false, "/srv/img", {"/srv", "/srv/img"}},
        {"uploads", false, "uploads", {"/uploads"}},
        {"a//b/", false, "a//b", {"/a", "/a/b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote_path);
        const FtpDirectoryPlan plan = ftp_directory_plan(c.remote_path);
        EXPECT_EQ(plan.stay_in_login_directory, c.stays);
        EXPECT_EQ(plan.direct, c.direct);
        EXPECT_EQ(plan.walk, c.walk);
    }
}

TEST(RemoteDirectories, SftpBuildsThePathOneComponentAtATime) {
    // Each step extends the one before, so a parent comes before its child and directories can be
    // made one level at a time. An absolute path starts with "/" itself, and the doubled slash
    // adds no step.
    EXPECT_EQ(sftp_directory_steps("/srv//img/"), (std::vector<std::string>{"/", "/srv", "/srv/img"}));
    // The parts "." and ".." are kept as written and not resolved, so "./up" is a step even though
    // the path leaves it again.
    EXPECT_EQ(sftp_directory_steps("./up/../x"), (std::vector<std::string>{".", "./up", "./up/..", "./up/../x"}));
    // Exactly one slash joins directory and name, whether or not the directory ends in one. A
    // relative directory stays relative.
    EXPECT_EQ(sftp_remote_file("/srv/img/", "a.png"), "/srv/img/a.png");
    EXPECT_EQ(sftp_remote_file("up", "a.png"), "up/a.png");
}

}  // namespace
}  // namespace quillframe
