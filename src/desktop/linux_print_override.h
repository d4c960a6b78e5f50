#pragma once

#include "util/result.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace quillframe {

class GSettingsTool;

/// The desktop portal's global shortcuts, which serve Print where GNOME's bindings cannot.
struct PortalPrintFallback {
    std::function<Status()> start;
    std::function<void()> stop;
};

/// What the override works with: the settings tool, the app data directory and the portal fallback.
struct PrintOverrideContext {
    GSettingsTool& gsettings;
    std::function<Result<std::filesystem::path>()> app_data_dir;
    PortalPrintFallback portal;
};

/// Held while the desktop's key bindings are being changed, so that two changes never interleave and
/// the exit clean-up waits for one in progress. Recursive: a crash inside a change may tear down.
std::recursive_timed_mutex& print_override_lock();

/// Applies the "Override Print Screen" setting: on GNOME Wayland claims Print (falling back to the
/// portal), on other Wayland desktops uses the portal, on X11 leaves Print to the global shortcuts;
/// switched off on GNOME Wayland, gives Print back and keeps the capture binding. `custom_binding`
/// is GNOME accelerator text; blank means "<Primary><Shift>4".
Status set_linux_print_override(const PrintOverrideContext& context, bool enabled,
                                const std::optional<std::string>& custom_binding);

}  // namespace quillframe
