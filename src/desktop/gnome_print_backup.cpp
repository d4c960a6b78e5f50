/*
 * Saves the GNOME bindings a claim is about to change as a JSON record in the app data directory,
 * and loads them again when the claim is undone. Writer and reader share the member names
 * shellBindings, customKeybindings and installedCustom, so a change on one side has to be made on
 * the other. Loading is all or nothing: a damaged record gives the same nullopt as a missing file,
 * so a caller that must tell them apart has to test for the file itself.
 */
#include "desktop/gnome_print_backup.h"

#include "storage/atomic_file.h"
#include "storage/stored_file.h"
#include "util/json.h"

namespace quillframe {

namespace {

std::optional<std::string> string_member(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<GnomePrintBackup> backup_from_json(const Json& root) {
    if (!root.is_object()) return std::nullopt;
    auto bindings = root.find("shellBindings");
    auto custom = string_member(root, "customKeybindings");
    auto installed = root.find("installedCustom");
    if (bindings == root.end() || !bindings->is_array() || !custom || installed == root.end() ||
        !installed->is_boolean()) {
        return std::nullopt;
    }
    GnomePrintBackup backup;
    for (const Json& entry : *bindings) {
        // One malformed entry rejects the whole backup instead of being skipped, because
        // restore_shell_bindings would take a dropped entry for a key that was never recorded and
        // write GNOME's default over it.
        if (!entry.is_object()) return std::nullopt;
        auto key = string_member(entry, "key");
        auto value = string_member(entry, "value");
        if (!key || !value) return std::nullopt;
        backup.shell_bindings.push_back({*key, *value});
    }
    backup.custom_keybindings = *custom;
    backup.installed_custom = installed->get<bool>();
    return backup;
}

}  // namespace

std::filesystem::path gnome_print_backup_path(const std::filesystem::path& app_data_dir) {
    return app_data_dir / "gnome-print-backup.json";
}

std::string gnome_print_backup_json(const GnomePrintBackup& backup) {
    OrderedJson bindings = OrderedJson::array();
    for (const auto& binding : backup.shell_bindings) {
        OrderedJson entry;
        entry["key"] = binding.key;
        entry["value"] = binding.value;
        bindings.push_back(std::move(entry));
    }
    OrderedJson root;
    root["shellBindings"] = std::move(bindings);
    root["customKeybindings"] = backup.custom_keybindings;
    root["installedCustom"] = backup.installed_custom;
    return root.dump(2);
}

std::optional<GnomePrintBackup> read_gnome_print_backup(const std::filesystem::path& app_data_dir) {
    const auto text = read_stored_record(gnome_print_backup_path(app_data_dir));
    if (!text.has_value()) return std::nullopt;
    // With exceptions switched off, the parser hands back bad text as a discarded value, which the
    // next line turns into nullopt.
    const Json root = Json::parse(*text, nullptr, false);
    if (root.is_discarded()) return std::nullopt;
    return backup_from_json(root);
}

Status write_gnome_print_backup(const std::filesystem::path& app_data_dir, const GnomePrintBackup& backup) {
    std::error_code error;
    std::filesystem::create_directories(app_data_dir, error);
    // A directory that already exists sets no error, so only a real failure stops the write.
    if (error) return fail("could not create " + app_data_dir.string() + ": " + error.message());
    const std::string text = gnome_print_backup_json(backup);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return write_file_atomically(gnome_print_backup_path(app_data_dir), bytes);
}

void delete_gnome_print_backup(const std::filesystem::path& app_data_dir) {
    std::error_code ignored;
    // Removing a file that is already gone is not an error either.
    std::filesystem::remove(gnome_print_backup_path(app_data_dir), ignored);
}

}  // namespace quillframe
