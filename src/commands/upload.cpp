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

/// The arguments every remote upload takes.
struct UploadCall {
    Json config;
    std::string png_base64;
    std::optional<std::string> filename;
    std::optional<std::string> upload_id;
};

Result<UploadCall> read_upload_call(const CommandCall& call) {
    auto config = call.arg<JsonObject>("config");
    if (!config.ok()) return Error{config.error()};
    auto payload = call.arg<std::string>("pngBase64");
    if (!payload.ok()) return Error{payload.error()};
    auto filename = call.optional_arg<std::string>("filename");
    if (!filename.ok()) return Error{filename.error()};
    auto upload_id = call.optional_arg<std::string>("uploadId");
    if (!upload_id.ok()) return Error{upload_id.error()};
    return UploadCall{std::move(config).value().value, std::move(payload).value(), std::move(filename).value(),
                      std::move(upload_id).value()};
}

/// Runs `send` with a fresh control, listed under the call's upload id while it runs.
template <typename Send>
Result<Json> run_listed(const UploadCall& call, Send send) {
    UploadControl control;
    control.ca_file = automation_ca_file();
    if (call.upload_id.has_value()) running_uploads().add(*call.upload_id, control.cancel);
    Result<std::string> url = send(control);
    if (call.upload_id.has_value()) running_uploads().remove(*call.upload_id, control.cancel.get());
    if (!url.ok()) return fail(url.error());
    return Json(url.value());
}

Result<Json> sftp_command(const CommandCall& call) {
    auto args = read_upload_call(call);
    if (!args.ok()) return fail(args.error());
    auto config = parse_remote_config(args.value().config);
    if (!config.ok()) return fail(config.error());
    return run_listed(args.value(), [&](const UploadControl& control) {
        return upload_png_via_sftp(config.value(), args.value().png_base64, args.value().filename, control,
                                   default_known_hosts_files(), epoch_millis_now());
    });
}

Result<Json> s3_command(const CommandCall& call) {
    auto args = read_upload_call(call);
    if (!args.ok()) return fail(args.error());
    auto config = parse_s3_config(args.value().config);
    if (!config.ok()) return fail(config.error());
    return run_listed(args.value(), [&](const UploadControl& control) {
        return upload_png_via_s3(config.value(), args.value().png_base64, args.value().filename, control,
                                 epoch_millis_now());
    });
}

/// Runs `command` on a thread of its own and replies from the main thread when it ends. A transfer
/// may wait on a server for long, so it never takes a thread of the worker pool.
AsyncHandler on_own_thread(Scheduler& scheduler, Result<Json> (*command)(const CommandCall&)) {
    return [&scheduler, command](const CommandCall& call, Reply reply) {
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        auto finish = [&scheduler, shared_reply](Result<Json> outcome) {
            scheduler.run_on_main(
                [shared_reply, outcome = std::move(outcome)]() mutable { (*shared_reply)(std::move(outcome)); });
        };
        try {
            std::thread([call, command, finish]() {
                try {
                    finish(command(call));
                } catch (const std::exception& error) {
                    finish(fail("command `" + call.command + "` failed: " + error.what()));
                }
            }).detach();
        } catch (const std::system_error& error) {
            (*shared_reply)(fail("command `" + call.command + "` could not start a thread: " + error.what()));
        }
    };
}

}  // namespace

void register_upload_commands(CommandTable& table, Scheduler& scheduler) {
    table.add_async("upload_png_via_sftp", on_own_thread(scheduler, sftp_command));
    table.add_async("upload_png_via_s3", on_own_thread(scheduler, s3_command));
    table.add_main("cancel_remote_upload", [](const CommandCall& call) -> Result<Json> {
        auto id = call.arg<std::string>("uploadId");
        if (!id.ok()) return fail(id.error());
        return Json(running_uploads().cancel(id.value()));
    });
}

}  // namespace quillframe
