#pragma once

namespace quillframe {

class CommandTable;

/// upload_png_via_sftp, upload_png_via_s3 and cancel_remote_upload. Uploads run on the worker
/// pool with connect and stall time-outs; the reply comes when the transfer has ended.
void register_upload_commands(CommandTable& table);

}  // namespace quillframe
