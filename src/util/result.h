#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quillframe {

/// The error text of a failed operation: a bare catalogue key, an encoded
/// `{"key":…,"params":{…}}` message, or a plain English sentence.
struct Error {
    std::string text;
};

/// A value or the error text that the command channel sends back.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
    [[nodiscard]] const T& value() const& { return std::get<T>(state_); }
    [[nodiscard]] T& value() & { return std::get<T>(state_); }
    [[nodiscard]] T&& value() && { return std::get<T>(std::move(state_)); }
    [[nodiscard]] const std::string& error() const { return std::get<Error>(state_).text; }

private:
    std::variant<T, Error> state_;
};

/// The success value of an operation that returns nothing.
struct Unit {};

using Status = Result<Unit>;

inline Error fail(std::string text) {
    return Error{std::move(text)};
}

}  // namespace quillframe
