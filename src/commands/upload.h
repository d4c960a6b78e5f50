#pragma once

namespace quillframe {

class CommandTable;
class Scheduler;

/// upload_png_via_sftp, upload_png_via_s3 and cancel_remote_upload. Each upload runs on a thread
/// of its own with connect and stall time-outs, so a stalled server holds no worker that captures
/// and other commands need; the reply comes when the transfer has ended.
void register_upload_commands(CommandTable& table, Scheduler& scheduler);

}  // namespace quillframe
