/*
 * Builds the tray menu in two forms from one table, dbusmenu items for hosts that draw it
 * themselves and GTK widgets for a popup, and sends clicks on either to handle_tray_menu_event by
 * id. build_tray makes the entries and stores them in the shared state, then picks the icon and
 * exports the item on the session bus. Later the `update_tray_labels` command fetches those
 * entries and changes both forms under their lock. A missing session bus is not an error: the menu
 * is kept, only without an exported item.
 */
#include "shell/tray.h"

#include "shell/app_icon.h"
#include "util/glib_error.h"

#include <gio/gio.h>

#include <cstdio>
#include <vector>

namespace quillframe {

namespace {

/// What one menu item's activation handler needs; freed when the handler is disconnected.
struct ItemClick {
    std::string id;
    // Shared ownership keeps the actions alive for as long as a handler is connected, well after
    // build_tray has returned.
    std::shared_ptr<const TrayActions> actions;
};

void on_popup_item_activate(GtkMenuItem* /*item*/, gpointer data) {
    const auto* click = static_cast<const ItemClick*>(data);
    handle_tray_menu_event(click->id, *click->actions);
}

// Separate from the popup handler because this signal passes a timestamp before the user data, so
// the two signatures differ.
void on_exported_item_activate(DbusmenuMenuitem* /*item*/, guint /*timestamp*/, gpointer data) {
    const auto* click = static_cast<const ItemClick*>(data);
    handle_tray_menu_event(click->id, *click->actions);
}

// GLib runs this once per connection. Each connection therefore needs an ItemClick of its own;
// sharing one between the two forms would delete it twice.
void free_item_click(gpointer data, GClosure* /*closure*/) {
    delete static_cast<ItemClick*>(data);
}

TrayMenuEntry make_entry(const TrayItemSpec& spec, const std::shared_ptr<const TrayActions>& actions) {
    TrayMenuEntry entry;
    entry.exported.reset(dbusmenu_menuitem_new());
    // Only the exported form gets doubled underscores. The GTK item below is made with a plain
    // label, which does not treat underscores as access keys.
    dbusmenu_menuitem_property_set(entry.exported.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                   dbusmenu_label(spec.initial_label).c_str());
    g_signal_connect_data(entry.exported.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                          G_CALLBACK(on_exported_item_activate), new ItemClick{spec.id, actions}, free_item_click,
                          GConnectFlags{});

    GtkWidget* widget = gtk_menu_item_new_with_label(spec.initial_label);
    // A new widget has a floating reference; sinking it makes the entry a real owner, independent
    // of the menu the widget is appended to later.
    entry.popup.reset(GTK_MENU_ITEM(g_object_ref_sink(widget)));
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_popup_item_activate), new ItemClick{spec.id, actions},
                          free_item_click, GConnectFlags{});
    // GTK widgets start hidden, and a menu leaves hidden items out.
    gtk_widget_show(widget);
    return entry;
}

// Everything is checked before the first setter runs, so a refused text leaves both forms as they
// were and they keep showing the same label.
Status set_entry_label(const TrayMenuEntry* entry, TrayItem which, const std::string& text) {
    if (entry == nullptr || !entry->exported || !entry->popup) {
        return fail(std::string("The tray item `") + tray_item_spec(which).id + "` does not exist");
    }
    // Both setters take C strings, where a NUL would cut the label short.
    auto valid = check_tray_label(which, text);
    if (!valid.ok()) return valid;
    dbusmenu_menuitem_property_set(entry->exported.get(), DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(text).c_str());
    gtk_menu_item_set_label(entry->popup.get(), text.c_str());
    return Unit{};
}

/// The default window icon list, as the window manager gets it.
std::vector<GdkPixbuf*> default_icons() {
    GList* list = gtk_window_get_default_icon_list();
    std::vector<GdkPixbuf*> icons;
    for (GList* node = list; node != nullptr; node = node->next) icons.push_back(GDK_PIXBUF(node->data));
    // Frees only the list nodes. The pixbufs still belong to GTK, so the returned pointers are
    // borrowed.
    g_list_free(list);
    return icons;
}

/// The icon by name, written where the tray host can read it, and as pixels for hosts that take
/// those instead, in every size up to the one written.
Result<StatusNotifierDescription> describe_icon(const std::vector<GdkPixbuf*>& icons) {
    auto chosen = choose_tray_icon(icons);
    if (!chosen.ok()) return fail(chosen.error());
    std::string theme_path = publish_tray_icon_file(chosen.value(), tray_icon_dir());
    // The fields are filled by position: id, title, icon name, theme path, pixmaps, menu path.
    // Most are strings, so reordering the struct would swap values without a compile error.
    StatusNotifierDescription description{kTrayId, kTrayTooltip, kAppIconName, std::move(theme_path),
                                          {},      kTrayMenuPath};
    const int largest = gdk_pixbuf_get_width(chosen.value());
    for (GdkPixbuf* icon : icons) {
        // With icons 16, 32 and 128 wide and the 32 one chosen, the 16 and 32 ones are sent as
        // pixels and the 128 one is left out.
        if (icon != nullptr && gdk_pixbuf_get_width(icon) <= largest) {
            description.icon_pixmaps.push_back(icon_pixmap(icon));
        }
    }
    return description;
}

