/*
 * Checks how a command table routes a call by name to its handler and brings the outcome back as
 * one reply, either directly or by way of a worker. A recording scheduler replaces the worker pool
 * and the main loop: queued work waits until a test drains its queue, and a phase string tells
 * which queue is being drained. The reply collector stores that phase beside each outcome, so a
 * test sees both how many replies came and from where. The usual order is register, dispatch,
 * drain the workers, drain the main queue, then inspect. The argument tests at the end need no
 * table and decode straight from a call.
 */
#include "shell/command_table.h"

#include "commands/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillframe {
namespace {

/// Queues work instead of running it, so a test decides when the worker pool and the main loop
/// run, and can see on which of the two each step happened.
class RecordingScheduler final : public Scheduler {
public:
    void run_on_worker(std::function<void()> work) override { worker_queue.push_back(std::move(work)); }
    void run_on_main(std::function<void()> work) override { main_queue.push_back(std::move(work)); }

    void run_workers() { run(worker_queue, "worker"); }
    void run_main() { run(main_queue, "main"); }

    std::deque<std::function<void()>> worker_queue;
    std::deque<std::function<void()>> main_queue;
    // Changes only while run drains a queue, so code called directly from a test, including
    // dispatch, sees "dispatch".
    std::string phase = "dispatch";  // where the code running right now would be

private:
    // Drains one queue on the calling thread. Work that a task adds to the same queue runs in this
    // drain too, while work for the other queue waits for its own drain.
    void run(std::deque<std::function<void()>>& queue, const char* name) {
        phase = name;
        while (!queue.empty()) {
            // The task is moved out and its slot removed before it runs, because it may push to
            // this same queue.
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
        }
        phase = "dispatch";
    }
};

/// Collects every reply a dispatch sends.
struct Replies {
    // Grows in step with phases: the entry at an index in one belongs to the same index in the
    // other.
    std::vector<Result<Json>> received;
    std::vector<std::string> phases;

