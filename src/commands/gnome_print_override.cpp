#include "commands/gnome_print_override.h"

#include "desktop/gsettings_tool.h"
#include "shell/command_table.h"
#include "storage/app_paths.h"

#include <mutex>

namespace quillframe {

void register_gnome_print_override_commands(CommandTable& table, PortalPrintFallback portal) {
    table.add_worker("set_linux_print_override", [portal = std::move(portal)](const CommandCall& call) -> Result<Json> {
        auto enabled = call.arg<bool>("enabled");
        if (!enabled.ok()) return fail(enabled.error());
        auto binding = call.optional_arg<std::string>("customBinding");
        if (!binding.ok()) return fail(binding.error());
        // Two settings changes in a row must not interleave their writes to the desktop's settings.
        static std::mutex serial;
        const std::lock_guard<std::mutex> one_at_a_time(serial);
        const PrintOverrideContext context{system_gsettings(), app_data_dir, portal};
        auto applied = set_linux_print_override(context, enabled.value(), binding.value());
        if (!applied.ok()) return fail(applied.error());
        return Json(nullptr);
    });
}

}  // namespace quillframe