/// Pops the menu up with its corner where the host says the user clicked, in screen coordinates.
void pop_up_menu(GtkMenu* menu, int x, int y) {
    // Coordinates relative to the root window are screen coordinates, so the host's position needs
    // no conversion. The 1×1 rectangle stands for the clicked point.
    GdkWindow* root = gdk_screen_get_root_window(gdk_screen_get_default());
    const GdkRectangle at{x, y, 1, 1};
    gtk_menu_popup_at_rect(menu, root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace

// The pointer refers into this struct and is valid only while the struct lives. No lock is taken
// here; the label command already holds it when it calls this.
const TrayMenuEntry* TrayMenuItems::entry(TrayItem item) const {
    switch (item) {
        case TrayItem::Show:
            return &show;
        case TrayItem::Capture:
            return &capture;
        case TrayItem::CaptureDelay:
            return &capture_delay;
        case TrayItem::Quit:
            return &quit;
    }
    return nullptr;
}

Status build_tray(SharedState& state, TrayActions actions) {
    // One copy of the actions serves the eight menu click handlers and the item's activate
    // callback.
    const auto shared_actions = std::make_shared<const TrayActions>(std::move(actions));
    auto items = std::make_shared<TrayMenuItems>();
    items->show = make_entry(tray_item_spec(TrayItem::Show), shared_actions);
    items->capture = make_entry(tray_item_spec(TrayItem::Capture), shared_actions);
    items->capture_delay = make_entry(tray_item_spec(TrayItem::CaptureDelay), shared_actions);
    items->quit = make_entry(tray_item_spec(TrayItem::Quit), shared_actions);

    auto icon = std::make_shared<TrayIcon>();
    GObjectPtr<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
    icon->popup_menu.reset(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    // Table order becomes the menu order in both forms.
    for (const TrayItemSpec& spec : kTrayItems) {
        const TrayMenuEntry* entry = items->entry(spec.item);
        dbusmenu_menuitem_child_append(root.get(), entry->exported.get());
        gtk_menu_shell_append(GTK_MENU_SHELL(icon->popup_menu.get()), GTK_WIDGET(entry->popup.get()));
    }
    // Stored before the steps that can return early, so labels can still be updated when the icon
    // could not be described or exported.
    state.manage(items);

    auto description = describe_icon(default_icons());
    if (!description.ok()) return fail(description.error());
    // Uses the same path that the item's `Menu` property gives to hosts.
    icon->menu_server.reset(dbusmenu_server_new(kTrayMenuPath));
    dbusmenu_server_set_root(icon->menu_server.get(), root.get());

    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        // Without a session bus no tray host can reach the icon; the windows work all the same.
        std::fprintf(stderr, "quillframe: no tray icon without a session bus: %s\n", take_error_message(error).c_str());
        // `item` stays null here, so code that uses the TrayIcon must allow for that.
        state.manage(icon);
        return Unit{};
    }
    // A raw pointer is enough because `item` is declared after `popup_menu` in TrayIcon and so is
    // destroyed first. Capturing `icon` itself would create an ownership cycle through the item's
    // actions.
    GtkMenu* popup = icon->popup_menu.get();
    auto item = StatusNotifierItem::export_item(
        bus.get(), kTrayItemPath, std::move(description).value(),
        StatusNotifierActions{
            .activate =
                [shared_actions] { handle_tray_menu_event(tray_item_spec(TrayItem::Show).id, *shared_actions); },
            .context_menu = [popup](int x, int y) { pop_up_menu(popup, x, y); },
        });
    if (!item.ok()) return fail(item.error());
    icon->item = std::move(item).value();
    state.manage(icon);
    return Unit{};
}

void register_tray_commands(CommandTable& table, SharedState& state) {
    // The handler keeps a reference to `state`, which must outlive the command table's use of it.
    table.add_main("update_tray_labels", [&state](const CommandCall& call) -> Result<Json> {
        auto labels = decode_tray_labels(call);
        if (!labels.ok()) return fail(labels.error());
        auto items = state.get<TrayMenuItems>();
        if (!items) return fail("The tray menu has not been built yet");
        // Held across all four labels, so two updates cannot mix their texts.
        std::lock_guard guard(items->lock);
        auto applied = apply_tray_labels(labels.value(), [&items](TrayItem item, const std::string& text) {
            return set_entry_label(items->entry(item), item, text);
        });
        if (!applied.ok()) return fail(applied.error());
        return Json(nullptr);
    });
}

// g_bus_get_sync hands out one shared connection per process and bus type, so this names the same
// connection that build_tray exports on.
Result<std::string> session_bus_unique_name() {
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) return fail("No session bus: " + take_error_message(error));
    const gchar* name = g_dbus_connection_get_unique_name(bus.get());
    if (name == nullptr) return fail("The session bus connection has no unique name");
    return std::string(name);
}

}  // namespace quillframe
