/*
 * Reads GNOME's color-scheme key and passes each reported value to a sink as a ColorScheme. The
 * schema and key are looked up first, and only then is a GSettings object made for them. The
 * watcher connects its change handler on construction and then reports once; later changes take
 * the same reporting path.
 */
#include "desktop/gnome_color_scheme.h"

#include <string>

namespace quillframe {

Result<SchemaPtr> find_gnome_color_scheme_schema(GSettingsSchemaSource* source) {
    if (source == nullptr) return fail("no GSettings schemas are installed");
    // TRUE also searches the parent sources, so a schema found only in one of those is accepted.
    SchemaPtr schema(g_settings_schema_source_lookup(source, kGnomeInterfaceSchema, TRUE));
    if (!schema) return fail(std::string("the schema ") + kGnomeInterfaceSchema + " is not installed");
    if (g_settings_schema_has_key(schema.get(), kColorSchemeKey) == FALSE) {
        return fail(std::string("the schema ") + kGnomeInterfaceSchema + " has no " + kColorSchemeKey + " key");
    }
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema.get(), kColorSchemeKey);
    // The type is checked because `report` reads the key with g_settings_get_string, which is
    // valid only for string keys.
    const bool is_string = g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING);
    g_settings_schema_key_unref(key);
    if (!is_string) return fail(std::string("the ") + kColorSchemeKey + " key does not hold a string");
    return schema;
}

Result<std::unique_ptr<GnomeColorSchemeSetting>> GnomeColorSchemeSetting::watch(GSettingsSchemaSource* source,
                                                                                GSettingsBackend* backend, Sink sink) {
    auto schema = find_gnome_color_scheme_schema(source);
    if (!schema.ok()) return fail(schema.error());
    GObjectPtr<GSettings> settings(g_settings_new_full(schema.value().get(), backend, nullptr));
    // The signal handler keeps a raw pointer to the watcher, so it lives on the heap at a fixed
    // address and cannot be copied.
    std::unique_ptr<GnomeColorSchemeSetting> watcher(new GnomeColorSchemeSetting(std::move(settings), std::move(sink)));
    // This must follow the connection made in the constructor: GSettings promises `changed` for a
    // key only once it has been read with a handler connected.
    watcher->report();
    return watcher;
}

GnomeColorSchemeSetting::GnomeColorSchemeSetting(GObjectPtr<GSettings> settings, Sink sink)
    : settings_(std::move(settings)), sink_(std::move(sink)) {
    const std::string signal = std::string("changed::") + kColorSchemeKey;
    changed_handler_ =
        g_signal_connect(settings_.get(), signal.c_str(), G_CALLBACK(&GnomeColorSchemeSetting::on_changed), this);
}

GnomeColorSchemeSetting::~GnomeColorSchemeSetting() {
    // GSettings is reference counted and may outlive the watcher; a handler left connected would
    // then call into a destroyed object.
    if (changed_handler_ != 0) g_signal_handler_disconnect(settings_.get(), changed_handler_);
}

void GnomeColorSchemeSetting::report() const {
    GCharPtr value(g_settings_get_string(settings_.get(), kColorSchemeKey));
    sink_(color_scheme_from_gnome_setting(value ? value.get() : ""));
}

void GnomeColorSchemeSetting::on_changed(GSettings*, const gchar*, gpointer self) {
    static_cast<GnomeColorSchemeSetting*>(self)->report();
}

}  // namespace quillframe
