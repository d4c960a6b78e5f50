/*
 * Stores a handler under each command name and makes sure its outcome, including a thrown
 * exception, comes back as a reply. The three add functions wrap handlers with different threading
 * into one stored type, so dispatch only looks up the name and calls the wrapper. Synchronous
 * handlers go through run_guarded, asynchronous ones through a reply that works once. Worker jobs
 * use the table's scheduler after dispatch has returned, so the table and scheduler must outlive
 * them.
 */
#include "shell/command_table.h"

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace quillframe {

namespace {

// The texts carry their article so that they fit after "found" in the argument errors. Signed and
// unsigned integers both reach the default case.
const char* json_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an integer";
    }
}

/// The reply text for a handler that threw instead of returning an error.
Error thrown_error(std::string_view command, std::exception_ptr thrown) {
    const std::string prefix = "Command `" + std::string(command) + "` failed: ";
    try {
        // Rethrowing lets the catch clauses sort the exception by type. bad_alloc has to come
        // before std::exception, its base class, or its own text would never be used.
        std::rethrow_exception(std::move(thrown));
    } catch (const std::bad_alloc&) {
        return fail(prefix + "out of memory");
    } catch (const std::exception& error) {
        return fail(prefix + error.what());
    } catch (...) {
        return fail(prefix + "an unexpected error");
    }
}

/// Runs a synchronous handler; whatever it throws becomes the command's error.
Result<Json> run_guarded(const SyncHandler& handler, const CommandCall& call) noexcept {
    try {
        return handler(call);
    } catch (...) {
        return thrown_error(call.command, std::current_exception());
    }
}

/// Passes on the first reply only, so a handler that replied and then threw still replies once.
Reply once(Reply reply) {
    // Copies of a std::function copy their captures, so the flag lives in shared memory; otherwise
    // each copy of the reply could send once.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto target = std::make_shared<Reply>(std::move(reply));
    return [sent, target](Result<Json> outcome) {
        // exchange returns the old value: the first call sees false and sends, later calls see
        // true and drop their outcome.
        if (!sent->exchange(true)) (*target)(std::move(outcome));
    };
}

}  // namespace

std::string unknown_command_error(std::string_view name) {
    return "Unknown command `" + std::string(name) + "`: Quillframe has no such command";
}

// The pointer leads into args, so it is valid only while this CommandCall exists and its arguments
// stay unchanged. A key whose value is null counts as found; arg then reports it as a type error
// for types such as string.
Result<const Json*> CommandCall::lookup(std::string_view key) const {
    if (!args.is_object()) {
        return fail("invalid args `" + std::string(key) + "` for command `" + command +
                    "`: expected an object of named arguments, found " + json_kind(args));
    }
    auto it = args.find(std::string(key));
    if (it == args.end()) {
        return fail("invalid args `" + std::string(key) + "` for command `" + command + "`: missing required key `" +
                    std::string(key) + "`");
    }
    return &*it;
}

// For example, plugin:process|exit with a text as its code gives: invalid args `code` for command
// `plugin:process|exit`: expected an integer, found a string.
Error CommandCall::type_error(std::string_view key, const char* expected, const Json& found) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command + "`: expected " + expected +
                ", found " + json_kind(found));
}

void CommandTable::add_main(std::string name, SyncHandler handler) {
    handlers_[std::move(name)] = [handler = std::move(handler)](const CommandCall& call, const Reply& reply) {
        reply(run_guarded(handler, call));
    };
}

void CommandTable::add_worker(std::string name, SyncHandler handler) {
    handlers_[std::move(name)] = [this, handler = std::move(handler)](const CommandCall& call, Reply reply) {
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        // The call is captured by copy because the caller's reference may be gone when the worker
        // starts.
        scheduler_.run_on_worker([this, handler, call, shared_reply] {
            // std::function needs copyable captures, so the outcome is held by shared pointer,
            // which also lets the main-thread step move it out.
            auto outcome = std::make_shared<Result<Json>>(run_guarded(handler, call));
            scheduler_.run_on_main([shared_reply, outcome] { (*shared_reply)(std::move(*outcome)); });
        });
    };
}

void CommandTable::add_async(std::string name, AsyncHandler handler) {
    handlers_[std::move(name)] = [handler = std::move(handler)](const CommandCall& call, Reply reply) {
        Reply reply_once = once(std::move(reply));
        try {
            handler(call, reply_once);
        } catch (...) {
            // If the handler had already replied before it threw, this second reply is dropped.
            reply_once(thrown_error(call.command, std::current_exception()));
        }
    };
}

bool CommandTable::contains(std::string_view name) const {
    return handlers_.find(name) != handlers_.end();
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> names;
    names.reserve(handlers_.size());
    // The map is sorted by name, so the list is too.
    for (const auto& entry : handlers_) names.push_back(entry.first);
    return names;
}

void CommandTable::dispatch(const CommandCall& call, Reply reply) {
    auto it = handlers_.find(call.command);
    if (it == handlers_.end()) {
        reply(fail(unknown_command_error(call.command)));
        return;
    }
    it->second(call, std::move(reply));
}

}  // namespace quillframe