    // The returned reply refers to this collector and to the scheduler, so both must outlive any
    // queued work that may still answer.
    Reply sink(const RecordingScheduler& scheduler) {
        return [this, &scheduler](Result<Json> outcome) {
            received.push_back(std::move(outcome));
            phases.push_back(scheduler.phase);
        };
    }
};

// Sets only the name and the arguments. The default is an empty object rather than null, because
// decoding refuses arguments that are not an object.
CommandCall call_of(std::string command, Json args = Json::object()) {
    CommandCall call;
    call.command = std::move(command);
    call.args = std::move(args);
    return call;
}

class CommandTableTest : public ::testing::Test {
protected:
    RecordingScheduler scheduler_;
    // Takes the scheduler at construction, so it must be declared after scheduler_.
    CommandTable table_{scheduler_};
    Replies replies_;
};

TEST_F(CommandTableTest, AnUnknownCommandIsRefusedWithATextNamingItAndNoHandlerRuns) {
    table_.add_main("capture_full", [](const CommandCall&) -> Result<Json> {
        ADD_FAILURE() << "the handler of another command ran";
        return Json(nullptr);
    });
    // Near misses of the registered name: longer, shorter, in another case and with a trailing
    // space. They show that names are matched exactly.
    for (const char* name : {"capture_fullscreen", "capture_ful", "CAPTURE_FULL", "capture_full "}) {
        SCOPED_TRACE(name);
        // A new collector for each name, so the count of one below covers this dispatch alone.
        Replies replies;

        table_.dispatch(call_of(name), replies.sink(scheduler_));

        ASSERT_EQ(replies.received.size(), 1u);
        ASSERT_FALSE(replies.received[0].ok());
        EXPECT_EQ(replies.received[0].error(), unknown_command_error(name));
        EXPECT_NE(replies.received[0].error().find(std::string("`") + name + "`"), std::string::npos);
        EXPECT_FALSE(table_.contains(name));
    }
    EXPECT_TRUE(scheduler_.worker_queue.empty());
}

TEST_F(CommandTableTest, AMainCommandRepliesOnceBeforeDispatchReturns) {
    table_.add_main("get_history_dir_path", [](const CommandCall&) -> Result<Json> { return Json("/home/a/history"); });

    table_.dispatch(call_of("get_history_dir_path"), replies_.sink(scheduler_));

    // Neither queue has been drained, so this reply can only have been sent inside dispatch.
    ASSERT_EQ(replies_.received.size(), 1u);
    ASSERT_TRUE(replies_.received[0].ok());
    EXPECT_EQ(replies_.received[0].value(), "/home/a/history");
    EXPECT_TRUE(scheduler_.worker_queue.empty());
}

TEST_F(CommandTableTest, AWorkerCommandRunsOnTheWorkerAndRepliesOnceFromTheMainThread) {
    std::vector<std::string> handler_phases;
    table_.add_worker("capture_full", [&](const CommandCall&) -> Result<Json> {
        // Notes where the handler runs; the size of this list also gives the number of runs.
        handler_phases.push_back(scheduler_.phase);
        return Json("payload");
    });

    table_.dispatch(call_of("capture_full"), replies_.sink(scheduler_));
    EXPECT_TRUE(handler_phases.empty()) << "the handler must not run inside dispatch";
    EXPECT_TRUE(replies_.received.empty());

    scheduler_.run_workers();
    EXPECT_EQ(handler_phases, std::vector<std::string>{"worker"});
    EXPECT_TRUE(replies_.received.empty()) << "the reply must hop back to the main thread first";

    // The first drain delivers the reply. The extra worker and main rounds give a second run or a
    // duplicate reply the chance to show up before the counts are checked.
    scheduler_.run_main();
    scheduler_.run_workers();
    scheduler_.run_main();
    ASSERT_EQ(replies_.received.size(), 1u);
    EXPECT_EQ(replies_.phases, std::vector<std::string>{"main"});
    ASSERT_TRUE(replies_.received[0].ok());
    EXPECT_EQ(replies_.received[0].value(), "payload");
    EXPECT_EQ(handler_phases.size(), 1u);
}

TEST_F(CommandTableTest, AWorkerCommandSeesItsArgumentsAfterTheRequestIsGone) {
    std::optional<std::string> seen;
    table_.add_worker("set_linux_print_override", [&](const CommandCall& call) -> Result<Json> {
        auto binding = call.arg<std::string>("customBinding");
        if (!binding.ok()) return fail(binding.error());
        seen = binding.value();
        return Json(nullptr);
    });
    {
        // The call is destroyed at the end of this block, before the worker queue is drained. The
        // queued work therefore has to own a copy of the command and its arguments; a reference to
        // the request would dangle by then.
        auto request = std::make_unique<CommandCall>(
            call_of("set_linux_print_override", {{"enabled", true}, {"customBinding", "<Super>Print"}}));
        table_.dispatch(*request, replies_.sink(scheduler_));
    }

    scheduler_.run_workers();
    scheduler_.run_main();

    // An empty optional does not equal the text, so this also fails if the handler never ran.
    EXPECT_EQ(seen, "<Super>Print");
    ASSERT_EQ(replies_.received.size(), 1u);
    EXPECT_TRUE(replies_.received[0].ok());
}

TEST_F(CommandTableTest, AWorkerCommandsErrorReachesTheReplyUnchanged) {
    table_.add_worker("capture_via_system_ui",
                      [](const CommandCall&) -> Result<Json> { return fail("system_screenshot_unavailable"); });

    table_.dispatch(call_of("capture_via_system_ui"), replies_.sink(scheduler_));
    scheduler_.run_workers();
    scheduler_.run_main();

    ASSERT_EQ(replies_.received.size(), 1u);
    ASSERT_FALSE(replies_.received[0].ok());
    // An error the handler returns goes through as it is, without the "Command ... failed:" prefix
    // that a thrown one receives.
    EXPECT_EQ(replies_.received[0].error(), "system_screenshot_unavailable");
}

TEST_F(CommandTableTest, WhatAHandlerThrowsBecomesOneErrorReplyUnderEveryWrapper) {
    // Each text is only a fragment to look for, as the rest of the message comes from the library
    // that throws. The last entry throws an int, which carries no message, so a fixed text is
    // expected for it.
    const struct {
        const char* what;
        std::function<void()> throws;
        const char* text;
    } failures[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "out of memory"},
        {"JSON type error", [] { (void)Json("text").get<int>(); }, "type must be number, but is string"},
        {"number parse", [] { (void)std::stoul("twelve"); }, "stoul"},
        {"not an exception", [] { throw 42; }, "an unexpected error"},
    };
    enum class Wrapper { Main, Worker, Async };
    for (const auto& failure : failures) {
        for (const Wrapper wrapper : {Wrapper::Main, Wrapper::Worker, Wrapper::Async}) {
            SCOPED_TRACE(failure.what + std::string(" under wrapper ") + std::to_string(static_cast<int>(wrapper)));
            // Four failures under three wrappers give twelve rounds. Each has its own scheduler
            // and table, so the same command name can be registered anew and no queued work
            // carries over.
            RecordingScheduler scheduler;
            CommandTable table(scheduler);
            // Holds the failure by reference, which is valid because the handler is dispatched and
            // drained within this round. The return after the throwing call only completes the
            // function.
            auto throwing = [&failure](const CommandCall&) -> Result<Json> {
                failure.throws();
                return Json(nullptr);
            };
            if (wrapper == Wrapper::Main) table.add_main("load_history_screenshot", throwing);
            if (wrapper == Wrapper::Worker) table.add_worker("load_history_screenshot", throwing);
            if (wrapper == Wrapper::Async) {
                // This handler never touches its reply, so the single answer expected below has to
                // come from the table.
                table.add_async("load_history_screenshot",
                                [throwing](const CommandCall& call, const Reply&) { (void)throwing(call); });
            }
            Replies replies;

            table.dispatch(call_of("load_history_screenshot"), replies.sink(scheduler));
            // Only the worker wrapper needs these drains to answer. For the other two they would
            // bring out a second, late reply.
            scheduler.run_workers();
            scheduler.run_main();

            ASSERT_EQ(replies.received.size(), 1u);
            ASSERT_FALSE(replies.received[0].ok());
            EXPECT_NE(replies.received[0].error().find("Command `load_history_screenshot` failed: "), std::string::npos)
                << replies.received[0].error();
            EXPECT_NE(replies.received[0].error().find(failure.text), std::string::npos) << replies.received[0].error();
            // A worker's failure still has to travel through the main queue, while the main and
            // async wrappers answer before dispatch returns.
            EXPECT_EQ(replies.phases[0], wrapper == Wrapper::Worker ? "main" : "dispatch");
        }
    }
}

