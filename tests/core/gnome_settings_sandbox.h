#pragma once

#include "desktop/gsettings_tool.h"
#include "env_guard.h"
#include "scratch_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe::test {

/// The real `gsettings` tool with GNOME's installed schemas, on the keyfile backend in a scratch
/// configuration folder, so nothing reaches the machine's own settings. Also gives the process a
/// private runtime and data directory.
class GnomeSettingsSandbox {
public:
    GnomeSettingsSandbox() {
        std::filesystem::create_directories(runtime());
        ::chmod(runtime().c_str(), 0700);
        env_.set("GSETTINGS_BACKEND", "keyfile");
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("XDG_RUNTIME_DIR", runtime().string());
        env_.set("XDG_DATA_HOME", (dir_ / "data").string());
        env_.set("HOME", (dir_ / "home").string());
    }

    [[nodiscard]] std::filesystem::path runtime() const { return dir_ / "run"; }
    [[nodiscard]] std::filesystem::path root() const { return dir_.path(); }
    EnvGuard& env() { return env_; }

    /// `gsettings get`, or "<error: …>" so a comparison shows what went wrong.
    std::string get(std::string_view schema, std::string_view key) {
        auto value = tool_.get(schema, key);
        return value.ok() ? value.value() : "<error: " + value.error() + ">";
    }
    void set(std::string_view schema, std::string_view key, std::string_view value) {
        auto written = tool_.set(schema, key, value);
        if (!written.ok()) ADD_FAILURE() << written.error();
    }

private:
    ScratchDir dir_;
    EnvGuard env_{"GSETTINGS_BACKEND",  "GSETTINGS_SCHEMA_DIR", "XDG_CONFIG_HOME",
                  "XDG_RUNTIME_DIR",    "XDG_DATA_HOME",        "HOME",
                  "WAYLAND_DISPLAY",    "XDG_SESSION_TYPE",     "XDG_CURRENT_DESKTOP",
                  "DESKTOP_SESSION",    "GNOME_SETUP_DISPLAY",  "GNOME_DESKTOP_SESSION_ID",
                  "XDG_SESSION_DESKTOP"};
    GSettingsProcess tool_;
};

}  // namespace quillframe::test
