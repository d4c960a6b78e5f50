#pragma once

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace quillframe::test {

/// The raw bytes of an environment variable, or nullopt when it is unset.
inline std::optional<std::string> env_value(const char* name) {
    const char* raw = std::getenv(name);
    return raw == nullptr ? std::nullopt : std::optional<std::string>(raw);
}

/// Saves environment variables and puts them back, byte for byte, when it goes out of scope.
/// The variables named at construction start unset, so each case states its whole environment.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> cleared) {
        for (const char* name : cleared) set(name, std::nullopt);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) apply(name.c_str(), value);
    }

    /// Sets (or, with nullopt, unsets) a variable; the first change of each name saves its old value.
    void set(const char* name, const std::optional<std::string>& value) {
        saved_.try_emplace(name, env_value(name));
        apply(name, value);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value.has_value()) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace quillframe::test
