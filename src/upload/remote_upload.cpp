/*
 * Uploads one PNG to the user's server over SFTP, FTP or FTPS, whichever the settings name, and
 * returns its public address. Target, payload and file name are all checked before the transfer
 * starts, so bad input never reaches the server. The two paths differ in how they hold the image:
 * SFTP sends it from a decoded buffer, FTP from its Base64 form.
 */
#include "upload/remote_upload.h"

#include "imaging/png_payload.h"
#include "upload/curl_transfer.h"
#include "upload/ftp_upload.h"
#include "upload/remote_file_name.h"
#include "upload/sftp_upload.h"

namespace quillframe {

Result<std::string> upload_png_via_sftp(const CustomSftpUploadConfig& config, std::string_view png_base64,
                                        const std::optional<std::string>& filename, const UploadControl& control,
                                        const KnownHostsFiles& known_hosts, std::int64_t now_millis) {
    auto target = validate_config(config);
    if (!target.ok()) return Error{target.error()};
    if (target.value().protocol == RemoteProtocol::Sftp) {
        auto bytes = decode_png_payload(png_base64);
        if (!bytes.ok()) return Error{bytes.error()};
        // The resolved name is used for both the upload and the public address, so the two agree
        // even when it was made from now_millis.
        auto name = resolve_filename(filename, now_millis);
        if (!name.ok()) return Error{name.error()};
        auto sent = upload_via_sftp(target.value(), bytes.value(), name.value(), control, known_hosts);
        if (!sent.ok()) return Error{sent.error()};
        return build_public_url(target.value().public_base_url, name.value());
    }
    // FTP checks the payload first and decodes it again while it is sent, so the image is never
    // held decoded whole.
    auto payload = scan_png_payload(png_base64, [](std::span<const std::uint8_t> /*piece*/) {});
    if (!payload.ok()) return Error{payload.error()};
    auto name = resolve_filename(filename, now_millis);
    if (!name.ok()) return Error{name.error()};
    // `payload` stays in scope until the upload has returned, as the body is built from its value.
    Base64Body body(payload.value());
    auto sent = upload_via_ftp(target.value(), body, name.value(), control);
    if (!sent.ok()) return Error{sent.error()};
    return build_public_url(target.value().public_base_url, name.value());
}

}  // namespace quillframe
