#pragma once

#include "shell/result.h"

#include <string>

namespace quillframe {

class CommandTable;

/// XDG_CURRENT_DESKTOP, else DESKTOP_SESSION, else "unknown"; lower-cased.
std::string current_desktop();
bool is_gnome_desktop();
bool is_wayland_session();

/// Removes a stale backup of the Windows Print Screen override; nothing else on Linux.
void restore_orphaned_windows_print_override();

/// The Print Screen override is a Windows feature; on Linux it accepts and does nothing.
Status set_windows_print_override_inner(bool enabled);

void register_platform_commands(CommandTable& table);

}  // namespace quillframe
