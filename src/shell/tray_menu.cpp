/*
 * Holds the part of the tray menu that needs no widgets. A click travels from an id string through
 * the table to a TrayItem and on to its callback. A label update takes two steps: the whole
 * payload is decoded and checked, then each text goes to a setter supplied by the caller, which is
 * where the real menu objects are touched. The text helpers at the end serve that setter.
 */
#include "shell/tray_menu.h"

#include <glib.h>

namespace quillframe {

namespace {

constexpr const char* kLabelsArg = "labels";

std::string labels_error(const CommandCall& call, const std::string& problem) {
    return "invalid args `" + std::string(kLabelsArg) + "` for command `" + call.command + "`: " + problem;
}

// A missing member and one of the wrong type give different messages. A member that is present but
// null counts as the wrong type.
Result<std::string> label_member(const CommandCall& call, const Json& labels, const char* member) {
    auto it = labels.find(member);
    if (it == labels.end()) return fail(labels_error(call, std::string("missing required field `") + member + "`"));
    if (!it->is_string()) {
        return fail(
            labels_error(call, std::string("field `") + member + "` must be a string, found " + it->type_name()));
    }
    return it->get<std::string>();
}

}  // namespace

// The reference points into a constant table, so callers may keep it for as long as they like.
const TrayItemSpec& tray_item_spec(TrayItem item) {
    for (const TrayItemSpec& spec : kTrayItems) {
        if (spec.item == item) return spec;
    }
    return kTrayItems.front();  // unreachable: every enumerator has a row
}

// The match is exact: "capture-delay" gives CaptureDelay, while "captureDelay", the key used in
// the label payload, gives nothing.
std::optional<TrayItem> tray_item_for_id(std::string_view id) {
    for (const TrayItemSpec& spec : kTrayItems) {
        if (id == spec.id) return spec.item;
    }
    return std::nullopt;
}

void handle_tray_menu_event(std::string_view id, const TrayActions& actions) {
    const auto item = tray_item_for_id(id);
    if (!item.has_value()) return;
    // Points at the chosen callback to avoid copying a std::function.
    const std::function<void()>* action = nullptr;
    switch (*item) {
        case TrayItem::Show:
            action = &actions.show_main_window;
            break;
        case TrayItem::Capture:
            action = &actions.emit_capture;
            break;
        case TrayItem::CaptureDelay:
            action = &actions.emit_capture_delay;
            break;
        case TrayItem::Quit:
            action = &actions.quit;
            break;
    }
    // An action left empty is skipped, since calling it would throw.
    if (action != nullptr && *action) (*action)();
}

Result<TrayLabelPayload> decode_tray_labels(const CommandCall& call) {
    auto labels = call.arg<JsonObject>(kLabelsArg);
    if (!labels.ok()) return fail(labels.error());
    const Json& object = labels.value().value;
    TrayLabelPayload payload;
    // Every member is checked before anything is relabelled, so a malformed payload changes nothing.
    const std::array<std::pair<const char*, std::string*>, 4> members{{
        {"show", &payload.show},
        {"capture", &payload.capture},
        {"captureDelay", &payload.capture_delay},
        {"quit", &payload.quit},
    }};
    // The first bad member in table order decides the error: if both `capture` and `quit` are
    // missing, only `capture` is named. The partly filled payload is dropped.
    for (const auto& [name, target] : members) {
        auto text = label_member(call, object, name);
        if (!text.ok()) return fail(text.error());
        *target = std::move(text).value();
    }
    return payload;
}

Status apply_tray_labels(const TrayLabelPayload& labels, const TrayLabelSetter& set_label) {
    const std::array<std::pair<TrayItem, const std::string*>, 4> order{{
        {TrayItem::Show, &labels.show},
        {TrayItem::Capture, &labels.capture},
        {TrayItem::CaptureDelay, &labels.capture_delay},
        {TrayItem::Quit, &labels.quit},
    }};
    // There is no rollback: if the setter fails on Capture, Show keeps its new text while
    // CaptureDelay and Quit keep their old ones.
    for (const auto& [item, text] : order) {
        auto done = set_label(item, *text);
        if (!done.ok()) return done;
    }
    return Unit{};
}

// Going byte by byte is fine for UTF-8, where the underscore's byte never occurs inside a longer
// character. "save_as" becomes "save__as".
std::string dbusmenu_label(std::string_view text) {
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        if (c == '_') label.push_back('_');
        label.push_back(c);
    }
    return label;
}

// The explicit length makes the check cover the whole string, not just the part before a NUL. An
// empty label passes.
Status check_tray_label(TrayItem item, const std::string& text) {
    const bool has_nul = text.find('\0') != std::string::npos;
    if (has_nul || g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) == FALSE) {
        return fail(std::string("Cannot set the label of tray item `") + tray_item_spec(item).id +
                    "`: it must be UTF-8 text without NUL characters");
    }
    return Unit{};
}

}  // namespace quillframe
