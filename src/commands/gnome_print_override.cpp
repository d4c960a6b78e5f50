/*
 * Passes a page's request to switch the print override on or off, with an optional custom binding,
 * to `set_linux_print_override` on a worker. Arguments are checked before the shared lock is
 * taken, so a malformed call never waits.
 */
#include "commands/gnome_print_override.h"

#include "app_flags.h"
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
        // Held until the override has been applied. The shutdown flag is read only after this,
        // since a value read before waiting for the lock could be out of date.
        const std::lock_guard<std::recursive_timed_mutex> one_at_a_time(print_override_lock());
        // Once the exit clean-up has given the bindings back, nothing may claim them again.
        if (SHORTCUT_TEARDOWN_DONE.load()) return fail("Quillframe is shutting down");
        const PrintOverrideContext context{system_gsettings(), app_data_dir, portal};
        auto applied = set_linux_print_override(context, enabled.value(), binding.value());
        if (!applied.ok()) return fail(applied.error());
        return Json(nullptr);
    });
}

}  // namespace quillframe
