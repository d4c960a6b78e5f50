/*
 * Uploads one file over FTP or FTPS through a CurlTransfer and turns a failure into the error of
 * the step it happened in. The remote path becomes a plan: the first run enters it with one CWD,
 * and only when that CWD fails does a second run walk it piece by piece and make missing
 * directories. trace_commands watches the commands libcurl sends and records the stage in
 * FtpTrace, which decides both on the second run and on the error key.
 */
#include "upload/ftp_upload.h"

#include "upload/curl_transfer.h"
#include "upload/upload_errors.h"

#include <curl/curl.h>

namespace quillframe {

namespace {

/// The step of the conversation a failure belongs to, read from the last command sent.
enum class FtpStage { Connect, Upgrade, Login, Cwd, Store };

// Starts at Connect, so a run that fails before any command listed below is sent counts as a
// connection failure. last_cwd keeps the argument of the latest CWD.
struct FtpTrace {
    FtpStage stage = FtpStage::Connect;
    std::string last_cwd;
};

int trace_commands(CURL* /*handle*/, curl_infotype type, char* data, std::size_t size, void* sink) {
    // Only sent commands move the stage; replies and libcurl's own notes arrive through the same
    // callback.
    if (type != CURLINFO_HEADER_OUT) return 0;
    auto* trace = static_cast<FtpTrace*>(sink);
    std::string_view line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::string_view verb = line.substr(0, line.find(' '));
    if (verb == "AUTH" || verb == "PBSZ" || verb == "PROT") {
        trace->stage = FtpStage::Upgrade;
    } else if (verb == "USER" || verb == "PASS") {
        trace->stage = FtpStage::Login;
    } else if (verb == "CWD" || verb == "MKD") {
        trace->stage = FtpStage::Cwd;
        // "CWD /a" gives "/a". MKD leaves last_cwd alone, since it follows a failed CWD for the
        // same directory.
        if (verb == "CWD" && line.size() > 4) trace->last_cwd = std::string(line.substr(4));
    } else if (verb == "TYPE" || verb == "PASV" || verb == "EPSV" || verb == "STOR") {
        trace->stage = FtpStage::Store;
    }
    // Commands not listed, such as PWD or QUIT, leave the stage as it was, so a closing QUIT does
    // not hide a failed CWD.
    return 0;
}

/// Each byte of a path piece that a URL may not hold as it is, percent-encoded.
std::string url_piece(std::string_view piece) {
    char* escaped = curl_easy_escape(nullptr, piece.data(), static_cast<int>(piece.size()));
    std::string out = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return out;
}

/// A URL whose path makes libcurl change into `directory` with one CWD ("" for none), then store.
std::string single_cwd_url(const RemoteTarget& target, std::string_view directory, std::string_view name) {
    // The slashes inside the directory are escaped too: "/a/b" and "x.png" give the path
    // "/%2Fa%2Fb/x.png".
    std::string url = "ftp://" + url_piece(target.host) + ":" + std::to_string(target.port) + "/";
    if (!directory.empty()) {
        std::string dir(directory);
        // A leading "/" is written as %2F so that libcurl sends it in the CWD.
        url += dir.front() == '/' ? "%2F" + url_piece(dir.substr(1)) : url_piece(dir);
        url += "/";
    }
    return url + url_piece(name);
}

/// A URL whose path makes libcurl walk "/" and then each piece, one CWD (and MKD) at a time.
std::string walk_url(const RemoteTarget& target, const std::vector<std::string>& walk, std::string_view name) {
    std::string url = "ftp://" + url_piece(target.host) + ":" + std::to_string(target.port) + "/%2F";
    // The position in the next step where its new piece starts. For "/a", "/a/b" it is 1, then 3,
    // adding "a/" and "b/", so with "x.png" the path is "/%2Fa/b/x.png".
    std::size_t previous = 1;
    for (const auto& step : walk) {
        url += url_piece(step.substr(previous)) + "/";
        previous = step.size() + 1;
    }
    return url + url_piece(name);
}

struct ProtocolKeys {
    const char* connect;
    const char* tls;
    const char* upgrade;
    const char* login;
    const char* cwd;
    const char* upload;
};

// Plain FTP never asks for TLS, so its tls and upgrade fields repeat the connect key.
constexpr ProtocolKeys kFtpKeys{"errors.upload.ftpConnectFailed", "errors.upload.ftpConnectFailed",
                                "errors.upload.ftpConnectFailed", "errors.upload.ftpLoginFailed",
                                "errors.upload.ftpCwdFailed",     "errors.upload.ftpUploadFailed"};
constexpr ProtocolKeys kFtpsKeys{"errors.upload.ftpsConnectFailed", "errors.upload.ftpsTlsFailed",
                                 "errors.upload.ftpsUpgradeFailed", "errors.upload.ftpsLoginFailed",
                                 "errors.upload.ftpsCwdFailed",     "errors.upload.ftpsUploadFailed"};

// Problems with the local TLS setup: engine, client certificate, cipher, CA file or revocation
// list. A server certificate that fails verification is not among them. failure() asks only in the
// Connect stage; once AUTH is sent, the upgrade key is used instead.
bool tls_setup_failure(CURLcode code) {
    return code == CURLE_SSL_ENGINE_NOTFOUND || code == CURLE_SSL_ENGINE_SETFAILED ||
           code == CURLE_SSL_ENGINE_INITFAILED || code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CIPHER ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CRL_BADFILE;
}

// One handle used for up to two runs. libcurl holds the address of trace_, so the session must
// stay in place; the target, body and control are not copied and must outlive it.
class FtpSession {
public:
    FtpSession(const RemoteTarget& target, BodySource& body, const UploadControl& control)
        : target_(target),
          keys_(target.protocol == RemoteProtocol::Ftps ? kFtpsKeys : kFtpKeys),
          transfer_(control, body) {
        if (!transfer_.ready()) return;
        CURL* h = transfer_.handle();
        curl_easy_setopt(h, CURLOPT_USERNAME, target.username.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, target.password.c_str());
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
        // libcurl calls the debug function only in verbose mode; without this line the stage would
        // stay at Connect and the second run would never happen.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, trace_commands);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &trace_);
        if (target.protocol == RemoteProtocol::Ftps) {
            // Makes the transfer fail when the server offers no TLS, instead of going on in clear
            // text.
            curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        }
    }

