#pragma once

#include "shell/command_table.h"

#include <optional>
#include <string>

namespace quillframe::test {

/// Runs worker and main steps at once, on the calling thread.
class InlineScheduler final : public Scheduler {
public:
    void run_on_worker(std::function<void()> work) override { work(); }
    void run_on_main(std::function<void()> work) override { work(); }
};

/// Dispatches one command through the table and returns its reply (which must come at once).
inline Result<Json> run_command(CommandTable& table, const std::string& name, Json args = Json::object()) {
    CommandCall call;
    call.command = name;
    call.args = std::move(args);
    call.window_label = "main";
    std::optional<Result<Json>> reply;
    table.dispatch(call, [&reply](Result<Json> outcome) { reply.emplace(std::move(outcome)); });
    if (!reply.has_value()) return fail("the command did not reply");
    return std::move(*reply);
}

}  // namespace quillframe::test
