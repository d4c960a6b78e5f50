#pragma once

#include "shell/icon_pixmap.h"
#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillframe {

/// What a StatusNotifierItem host reads about the item. None of it changes while the item lives.
struct StatusNotifierDescription {
    std::string id;
    std::string title;
    std::string icon_name;
    std::string icon_theme_path;
    std::vector<IconPixmap> icon_pixmaps;
    std::string menu_path;
};

/// What the item does when the host asks; runs on the main thread. Screen coordinates are the
/// host's idea of where the user clicked.
struct StatusNotifierActions {
    std::function<void()> activate;
    std::function<void(int x, int y)> context_menu;
};

/// An `org.kde.StatusNotifierItem` exported on a bus connection, with `ItemIsMenu` false: the host
/// calls Activate on a primary click and shows the menu at `menu_path` on a secondary one. The
/// item registers with `org.kde.StatusNotifierWatcher` whenever a watcher owns that name, so a
/// panel started (or restarted) later still finds it.
class StatusNotifierItem {
public:
    static Result<std::unique_ptr<StatusNotifierItem>> export_item(GDBusConnection* bus, std::string path,
                                                                   StatusNotifierDescription description,
                                                                   StatusNotifierActions actions);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
    ~StatusNotifierItem();

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    StatusNotifierItem(GDBusConnection* bus, std::string path, StatusNotifierDescription description,
                       StatusNotifierActions actions);

    static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* object_path,
                               const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get_property(GDBusConnection* connection, const gchar* sender, const gchar* object_path,
                                     const gchar* interface_name, const gchar* property_name, GError** error,
                                     gpointer self);
    static void on_watcher_appeared(GDBusConnection* connection, const gchar* name, const gchar* owner, gpointer self);

    [[nodiscard]] GVariant* property(const std::string& name) const;
    void register_with_watcher(const gchar* watcher);

    GObjectPtr<GDBusConnection> bus_;
    std::string path_;
    StatusNotifierDescription description_;
    StatusNotifierActions actions_;
    guint registration_ = 0;
    guint watcher_watch_ = 0;
    GObjectPtr<GCancellable> pending_;
};

}  // namespace quillframe
