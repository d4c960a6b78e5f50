/*
 * Implements the get, set and delete commands on libsecret's blocking calls. Each command first
 * passes its key through requested_field, so a field outside the allowed list never reaches the
 * store. An entry is found by the schema plus two attributes, the application and the field path,
 * and all three operations build these the same way through entry_attributes. A missing entry is
 * not an error: get answers null and delete succeeds.
 */
#include "shell/secrets.h"

#include "shell/command_table.h"
#include "shell/secret_fields.h"
#include "util/glib_error.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace quillframe {

namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in matching, so renaming it would hide
// entries already stored. Zero-initialising leaves the unused attribute slots null, which ends the
// list.
SecretSchema make_settings_schema() {
    SecretSchema schema{};
    schema.name = kSecretSchemaName;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"field", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

const SecretSchema* settings_schema() {
    // Built once, on first use. C++ makes this initialisation thread-safe, which matters as the
    // commands run on workers.
    static const SecretSchema schema = make_settings_schema();
    return &schema;
}

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

/// The attributes that identify a field's entry; the table borrows `field`.
Attributes entry_attributes(const std::string& field) {
    // No free functions are given, as the keys and values are borrowed. Callers pass the table as
    // a temporary, which lives until the blocking call has returned, and `field` must last as
    // long.
    Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("application"), const_cast<char*>(kSecretApplication));
    g_hash_table_insert(attributes.get(), const_cast<char*>("field"), const_cast<char*>(field.c_str()));
    return attributes;
}

/// The error of a failed call. Only the store's own message goes in: never the value.
Error secret_failure(GError* error) {
    return fail(secret_service_error(take_error_message(error, "the secret store did not answer")));
}

// A missing or mistyped `key` gives the argument's own error; a readable one must still be on the
// list.
Result<std::string> requested_field(const CommandCall& call) {
    auto key = call.arg<std::string>("key");
    if (!key.ok()) return fail(key.error());
    return checked_secret_field(key.value());
}

Result<Json> lookup_secret(const std::string& field) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookupv_sync(settings_schema(), entry_attributes(field).get(), nullptr, &error);
    // A null secret can mean a failure or no entry, so the error is looked at first.
    if (error != nullptr) {
        secret_password_free(secret);
        return secret_failure(error);
    }
    if (secret == nullptr) return Json(nullptr);
    // The text is copied into the JSON value before libsecret's buffer is released with its own
    // free function.
    Json value = std::string(secret);
    secret_password_free(secret);
    return value;
}

Result<Json> clear_secret(const std::string& field) {
    GError* error = nullptr;
    // The returned flag is ignored on purpose: FALSE without an error means nothing matched, so
    // deleting twice succeeds both times.
    secret_password_clearv_sync(settings_schema(), entry_attributes(field).get(), nullptr, &error);
    if (error != nullptr) return secret_failure(error);
    return Json(nullptr);
}

Result<Json> store_secret(const std::string& field, const std::string& value) {
    // Setting an empty value deletes the entry, so a later get answers null and not "".
    if (value.empty()) return clear_secret(field);
    // The store keeps text up to the first NUL: refuse rather than keep a shortened secret.
    if (value.find('\0') != std::string::npos) return fail("Refused secret: it contains a NUL character");
    GError* error = nullptr;
    const std::string label = secret_entry_label(field);
    const gboolean stored =
        secret_password_storev_sync(settings_schema(), entry_attributes(field).get(), SECRET_COLLECTION_DEFAULT,
                                    label.c_str(), value.c_str(), nullptr, &error);
    if (stored == FALSE) return secret_failure(error);
    return Json(nullptr);
}

}  // namespace

void register_secret_commands(CommandTable& table) {
    table.add_worker("plugin:secrets|get", [](const CommandCall& call) -> Result<Json> {
        auto field = requested_field(call);
        if (!field.ok()) return fail(field.error());
        return lookup_secret(field.value());
    });
    table.add_worker("plugin:secrets|set", [](const CommandCall& call) -> Result<Json> {
        auto field = requested_field(call);
        if (!field.ok()) return fail(field.error());
        // The value is read only after the field has been accepted, so a refused key is reported
        // first.
        auto value = call.arg<std::string>("value");
        if (!value.ok()) return fail(value.error());
        return store_secret(field.value(), value.value());
    });
    table.add_worker("plugin:secrets|delete", [](const CommandCall& call) -> Result<Json> {
        auto field = requested_field(call);
        if (!field.ok()) return fail(field.error());
        return clear_secret(field.value());
    });
}

}  // namespace quillframe
