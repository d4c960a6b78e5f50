/*
 * Checks which credential names the secret commands accept and how they fail. The first tests call
 * the name check and the text helpers directly. The last one sends bad calls through a
 * CommandTable whose scheduler merely queues work, so the test decides when the worker and main
 * queues run and can see that nothing is answered early. Each call there must end in exactly one
 * error that does not contain the secret.
 */
#include "shell/secret_fields.h"
#include "shell/secrets.h"

#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace quillframe {
namespace {

TEST(SecretFields, OnlyTheFourCredentialPathsAreReachable) {
    for (const char* path :
         {"aiApiKey", "customSftp.password", "customSftp.privateKeyPassphrase", "customS3.secretAccessKey"}) {
        auto checked = checked_secret_field(path);
        ASSERT_TRUE(checked.ok()) << path;
        EXPECT_EQ(checked.value(), path);
    }
    // The match is exact: other capitals, blanks, a parent or child path, a neighbouring field, a
    // prefix and a wildcard are all refused.
    for (const char* path : {"", "aiapikey", "AiApiKey", " aiApiKey", "customSftp", "customSftp.password ",
                             "customSftp.host", "customS3.accessKeyId", "customS3.secretAccessKey.x",
                             "quillframe.settings", "../aiApiKey", "login/aiApiKey", "*"}) {
        auto checked = checked_secret_field(path);
        ASSERT_FALSE(checked.ok()) << path;
        EXPECT_EQ(checked.error().rfind("Refused secret key: ", 0), 0U) << checked.error();
    }
}

TEST(SecretFields, EntriesAreLabelledForTheUserAndFailuresAreRecognisable) {
    EXPECT_EQ(secret_entry_label("customSftp.password"), "Quillframe: customSftp.password");
    EXPECT_EQ(secret_service_error("The name org.freedesktop.secrets was not provided by any .service files"),
              "Secret Service unavailable: The name org.freedesktop.secrets was not provided by any .service files");
}

// Stores work instead of running it, which makes the thread change visible in a test with a single
// thread.
class QueueScheduler final : public Scheduler {
public:
    void run_on_worker(std::function<void()> work) override { worker.push_back(std::move(work)); }
    void run_on_main(std::function<void()> work) override { main.push_back(std::move(work)); }
    static void drain(std::deque<std::function<void()>>& queue) {
        while (!queue.empty()) {
            // The entry is moved out and popped before it runs, so work that adds to the same
            // queue does not disturb the loop and is drained as well.
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
        }
    }
    std::deque<std::function<void()>> worker;
    std::deque<std::function<void()>> main;
};

// Refused calls never reach the secret store, so these run without one.
TEST(SecretCommands, RunOnTheWorkerAndRefuseBadArgumentsWithoutEchoingAValue) {
    QueueScheduler scheduler;
    CommandTable table(scheduler);
    register_secret_commands(table);
    // This text is planted as a plain value, inside an object, before a NUL and as a key, so that
    // each kind of error message gets a chance to leak it.
    const std::string secret = "hunter2-do-not-echo";
    struct Case {
        std::string command;
        Json args;
        std::string error_start;
    };
    // Just the start of each message is compared. An unknown key is refused even when the value is
    // fine, and a key of the wrong type is reported differently from a missing one.
    const std::vector<Case> cases{
        {"plugin:secrets|get", Json{{"key", "customSftp.host"}}, "Refused secret key: "},
        {"plugin:secrets|get", Json::object(), "invalid args `key` for command `plugin:secrets|get`: missing"},
        {"plugin:secrets|get", Json{{"key", 3}}, "invalid args `key` for command `plugin:secrets|get`: expected"},
        {"plugin:secrets|set", Json{{"key", "login"}, {"value", secret}}, "Refused secret key: "},
        {"plugin:secrets|set", Json{{"key", "aiApiKey"}}, "invalid args `value` for command `plugin:secrets|set`"},
        {"plugin:secrets|set", Json{{"key", "aiApiKey"}, {"value", Json{{"v", secret}}}},
         "invalid args `value` for command `plugin:secrets|set`: expected a string, found an object"},
        {"plugin:secrets|set", Json{{"key", "aiApiKey"}, {"value", secret + std::string(1, '\0') + "tail"}},
         "Refused secret: it contains a NUL character"},
        {"plugin:secrets|delete", Json{{"key", secret}}, "Refused secret key: "},
    };
    for (const auto& [command, args, error_start] : cases) {
        std::vector<Result<Json>> replies;
        table.dispatch(CommandCall{command, args, "main"},
                       [&replies](Result<Json> r) { replies.push_back(std::move(r)); });
        // Nothing has been drained yet, so a reply at this point would mean that the command ran
        // inside dispatch.
        EXPECT_TRUE(replies.empty()) << command << " answered on the main thread";
        // The worker goes first, so whatever it posts to the main queue is run by the next line.
        QueueScheduler::drain(scheduler.worker);
        QueueScheduler::drain(scheduler.main);
        ASSERT_EQ(replies.size(), 1U) << command;
        ASSERT_FALSE(replies[0].ok()) << command << " " << args.dump();
        EXPECT_EQ(replies[0].error().rfind(error_start, 0), 0U) << replies[0].error();
        EXPECT_EQ(replies[0].error().find(secret), std::string::npos) << replies[0].error();
    }
}

}  // namespace
}  // namespace quillframe
