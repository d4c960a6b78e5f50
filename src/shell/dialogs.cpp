/*
 * Shows GTK's native save and open choosers for pages and answers with the chosen path or paths,
 * or null when the user cancels. show_chooser checks the options, sets up the dialog and returns
 * while it is still on screen. The reply waits in a heap-allocated PendingChooser that the
 * response signal carries to on_response, which sends the answer and frees everything. The window
 * manager is held by reference and must outlive the registered commands.
 */
#include "shell/dialogs.h"

#include "shell/command_table.h"
#include "shell/dialog_options.h"
#include "shell/windows.h"
#include "storage/user_dirs.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quillframe {

namespace {

enum class ChooserKind { Save, Open };

/// Lives from the chooser's creation until its answer has been sent.
struct PendingChooser {
    // Keeps the chooser alive after show_chooser returns; it is released together with this
    // struct.
    GObjectPtr<GtkFileChooserNative> native;
    ChooserKind kind;
    bool multiple;
    Reply reply;
};

// An unknown window label gives null, and the chooser is then shown without a parent.
GtkWindow* parent_window(WindowManager& windows, const CommandCall& call) {
    AppWindow* window = windows.find(call.window_label);
    return window == nullptr ? nullptr : window->window;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& wanted : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser sinks it
        gtk_file_filter_set_name(filter, wanted.name.c_str());
        for (const std::string& extension : wanted.extensions) {
            gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// A folder that is missing or cannot be examined is skipped, and the chooser keeps its own
// starting folder. The error_code overload keeps such a path from throwing.
void set_folder(GtkFileChooser* chooser, const std::filesystem::path& folder) {
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
}

/// A bare name opens in the Pictures folder; a path opens in its own folder.
void apply_default_path(GtkFileChooser* chooser, ChooserKind kind, const std::string& default_path) {
    const std::filesystem::path path(default_path);
    if (kind == ChooserKind::Open) {
        std::error_code error;
        // An existing folder is opened itself, a file path opens its parent. A bare name that is
        // no folder has an empty parent, so set_folder does nothing.
        set_folder(chooser, std::filesystem::is_directory(path, error) ? path : path.parent_path());
        return;
    }
    // "shot.png" gives the Pictures folder with that name filled in, and "/tmp/shot.png" gives
    // /tmp with the same name. "/tmp/" has no file name, so only the folder is set.
    set_folder(chooser, path.has_parent_path() ? path.parent_path() : pictures_dir());
    if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// File names on disk can be in any encoding, but the reply is JSON and needs UTF-8, so a name that
// cannot be converted is an error.
Result<std::string> utf8_path(const char* filename) {
    GError* error = nullptr;
    gchar* text = g_filename_to_utf8(filename, -1, nullptr, nullptr, &error);
    if (text == nullptr) return fail("The chosen path cannot be represented as text: " + take_error_message(error));
    GCharPtr owned(text);
    return std::string(owned.get());
}

Result<Json> chosen_paths(GtkFileChooser* chooser, bool multiple) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    Json paths = Json::array();
    Result<Json> outcome = Json(nullptr);
    for (GSList* item = files; item != nullptr; item = item->next) {
        auto path = utf8_path(static_cast<const char*>(item->data));
        // The first failure is kept and decides the whole answer, so a page never receives a
        // selection with some of its paths silently left out.
        if (!path.ok() && outcome.ok()) outcome = fail(path.error());
        if (path.ok()) paths.push_back(path.value());
    }
    g_slist_free_full(files, g_free);
    if (!outcome.ok()) return outcome;
    if (paths.empty()) return Json(nullptr);
    // With multiple set the reply is an array even for a single file; otherwise it is a plain
    // string.
    return multiple ? paths : paths.front();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes back the ownership that show_chooser gave to the signal, so the struct is freed on
    // either way out.
    std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
    // The handler's data is about to be freed, so it must not be called again for this dialog.
    g_signal_handlers_disconnect_by_data(dialog, data);
    if (response != GTK_RESPONSE_ACCEPT) {
        // Cancelling or closing the dialog is a normal outcome and gives null, not an error.
        pending->reply(Json(nullptr));
        return;
    }
    pending->reply(chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple));
}

GtkFileChooserAction chooser_action(ChooserKind kind, const DialogOptions& options) {
    if (kind == ChooserKind::Save) return GTK_FILE_CHOOSER_ACTION_SAVE;
    // The directory option matters only for open; a save chooser ignores it.
    return options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

void show_chooser(WindowManager& windows, ChooserKind kind, const CommandCall& call, Reply reply) {
    // Arguments without an options member are read as null, which gives the defaults.
    auto options = parse_dialog_options(call.args.is_object() && call.args.contains("options") ? call.args["options"]
                                                                                               : Json(nullptr));
    if (!options.ok()) {
        // Bad options are answered before a chooser exists, so there is nothing to clean up here.
        reply(fail(options.error()));
        return;
    }
    const DialogOptions& wanted = options.value();
    const bool save = kind == ChooserKind::Save;
    const std::string title = wanted.title.value_or(save ? "Save File" : "Open File");
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title.c_str(), parent_window(windows, call), chooser_action(kind, wanted), save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, save);
    // The multiple option is ignored for saving, both here and in the PendingChooser, so a save
    // always answers with one path or null.
    gtk_file_chooser_set_select_multiple(chooser, !save && wanted.multiple);
    add_filters(chooser, wanted.filters);
    if (wanted.default_path.has_value()) apply_default_path(chooser, kind, *wanted.default_path);
    // Allocated on the heap because it must outlive this call. From the connect on, on_response is
    // its owner and the only place that deletes it.
    auto* pending =
        new PendingChooser{GObjectPtr<GtkFileChooserNative>(native), kind, !save && wanted.multiple, std::move(reply)};
    g_signal_connect(native, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void register_dialog_services(CommandTable& table, WindowManager& windows) {
    table.add_async("plugin:dialog|save", [&windows](const CommandCall& call, Reply reply) {
        show_chooser(windows, ChooserKind::Save, call, std::move(reply));
    });
    table.add_async("plugin:dialog|open", [&windows](const CommandCall& call, Reply reply) {
        show_chooser(windows, ChooserKind::Open, call, std::move(reply));
    });
}

}  // namespace quillframe
