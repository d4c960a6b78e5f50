#pragma once

namespace quillframe {

class CommandTable;
class EventHub;
class WindowManager;

/// Printing of a flattened image through GTK's print dialog, modal to the calling window:
/// - print_png (`pngBase64`) → {"dialog":"shown"} once the dialog is up, {"dialog":"cancelled"}
///   when it ended before showing, or an error ("Print failed: …", "A print dialog is already open").
/// When a shown dialog is done, the event "print-finished" carries its `outcome` ("printed",
/// "cancelled" or "failed" with `error`). The image is printed whole on one page with 12 mm margins.
void register_print_services(CommandTable& table, WindowManager& windows, EventHub& events);

}  // namespace quillframe
