#pragma once

#include "util/json.h"
#include "util/result.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace quillframe {

/// The reply of `print_png` once the print operation has been started: {"dialog":"shown"} while
/// the print dialog is up, {"dialog":"cancelled"} when it ended before any dialog appeared, or the
/// error "Print failed: …" when GTK could not show one.
Result<Json> print_start_reply(GtkPrintOperationResult result, const std::optional<std::string>& error);

/// The payload of the "print-finished" event once a shown dialog is done: `outcome` "printed",
/// "cancelled" or "failed", and for a failure `error` with GTK's reason.
Json print_finished_payload(GtkPrintOperationResult result, const std::optional<std::string>& error);

}  // namespace quillframe
