/*
 * Installs, removes and checks one custom shortcut in GNOME's media-keys settings. A shortcut is a
 * path in a shared list plus name, command and binding values stored under that path, so
 * installing and clearing touch both places. Values are written as GVariant text, and verification
 * undoes that quoting before comparing.
 */
#include "desktop/gnome_custom_binding.h"

#include "desktop/gsettings_array.h"
#include "desktop/gsettings_tool.h"
#include "util/gobject_ptr.h"
#include "util/text.h"

#include <glib.h>

#include <algorithm>

namespace quillframe {

namespace {

// A relocatable schema has no path of its own, so the target is given as `schema:path`.
std::string schema_at(std::string_view path) {
    return std::string(kCustomBindingSchema) + ":" + std::string(path);
}

// Removes a single pair, and the length test keeps a lone quote from counting as both ends.
std::string strip_quote_pair(std::string text, char quote) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

Result<std::string> gvariant_string_literal(std::string_view text) {
    const std::string owned(text);
    if (g_utf8_validate(owned.c_str(), static_cast<gssize>(owned.size()), nullptr) == FALSE ||
        owned.find('\0') != std::string::npos) {
        return fail("not valid UTF-8 text: " + owned);
    }
    // A new GVariant starts with a floating reference; sinking it makes the unref below release it
    // properly.
    GVariant* value = g_variant_ref_sink(g_variant_new_string(owned.c_str()));
    // Printing without type annotations also picks the quotes: `abc` becomes `'abc'`, but `it's`
    // becomes `"it's"`.
    GCharPtr printed(g_variant_print(value, FALSE));
    g_variant_unref(value);
    return std::string(printed.get());
}

std::string custom_binding_command(const std::filesystem::path& script) {
    // Shell quoting keeps a path with spaces as one word: `/a b/t.sh` becomes `'/a b/t.sh'`. The
    // GVariant quoting added at installation is a separate, outer layer.
    GCharPtr quoted(g_shell_quote(script.c_str()));
    return quoted.get();
}

std::string read_custom_keybindings(GSettingsTool& gsettings) {
    auto list = gsettings.get(kMediaKeysSchema, kCustomKeybindingsKey);
    return list.ok() ? list.value() : std::string(kEmptyGSettingsArray);
}

Result<std::string> install_custom_binding(GSettingsTool& gsettings, const std::filesystem::path& script,
                                           std::string_view list, std::string_view path, std::string_view name,
                                           std::string_view binding) {
    auto items = parse_gsettings_string_array(list);
    // Installing again under the same path updates its values without listing it twice; other
    // shortcuts keep their places.
    if (std::find(items.begin(), items.end(), path) == items.end()) items.emplace_back(path);
    const std::string new_list = format_gsettings_string_array(items);
    auto name_value = gvariant_string_literal(name);
    auto command_value = gvariant_string_literal(custom_binding_command(script));
    auto binding_value = gvariant_string_literal(binding);
    // All three texts are checked before the first write, so an invalid one leaves the settings
    // unchanged.
    for (const auto* value : {&name_value, &command_value, &binding_value}) {
        if (!value->ok()) return fail(value->error());
    }
    auto written = gsettings.set(kMediaKeysSchema, kCustomKeybindingsKey, new_list);
    if (!written.ok()) return fail(written.error());
    const std::string schema = schema_at(path);
    for (const auto& [key, value] :
         {std::pair{"name", &name_value}, std::pair{"command", &command_value}, std::pair{"binding", &binding_value}}) {
        auto set = gsettings.set_relocatable(schema, key, value->value());
        if (!set.ok()) return fail(set.error());
    }
    return new_list;
}

Status clear_custom_binding_entry(GSettingsTool& gsettings, std::string_view path) {
    auto items = parse_gsettings_string_array(read_custom_keybindings(gsettings));
    // Removes every occurrence of the path, duplicates included; if it is absent, the list is
    // written back with the same items.
    std::erase(items, std::string(path));
    auto written = gsettings.set(kMediaKeysSchema, kCustomKeybindingsKey, format_gsettings_string_array(items));
    if (!written.ok()) return written;
    const std::string schema = schema_at(path);
    // These results are ignored because the path is already off the list; success depends on the
    // list write alone. `''` is the GVariant text of an empty string.
    for (const char* key : {"binding", "command", "name"}) (void)gsettings.set_relocatable(schema, key, "''");
    return Unit{};
}

Status verify_custom_binding(GSettingsTool& gsettings, std::string_view path, std::string_view expected) {
    auto stored = gsettings.get(schema_at(path), "binding");
    // Either quote style may come back, as the printer above shows, so both are stripped:
    // `'<Shift>4'` compares as `<Shift>4`. The comparison is exact, so `expected` must be the
    // trimmed form.
    const std::string actual =
        stored.ok() ? strip_quote_pair(strip_quote_pair(std::string(trim(stored.value())), '\''), '"') : std::string();
    if (actual != expected) {
        return fail("Quillframe custom binding missing (expected " + std::string(expected) + ", got " + actual + ")");
    }
    return Unit{};
}

}  // namespace quillframe