TEST_F(CommandTableTest, AnAsyncHandlerThatRepliesAndThenThrowsRepliesOnce) {
    table_.add_async("open_history_folder", [](const CommandCall&, const Reply& reply) {
        // The first reply settles the call. The exception that follows must be caught without
        // producing an error reply on top of it.
        reply(Json(nullptr));
        throw std::runtime_error("late failure");
    });

    table_.dispatch(call_of("open_history_folder"), replies_.sink(scheduler_));

    ASSERT_EQ(replies_.received.size(), 1u);
    EXPECT_TRUE(replies_.received[0].ok());
}

TEST_F(CommandTableTest, RegisteredPlatformCommandsAnswerThroughTheReply) {
    // Registers the real platform handlers. No queue is drained in this test, so their replies
    // must arrive within dispatch.
    register_platform_commands(table_);
    const struct {
        Json args;
        const char* command;
        std::optional<std::string> error;  // nullopt: success
    } cases[] = {
        {Json::object(), "open_screen_recording_settings",
         "errors.platform.screen_recording_settings_are_only_available_on"},
        {{{"enabled", true}}, "set_windows_print_override", std::nullopt},
        {{{"enabled", "yes"}},
         "set_windows_print_override",
         "invalid args `enabled` for command `set_windows_print_override`: expected a boolean, found a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        Replies replies;

        table_.dispatch(call_of(c.command, c.args), replies.sink(scheduler_));

        ASSERT_EQ(replies.received.size(), 1u);
        if (c.error.has_value()) {
            ASSERT_FALSE(replies.received[0].ok());
            EXPECT_EQ(replies.received[0].error(), *c.error);
        } else {
            ASSERT_TRUE(replies.received[0].ok()) << replies.received[0].error();
            // Success without a result is a reply holding JSON null, not a missing reply.
            EXPECT_EQ(replies.received[0].value(), nullptr);
        }
    }
}

// ---- argument decoding ----------------------------------------------------------------------

template <typename T>
std::string decode(const CommandCall& call, const char* key) {
    // Drops the decoded value and keeps the outcome as text, so that decoders for different types
    // share one signature and fit in one table.
    auto decoded = call.arg<T>(key);
    return decoded.ok() ? "decoded" : decoded.error();
}

// Separates three outcomes: the error text for a refused value, "present" for a decoded one, and
// "absent" when there was nothing to decode.
template <typename T>
std::string decode_optional(const CommandCall& call, const char* key) {
    auto decoded = call.optional_arg<T>(key);
    if (!decoded.ok()) return decoded.error();
    return decoded.value().has_value() ? "present" : "absent";
}

using Decoder = std::string (*)(const CommandCall&, const char*);

// One refused argument. The decoder is a plain function pointer, which lets each row pick the type
// it asks for.
struct RefusedArgCase {
    const char* name;
    Json args;
    Decoder decoder;
    const char* key;
    // A part the error must contain, not the whole message.
    const char* detail;
};

TEST(CommandArgs, ARefusedArgumentNamesTheCommandTheArgumentAndWhatWasWrong) {
    // The integer rows mark the limits: 1.5 has a fraction, 9223372036854775808 is one more than
    // the largest signed 64-bit value, and 1e300 is far beyond it. The rows with args as an array,
    // a string or null fail on the arguments as a whole, before any key can be looked up, and this
    // holds for optional arguments as well.
    const RefusedArgCase cases[] = {
        {"missing", Json::object(), &decode<std::string>, "path", "missing required key `path`"},
        {"boolean for string", {{"path", true}}, &decode<std::string>, "path", "expected a string, found a boolean"},
        {"null for string", {{"path", nullptr}}, &decode<std::string>, "path", "expected a string, found null"},
        {"string for boolean", {{"enabled", "yes"}}, &decode<bool>, "enabled", "expected a boolean, found a string"},
        {"integer for boolean", {{"enabled", 1}}, &decode<bool>, "enabled", "expected a boolean, found an integer"},
        {"fraction for integer",
         {{"width", 1.5}},
         &decode<std::int64_t>,
         "width",
         "expected an integer, found a number"},
        {"string for integer",
         {{"width", "12"}},
         &decode<std::int64_t>,
         "width",
         "expected an integer, found a string"},
        {"integer above the 64-bit range", Json::parse(R"({"width": 9223372036854775808})"), &decode<std::int64_t>,
         "width", "expected an integer"},
        {"float far outside the 64-bit range",
         {{"width", 1e300}},
         &decode<std::int64_t>,
         "width",
         "expected an integer, found a number"},
        {"string for number", {{"x", "1"}}, &decode<double>, "x", "expected a number, found a string"},
        {"array for object", {{"bounds", {1, 2}}}, &decode<JsonObject>, "bounds", "expected an object, found an array"},
        {"string for object",
         {{"bounds", "0,0,1,1"}},
         &decode<JsonObject>,
         "bounds",
         "expected an object, found a string"},
        {"args an array", Json::array({1}), &decode<std::string>, "path", "found an array"},
        {"args a string", "path", &decode<std::string>, "path", "found a string"},
        {"args null", nullptr, &decode<std::string>, "path", "found null"},
        {"optional of wrong type",
         {{"filename", 3}},
         &decode_optional<std::string>,
         "filename",
         "expected a string, found an integer"},
        {"optional with args not an object", Json::array(), &decode_optional<std::string>, "filename",
         "found an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command name need not be registered, since decoding uses it only to word the error.
        const std::string error = c.decoder(call_of("save_png_file", c.args), c.key);

        EXPECT_NE(error, "decoded");
        EXPECT_NE(error.find("`save_png_file`"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("`") + c.key + "`"), std::string::npos) << error;
        EXPECT_NE(error.find(c.detail), std::string::npos) << error;
    }
}

TEST(CommandArgs, DecodesWellTypedValues) {
    // A number is judged by its value, not its spelling: 3.0 has no fraction and decodes as the
    // integer 3, and the integer 2 decodes as the double 2.0. The value of "big" is the largest
    // signed 64-bit integer, one below the refused case above.
    const auto call = call_of("capture_region", Json::parse(R"({
        "path": "/tmp/a b.png", "enabled": false, "width": 3.0, "x": -12, "big": 9223372036854775807,
        "scale": 2, "bounds": {"x": 0, "y": 0, "width": 10, "height": 5}
    })"));

    EXPECT_EQ(call.arg<std::string>("path").value(), "/tmp/a b.png");
    EXPECT_FALSE(call.arg<bool>("enabled").value());
    EXPECT_EQ(call.arg<std::int64_t>("width").value(), 3);
    EXPECT_EQ(call.arg<std::int64_t>("x").value(), -12);
    EXPECT_EQ(call.arg<std::int64_t>("big").value(), INT64_MAX);
    EXPECT_EQ(call.arg<double>("scale").value(), 2.0);
    EXPECT_EQ(call.arg<JsonObject>("bounds").value().value["height"], 5);
}

TEST(CommandArgs, AnOptionalArgumentAcceptsMissingAndNull) {
    // One key holds an explicit null and another is not there at all; both must read as absent
    // rather than as an error.
    const auto call = call_of("upload_png_via_s3", {{"filename", nullptr}, {"name", "shot.png"}});

    EXPECT_EQ(decode_optional<std::string>(call, "filename"), "absent");
    EXPECT_EQ(decode_optional<std::string>(call, "missing"), "absent");
    EXPECT_EQ(call.optional_arg<std::string>("name").value(), std::optional<std::string>("shot.png"));
}

}  // namespace
}  // namespace quillframe
