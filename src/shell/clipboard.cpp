#include "shell/clipboard.h"

#include "shell/command_table.h"
#include "shell/image_resources.h"
#include "util/gobject_ptr.h"

#include <gtk/gtk.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quillframe {

namespace {

GtkClipboard* system_clipboard() {
    return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
}

Result<Json> write_text(const CommandCall& call) {
    auto text = call.arg<std::string>("text");
    if (!text.ok()) return fail(text.error());
    auto label = call.optional_arg<std::string>("label");
    if (!label.ok()) return fail(label.error());
    if (!g_utf8_validate(text.value().data(), static_cast<gssize>(text.value().size()), nullptr)) {
        return fail("The text to copy is not valid UTF-8");
    }
    gtk_clipboard_set_text(system_clipboard(), text.value().data(), static_cast<gint>(text.value().size()));
    return Json(nullptr);
}

Result<Json> write_image(ImageResources& images, const CommandCall& call) {
    auto rid = call.arg<std::int64_t>("image");
    if (!rid.ok()) return fail(rid.error());
    auto image = rid.value() > 0 && rid.value() <= UINT32_MAX ? images.get(static_cast<std::uint32_t>(rid.value()))
                                                              : GObjectPtr<GdkPixbuf>();
    if (!image) return fail("Unknown image resource " + std::to_string(rid.value()));
    // GTK keeps its own reference and converts to PNG (or another type) when a program asks.
    gtk_clipboard_set_image(system_clipboard(), image.get());
    return Json(nullptr);
}

/// The image types read from the clipboard, most faithful first: the formats Quillframe opens.
constexpr std::array<const char*, 5> kImageTargets = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg",
                                                      "image/webp"};

struct ImageRequest {
    ImageResources* images;
    Scheduler* scheduler;
    Reply reply;
};

/// The first of `kImageTargets` the owner offers; an empty text when it offers none of them.
std::string pick_image_target(GdkAtom* atoms, gint count, std::string& other_image) {
    for (const char* wanted : kImageTargets) {
        for (gint i = 0; i < count; ++i) {
            GCharPtr name(gdk_atom_name(atoms[i]));
            if (name && std::strcmp(name.get(), wanted) == 0) return wanted;
        }
    }
    for (gint i = 0; i < count; ++i) {
        GCharPtr name(gdk_atom_name(atoms[i]));
        if (name && g_str_has_prefix(name.get(), "image/") && other_image.empty()) other_image = name.get();
    }
    return {};
}

void on_image_bytes(GtkClipboard* /*clipboard*/, GtkSelectionData* selection, gpointer data) {
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(data));
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
    if (bytes == nullptr || length <= 0) {
        request->reply(Json(nullptr));
        return;
    }
    // The header is checked before anything is decoded, so a tiny file claiming a huge size
    // costs nothing; decoding a large image runs off the main thread.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + length);
    Scheduler* scheduler = request->scheduler;
    std::shared_ptr<ImageRequest> shared(std::move(request));
    scheduler->run_on_worker([copy, shared, scheduler] {
        auto id = shared->images->add_encoded(*copy);
        scheduler->run_on_main([shared, id = std::move(id)] {
            if (!id.ok()) {
                shared->reply(fail("The clipboard image cannot be opened: " + id.error()));
                return;
            }
            shared->reply(Json(id.value()));
        });
    });
}

void on_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer data) {
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(data));
    std::string other_image;
    const std::string target = pick_image_target(atoms, count, other_image);
    if (target.empty()) {
        if (other_image.empty()) {
            request->reply(Json(nullptr));
        } else {
            request->reply(fail("The clipboard image cannot be opened: it is " + other_image +
                                ", and Quillframe opens PNG, JPEG, BMP and WebP images"));
        }
        return;
    }
    gtk_clipboard_request_contents(clipboard, gdk_atom_intern(target.c_str(), FALSE), on_image_bytes,
                                   request.release());
}

Result<Json> clear() {
    GtkClipboard* clipboard = system_clipboard();
    // Taking ownership first makes the clear work even when another program holds the selection.
    gtk_clipboard_set_text(clipboard, "", 0);
    gtk_clipboard_clear(clipboard);
    return Json(nullptr);
}

}  // namespace

void register_clipboard_services(CommandTable& table, ImageResources& images) {
    table.add_main("plugin:clipboard-manager|write_text", write_text);
    table.add_main("plugin:clipboard-manager|write_image",
                   [&images](const CommandCall& call) { return write_image(images, call); });
    table.add_async("plugin:clipboard-manager|read_image", [&images, &table](const CommandCall&, Reply reply) {
        // Asynchronous: the owner may be another program that answers later.
        gtk_clipboard_request_targets(system_clipboard(), on_targets,
                                      new ImageRequest{&images, &table.scheduler(), std::move(reply)});
    });
    table.add_main("plugin:clipboard-manager|clear", [](const CommandCall&) { return clear(); });
}

}  // namespace quillframe
