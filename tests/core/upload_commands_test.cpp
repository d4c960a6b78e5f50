#include "commands/upload.h"
#include "shell/command_table.h"
#include "shell/glib_scheduler.h"

#include "remote_peer_support.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace quillframe {
namespace {

CommandCall call_of(std::string command, Json args) {
    CommandCall call;
    call.command = std::move(command);
    call.args = std::move(args);
    return call;
}

/// Turns the default main loop until `done` holds or `limit` has passed; true when it holds.
template <typename Done>
bool run_main_loop_until(Done done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (g_main_context_iteration(nullptr, FALSE) == FALSE) g_usleep(2000);
    }
    return true;
}

// More stalled uploads than the worker pool has threads, against a server that accepts the
// connection and never says a word: a worker command sent after them must still be answered
// while every upload is still waiting, and each upload then ends when it is cancelled.
TEST(UploadCommands, StalledUploadsHoldNoWorkerAndEachEndsWhenCancelled) {
    test::SilentServer silent;
    GlibScheduler scheduler;
    CommandTable table(scheduler);
    register_upload_commands(table, scheduler);
    table.add_worker("probe", [](const CommandCall&) -> Result<Json> { return Json("answered"); });

    constexpr int kUploads = 6;
    std::map<std::string, Result<Json>> upload_replies;
    for (int i = 0; i < kUploads; ++i) {
        const std::string id = "stalled-" + std::to_string(i);
        Json config = {{"enabled", true},          {"label", "Silent"},
                       {"protocol", "sftp"},       {"host", "127.0.0.1"},
                       {"port", silent.port()},    {"username", "u"},
                       {"authMethod", "password"}, {"password", "p"},
                       {"remotePath", "up"},       {"publicBaseUrl", "https://x.test"}};
        table.dispatch(
            call_of("upload_png_via_sftp",
                    {{"config", config}, {"pngBase64", "iVBORw=="}, {"filename", "a.png"}, {"uploadId", id}}),
            [&upload_replies, id](Result<Json> outcome) { upload_replies.emplace(id, std::move(outcome)); });
    }

    std::optional<Result<Json>> probe;
    table.dispatch(call_of("probe", Json::object()), [&probe](Result<Json> outcome) { probe = std::move(outcome); });
    // The app's own connect limit is 20 s; on a shared pool the probe would wait for it.
    ASSERT_TRUE(run_main_loop_until([&] { return probe.has_value(); }, std::chrono::seconds(15)))
        << "a worker command waited behind stalled uploads";
    ASSERT_TRUE(probe->ok());
    EXPECT_EQ(probe->value(), "answered");
    EXPECT_TRUE(upload_replies.empty()) << "an upload to the silent server ended on its own";

    for (int i = 0; i < kUploads; ++i) {
        std::optional<Result<Json>> cancelled;
        table.dispatch(call_of("cancel_remote_upload", {{"uploadId", "stalled-" + std::to_string(i)}}),
                       [&cancelled](Result<Json> outcome) { cancelled = std::move(outcome); });
        ASSERT_TRUE(cancelled.has_value() && cancelled->ok());
        EXPECT_EQ(cancelled->value(), true);
    }
    ASSERT_TRUE(run_main_loop_until([&] { return upload_replies.size() == kUploads; }, std::chrono::seconds(60)));
    for (const auto& [id, outcome] : upload_replies) {
        SCOPED_TRACE(id);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), "errors.upload.cancelled");
    }
}

}  // namespace
}  // namespace quillframe
