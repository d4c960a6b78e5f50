#pragma once

#include "desktop/color_scheme_values.h"
#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace quillframe {

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

/// Owns one reference to a GSettings schema (a boxed type, not a GObject).
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;

inline constexpr const char* kGnomeInterfaceSchema = "org.gnome.desktop.interface";

/// GNOME's interface schema from `source` when it has a string `color-scheme` key (GNOME 42
/// and later); otherwise an error saying what is missing. Never aborts: GSettings would, were
/// it asked for a schema or key that is not installed.
Result<SchemaPtr> find_gnome_color_scheme_schema(GSettingsSchemaSource* source);

/// Watches GNOME's `org.gnome.desktop.interface color-scheme` and reports every value, the
/// current one first. Lives on the main thread.
class GnomeColorSchemeSetting {
public:
    using Sink = std::function<void(ColorScheme)>;

    /// Watches the schema found in `source` through `backend` (nullptr: the default backend);
    /// reports the current value before returning. An error when the schema or key is missing.
    static Result<std::unique_ptr<GnomeColorSchemeSetting>> watch(GSettingsSchemaSource* source,
                                                                  GSettingsBackend* backend, Sink sink);

    GnomeColorSchemeSetting(const GnomeColorSchemeSetting&) = delete;
    GnomeColorSchemeSetting& operator=(const GnomeColorSchemeSetting&) = delete;
    ~GnomeColorSchemeSetting();

private:
    GnomeColorSchemeSetting(GObjectPtr<GSettings> settings, Sink sink);
    void report() const;
    static void on_changed(GSettings* settings, const gchar* key, gpointer self);

    GObjectPtr<GSettings> settings_;
    Sink sink_;
    gulong changed_handler_ = 0;
};

}  // namespace quillframe
