#pragma once

#include "util/result.h"

#include <filesystem>
#include <string>

namespace quillframe {

/// A path for a screenshot tool to write to, inside a directory only this user can enter.
/// The file and its directory are removed when this goes away.
///
/// The name is `<prefix>-<nanoseconds since 1970>.png`. It sits in a fresh private directory
/// under the temporary directory, not in the shared directory itself: a predictable name there
/// could be planted in advance as a link, and the tool would then write through it.
class TempPng {
public:
    static Result<TempPng> create(const std::string& prefix);
    TempPng(TempPng&& other) noexcept;
    TempPng& operator=(TempPng&&) = delete;
    TempPng(const TempPng&) = delete;
    TempPng& operator=(const TempPng&) = delete;
    ~TempPng();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    TempPng(std::filesystem::path dir, std::filesystem::path path);

    std::filesystem::path dir_;
    std::filesystem::path path_;
};

/// `TempPng::create` under its interface name.
Result<TempPng> unique_temp_png(const std::string& prefix);

}  // namespace quillframe
