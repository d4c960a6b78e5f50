#pragma once

#include "util/json.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// One request from a page: the command name, its named arguments and the sender's window label.
struct CommandCall {
    std::string command;
    Json args = Json::object();
    std::string window_label;

    /// Decodes one named argument; a missing or ill-typed one yields the shell's error text.
    template <typename T>
    Result<T> arg(std::string_view key) const;

    /// An argument that may be missing or null.
    template <typename T>
    Result<std::optional<T>> optional_arg(std::string_view key) const;

private:
    Result<const Json*> lookup(std::string_view key) const;
    Error type_error(std::string_view key, const char* expected, const Json& found) const;
};

/// Called exactly once with the command's outcome, on the main thread.
using Reply = std::function<void(Result<Json>)>;
using SyncHandler = std::function<Result<Json>(const CommandCall&)>;
using AsyncHandler = std::function<void(const CommandCall&, Reply)>;

/// Runs work on the blocking worker pool and hops results back to the main thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void run_on_worker(std::function<void()> work) = 0;
    virtual void run_on_main(std::function<void()> work) = 0;
};

/// The name → handler table every command family registers into.
class CommandTable {
public:
    explicit CommandTable(Scheduler& scheduler) : scheduler_(scheduler) {}

    /// Runs to completion on the main thread before the reply is sent.
    void add_main(std::string name, SyncHandler handler);
    /// Runs on the worker pool; the reply is sent from the main thread when it finishes.
    void add_worker(std::string name, SyncHandler handler);
    /// Starts on the main thread and replies whenever it is done (dialogs, D-Bus calls).
    void add_async(std::string name, AsyncHandler handler);

    [[nodiscard]] bool contains(std::string_view name) const;
    /// The pool and main-thread hop the table runs its commands with, for asynchronous handlers.
    [[nodiscard]] Scheduler& scheduler() const { return scheduler_; }
    /// Every registered name, in order.
    [[nodiscard]] std::vector<std::string> names() const;
    void dispatch(const CommandCall& call, Reply reply);

private:
    Scheduler& scheduler_;
    std::map<std::string, AsyncHandler, std::less<>> handlers_;
};

/// The shell's text for a name that no family registered.
std::string unknown_command_error(std::string_view name);

// ---- argument decoding -------------------------------------------------

template <typename T>
struct ArgTraits;

template <>
struct ArgTraits<std::string> {
    static constexpr const char* expected = "a string";
    static bool matches(const Json& v) { return v.is_string(); }
    static std::string get(const Json& v) { return v.get<std::string>(); }
};

template <>
struct ArgTraits<bool> {
    static constexpr const char* expected = "a boolean";
    static bool matches(const Json& v) { return v.is_boolean(); }
    static bool get(const Json& v) { return v.get<bool>(); }
};

template <>
struct ArgTraits<std::int64_t> {
    static constexpr const char* expected = "an integer";
    static bool matches(const Json& v) {
        // Non-negative literals parse as unsigned; above INT64_MAX they would wrap when read as signed.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
        if (v.is_number_integer()) return true;
        if (!v.is_number_float()) return false;
        // Range first: converting an out-of-range double to an integer is undefined behaviour.
        const double d = v.get<double>();
        return d >= -0x1p63 && d < 0x1p63 && d == static_cast<double>(static_cast<std::int64_t>(d));
    }
    static std::int64_t get(const Json& v) {
        return v.is_number_integer() ? v.get<std::int64_t>() : static_cast<std::int64_t>(v.get<double>());
    }
};

template <>
struct ArgTraits<double> {
    static constexpr const char* expected = "a number";
    static bool matches(const Json& v) { return v.is_number(); }
    static double get(const Json& v) { return v.get<double>(); }
};

/// An object argument, handed on as JSON for the family to decode.
struct JsonObject {
    Json value;
};

template <>
struct ArgTraits<JsonObject> {
    static constexpr const char* expected = "an object";
    static bool matches(const Json& v) { return v.is_object(); }
    static JsonObject get(const Json& v) { return JsonObject{v}; }
};

/// Any JSON value (event payloads).
template <>
struct ArgTraits<Json> {
    static constexpr const char* expected = "a JSON value";
    static bool matches(const Json&) { return true; }
    static Json get(const Json& v) { return v; }
};

template <typename T>
Result<T> CommandCall::arg(std::string_view key) const {
    auto found = lookup(key);
    if (!found.ok()) return Error{found.error()};
    const Json& value = *found.value();
    if (!ArgTraits<T>::matches(value)) return type_error(key, ArgTraits<T>::expected, value);
    return ArgTraits<T>::get(value);
}

template <typename T>
Result<std::optional<T>> CommandCall::optional_arg(std::string_view key) const {
    if (!args.is_object()) return Error{lookup(key).error()};
    auto it = args.find(std::string(key));
    if (it == args.end() || it->is_null()) return std::optional<T>{};
    if (!ArgTraits<T>::matches(*it)) return type_error(key, ArgTraits<T>::expected, *it);
    return std::optional<T>{ArgTraits<T>::get(*it)};
}

}  // namespace quillframe
