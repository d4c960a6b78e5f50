#pragma once

#include "desktop/linux_print_override.h"

namespace quillframe {

class CommandTable;

/// set_linux_print_override {enabled, customBinding} → null, on the worker pool.
void register_gnome_print_override_commands(CommandTable& table, PortalPrintFallback portal);

}  // namespace quillframe
