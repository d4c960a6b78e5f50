#include "commands/upload.h"

#include "shell/command_table.h"
#include "upload/remote_file_name.h"
#include "upload/remote_upload.h"
#include "upload/s3_upload.h"
#include "util/env.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace quillframe {

namespace {

/// Never destroyed: an upload thread may still be running while the process exits.
RunningUploads& running_uploads() {
    static auto* uploads = new RunningUploads;
    return *uploads;
}

/// Under automation, QUILLFRAME_TEST_CA_FILE names the CA bundle that FTPS and S3 trust in place
/// of the system's roots, so the tests can run TLS peers with their own CA.
std::optional<std::string> automation_ca_file() {
    auto automation = env_utf8("QUILLFRAME_AUTOMATION");
    if (!automation.has_value() || *automation != "1") return std::nullopt;
    auto file = env_utf8("QUILLFRAME_TEST_CA_FILE");
    if (!file.has_value() || file->empty()) return std::nullopt;
    return file;
}

/// The arguments every remote upload takes besides its id.
struct UploadCall {
    Json config;
    std::string png_base64;
    std::optional<std::string> filename;
};

Result<UploadCall> read_upload_call(const CommandCall& call) {
    auto config = call.arg<JsonObject>("config");
    if (!config.ok()) return Error{config.error()};
    auto payload = call.arg<std::string>("pngBase64");
    if (!payload.ok()) return Error{payload.error()};
    auto filename = call.optional_arg<std::string>("filename");
    if (!filename.ok()) return Error{filename.error()};
    return UploadCall{std::move(config).value().value, std::move(payload).value(), std::move(filename).value()};
}

Result<std::string> send_sftp(const UploadCall& args, const UploadControl& control) {
    auto config = parse_remote_config(args.config);
    if (!config.ok()) return Error{config.error()};
    return upload_png_via_sftp(config.value(), args.png_base64, args.filename, control, default_known_hosts_files(),
                               epoch_millis_now());
}

Result<std::string> send_s3(const UploadCall& args, const UploadControl& control) {
    auto config = parse_s3_config(args.config);
    if (!config.ok()) return Error{config.error()};
    return upload_png_via_s3(config.value(), args.png_base64, args.filename, control, epoch_millis_now());
}

using SendUpload = Result<std::string> (*)(const UploadCall&, const UploadControl&);

/// Runs `send` on a thread of its own and replies from the main thread when it ends: a transfer
/// may wait on a server for long, so it never takes a thread of the worker pool. The arguments are
/// read here and moved to the thread, so the payload is copied out of the call once. The upload is
/// listed under the call's `uploadId` before the thread starts, so a cancel sent right after the
/// upload finds it.
AsyncHandler on_own_thread(Scheduler& scheduler, SendUpload send) {
    return [&scheduler, send](const CommandCall& call, Reply reply) {
        auto upload_id = call.optional_arg<std::string>("uploadId");
        if (!upload_id.ok()) {
            reply(fail(upload_id.error()));
            return;
        }
        auto args = read_upload_call(call);
        if (!args.ok()) {
            reply(fail(args.error()));
            return;
        }
        auto control = std::make_shared<UploadControl>();
        control->ca_file = automation_ca_file();
        const std::optional<std::string> id = upload_id.value();
        if (id.has_value()) running_uploads().add(*id, control->cancel);
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        auto finish = [&scheduler, shared_reply, control, id](Result<Json> outcome) {
            if (id.has_value()) running_uploads().remove(*id, control->cancel.get());
            scheduler.run_on_main(
                [shared_reply, outcome = std::move(outcome)]() mutable { (*shared_reply)(std::move(outcome)); });
        };
        try {
            std::thread([command = call.command, args = std::move(args).value(), send, control, finish]() {
                try {
                    Result<std::string> url = send(args, *control);
                    finish(url.ok() ? Result<Json>(Json(url.value())) : fail(url.error()));
                } catch (const std::exception& error) {
                    finish(fail("command `" + command + "` failed: " + error.what()));
                }
            }).detach();
        } catch (const std::system_error& error) {
            if (id.has_value()) running_uploads().remove(*id, control->cancel.get());
            (*shared_reply)(fail("command `" + call.command + "` could not start a thread: " + error.what()));
        }
    };
}

}  // namespace

void register_upload_commands(CommandTable& table, Scheduler& scheduler) {
    table.add_async("upload_png_via_sftp", on_own_thread(scheduler, send_sftp));
    table.add_async("upload_png_via_s3", on_own_thread(scheduler, send_s3));
    table.add_main("cancel_remote_upload", [](const CommandCall& call) -> Result<Json> {
        auto id = call.arg<std::string>("uploadId");
        if (!id.ok()) return fail(id.error());
        return Json(running_uploads().cancel(id.value()));
    });
}

}  // namespace quillframe