    /// Stores into the login directory, or into `directory` entered with one CWD.
    CURLcode store_after_single_cwd(std::string_view directory, std::string_view name) {
        return run(single_cwd_url(target_, directory, name), CURLFTPMETHOD_SINGLECWD, CURLFTP_CREATE_DIR_NONE);
    }

    /// Stores after walking the absolute steps, making each one that cannot be entered.
    CURLcode store_after_walk(const std::vector<std::string>& walk, std::string_view name) {
        return run(walk_url(target_, walk, name), CURLFTPMETHOD_MULTICWD, CURLFTP_CREATE_DIR_RETRY);
    }

    [[nodiscard]] bool cwd_failed(CURLcode code) const { return code != CURLE_OK && trace_.stage == FtpStage::Cwd; }

    /// The step's error for a failed run; `walk` names the running paths for a CWD failure.
    [[nodiscard]] std::string failure(CURLcode code, const std::vector<std::string>& walk) const {
        // Comes first because a cancelled run also ends with an error code and would be reported
        // as a failure of the step it had reached.
        if (transfer_.cancelled()) return kUploadCancelledKey;
        const std::string error = transfer_.error_text(code);
        switch (trace_.stage) {
            case FtpStage::Connect:
                if (tls_setup_failure(code)) return upload_error(keys_.tls, {{"error", error}});
                return upload_error(keys_.connect, {{"error", error}});
            case FtpStage::Upgrade:
                return upload_error(keys_.upgrade, {{"error", error}});
            case FtpStage::Login:
                return upload_error(keys_.login, {{"error", error}});
            case FtpStage::Cwd:
                return upload_error(keys_.cwd, {{"path", failed_path(walk)}, {"error", error}});
            case FtpStage::Store:
                break;
        }
        return upload_error(keys_.upload, {{"error", error}});
    }

    [[nodiscard]] bool ready() const { return transfer_.ready(); }

private:
    CURLcode run(const std::string& url, curl_ftpmethod method, curl_ftpcreatedir create) {
        // A second run would otherwise begin with the first one's Cwd stage, and a failure before
        // any listed command would pass for a CWD failure.
        trace_ = FtpTrace{};
        CURL* h = transfer_.handle();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(method));
        curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(create));
        return transfer_.perform();
    }

    /// The running path whose last piece the failed CWD named.
    [[nodiscard]] std::string failed_path(const std::vector<std::string>& walk) const {
        for (const auto& step : walk) {
            const std::size_t cut = step.rfind('/');
            // The walk sends single pieces, so last_cwd "b" with the steps "/a" and "/a/b" gives
            // "/a/b". When nothing matches, as for the opening "/", the argument itself is
            // returned.
            if (step.substr(cut + 1) == trace_.last_cwd || step == trace_.last_cwd) return step;
        }
        return trace_.last_cwd;
    }

    const RemoteTarget& target_;
    ProtocolKeys keys_;
    CurlTransfer transfer_;
    FtpTrace trace_;
};

}  // namespace

FtpDirectoryPlan ftp_directory_plan(std::string_view remote_path) {
    std::string path(remote_path);
    while (!path.empty() && path.back() == '/') path.pop_back();
    FtpDirectoryPlan plan;
    // Closing slashes are already gone, so "/" counts as empty here and, like ".", means the login
    // directory.
    if (path.empty() || path == ".") {
        plan.stay_in_login_directory = true;
        return plan;
    }
    plan.direct = path;
    std::string running;
    std::size_t start = 0;
    // Empty pieces are skipped: "/a//b/" gives direct "/a//b" and the walk "/a", "/a/b". A
    // relative "a/b" gives the same walk, counted from the root.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            running += "/" + path.substr(start, end - start);
            plan.walk.push_back(running);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return plan;
}

Status upload_via_ftp(const RemoteTarget& target, std::span<const std::uint8_t> bytes, std::string_view name,
                      const UploadControl& control) {
    SpanBody body(bytes);
    return upload_via_ftp(target, body, name, control);
}

Status upload_via_ftp(const RemoteTarget& target, BodySource& body, std::string_view name,
                      const UploadControl& control) {
    FtpSession session(target, body, control);
    const ProtocolKeys& keys = target.protocol == RemoteProtocol::Ftps ? kFtpsKeys : kFtpKeys;
    if (!session.ready()) return fail(upload_error(keys.connect, {{"error", "libcurl failed to start"}}));
    const FtpDirectoryPlan plan = ftp_directory_plan(target.remote_path);
    CURLcode code = session.store_after_single_cwd(plan.stay_in_login_directory ? "" : plan.direct, name);
    // Any other failure, such as a refused login, is reported at once. perform() rewinds the body,
    // so the second run sends it whole.
    if (session.cwd_failed(code) && !plan.stay_in_login_directory) {
        code = session.store_after_walk(plan.walk, name);
    }
    if (code != CURLE_OK) return fail(session.failure(code, plan.walk));
    return Unit{};
}

}  // namespace quillframe
