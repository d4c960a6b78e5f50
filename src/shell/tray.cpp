#include "shell/tray.h"

#include "shell/app_icon.h"

#include <gio/gio.h>

#include <vector>

namespace quillframe {

namespace {

/// What one menu item's "activate" handler needs; freed when the handler is disconnected.
struct ItemClick {
    std::string id;
    std::shared_ptr<const TrayActions> actions;
};

void on_item_activate(GtkMenuItem* /*item*/, gpointer data) {
    const auto* click = static_cast<const ItemClick*>(data);
    handle_tray_menu_event(click->id, *click->actions);
}

void free_item_click(gpointer data, GClosure* /*closure*/) {
    delete static_cast<ItemClick*>(data);
}

GObjectPtr<GtkMenuItem> make_item(const TrayItemSpec& spec, const std::shared_ptr<const TrayActions>& actions) {
    GtkWidget* widget = gtk_menu_item_new_with_label(spec.initial_label);
    GObjectPtr<GtkMenuItem> item(GTK_MENU_ITEM(g_object_ref_sink(widget)));
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate), new ItemClick{spec.id, actions},
                          free_item_click, GConnectFlags{});
    gtk_widget_show(widget);
    return item;
}

Status set_item_label(GtkMenuItem* item, TrayItem which, const std::string& text) {
    if (item == nullptr) return fail(std::string("The tray item `") + tray_item_spec(which).id + "` does not exist");
    auto valid = check_tray_label(which, text);
    if (!valid.ok()) return valid;
    gtk_menu_item_set_label(item, text.c_str());
    return Unit{};
}

/// The default window icon, written where the tray host can read it.
Result<std::filesystem::path> export_default_icon() {
    GList* list = gtk_window_get_default_icon_list();
    std::vector<GdkPixbuf*> icons;
    for (GList* node = list; node != nullptr; node = node->next) icons.push_back(GDK_PIXBUF(node->data));
    g_list_free(list);
    auto icon = choose_tray_icon(icons);
    if (!icon.ok()) return fail(icon.error());
    const std::filesystem::path dir = tray_icon_dir();
    auto written = write_tray_icon_file(icon.value(), dir);
    if (!written.ok()) return fail(written.error());
    return dir;
}

}  // namespace

GtkMenuItem* TrayMenuItems::handle(TrayItem item) const {
    switch (item) {
        case TrayItem::Show:
            return show.get();
        case TrayItem::Capture:
            return capture.get();
        case TrayItem::CaptureDelay:
            return capture_delay.get();
        case TrayItem::Quit:
            return quit.get();
    }
    return nullptr;
}

Status build_tray(SharedState& state, TrayActions actions) {
    const auto shared_actions = std::make_shared<const TrayActions>(std::move(actions));
    auto items = std::make_shared<TrayMenuItems>();
    items->show = make_item(tray_item_spec(TrayItem::Show), shared_actions);
    items->capture = make_item(tray_item_spec(TrayItem::Capture), shared_actions);
    items->capture_delay = make_item(tray_item_spec(TrayItem::CaptureDelay), shared_actions);
    items->quit = make_item(tray_item_spec(TrayItem::Quit), shared_actions);

    GObjectPtr<GtkMenu> menu(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    for (const TrayItemSpec& spec : kTrayItems) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), GTK_WIDGET(items->handle(spec.item)));
    }
    state.manage(items);

    auto icon_dir = export_default_icon();
    if (!icon_dir.ok()) return fail(icon_dir.error());
    GObjectPtr<AppIndicator> indicator(app_indicator_new_with_path(
        kTrayId, kAppIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.value().c_str()));
    // The StatusNotifierItem title is what tray hosts show when the pointer rests on the icon.
    app_indicator_set_title(indicator.get(), kTrayTooltip);
    app_indicator_set_menu(indicator.get(), menu.get());
    // A StatusNotifierItem host shows the menu on a left click; the library exposes no left-click
    // event. Its one icon event, SecondaryActivate (a middle click on most hosts), shows the window.
    app_indicator_set_secondary_activate_target(indicator.get(), GTK_WIDGET(items->show.get()));
    app_indicator_set_status(indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    state.manage(std::make_shared<TrayIcon>(std::move(indicator), std::move(menu)));
    return Unit{};
}

void register_tray_commands(CommandTable& table, SharedState& state) {
    table.add_main("update_tray_labels", [&state](const CommandCall& call) -> Result<Json> {
        auto labels = decode_tray_labels(call);
        if (!labels.ok()) return fail(labels.error());
        auto items = state.get<TrayMenuItems>();
        if (!items) return fail("The tray menu has not been built yet");
        std::lock_guard guard(items->lock);
        auto applied = apply_tray_labels(labels.value(), [&items](TrayItem item, const std::string& text) {
            return set_item_label(items->handle(item), item, text);
        });
        if (!applied.ok()) return fail(applied.error());
        return Json(nullptr);
    });
}

Result<std::string> session_bus_unique_name() {
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        std::string message = error->message;
        g_error_free(error);
        return fail("No session bus: " + message);
    }
    const gchar* name = g_dbus_connection_get_unique_name(bus.get());
    if (name == nullptr) return fail("The session bus connection has no unique name");
    return std::string(name);
}

}  // namespace quillframe
