#pragma once

#include "shell/command_table.h"
#include "util/result.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

/// The tray menu's items, in menu order.
enum class TrayItem { Show, Capture, CaptureDelay, Quit };

struct TrayItemSpec {
    TrayItem item;
    const char* id;
    const char* initial_label;
};

/// Ids and English start-up labels; the page relabels them in the interface language.
inline constexpr std::array<TrayItemSpec, 4> kTrayItems{{
    {TrayItem::Show, "show", "Show window"},
    {TrayItem::Capture, "capture", "Take screenshot"},
    {TrayItem::CaptureDelay, "capture-delay", "Take delayed screenshot"},
    {TrayItem::Quit, "quit", "Quit"},
}};

const TrayItemSpec& tray_item_spec(TrayItem item);

/// The item a menu event names; an id the menu does not have yields nothing.
std::optional<TrayItem> tray_item_for_id(std::string_view id);

/// What each item does; all run on the main thread.
struct TrayActions {
    std::function<void()> show_main_window;
    std::function<void()> emit_capture;
    std::function<void()> emit_capture_delay;
    std::function<void()> quit;
};

/// Handles a click on the item with `id`; unknown ids are ignored.
void handle_tray_menu_event(std::string_view id, const TrayActions& actions);

/// The label texts a page sends with `update_tray_labels`, one per item.
struct TrayLabelPayload {
    std::string show;
    std::string capture;
    std::string capture_delay;
    std::string quit;
};

/// Decodes the `labels` argument; every member is a required text.
Result<TrayLabelPayload> decode_tray_labels(const CommandCall& call);

/// Sets one item's text; a failure stops the update.
using TrayLabelSetter = std::function<Status(TrayItem, const std::string&)>;

/// Sets show, capture, captureDelay and quit in that order; the first failure leaves the rest unchanged.
Status apply_tray_labels(const TrayLabelPayload& labels, const TrayLabelSetter& set_label);

/// The label as a dbusmenu host shows it literally: an underscore there marks an access key, so
/// each one is doubled.
std::string dbusmenu_label(std::string_view text);

/// A label must be UTF-8 text without NUL characters, which a menu item cannot show.
Status check_tray_label(TrayItem item, const std::string& text);

}  // namespace quillframe
