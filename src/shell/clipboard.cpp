#include "shell/clipboard.h"

#include "shell/command_table.h"
#include "shell/image_resources.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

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

struct ImageRequest {
    ImageResources* images;
    Reply reply;
};

void on_image_received(GtkClipboard* /*clipboard*/, GdkPixbuf* pixbuf, gpointer data) {
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(data));
    if (pixbuf == nullptr) {
        request->reply(Json(nullptr));
        return;
    }
    const std::uint32_t id = request->images->add(GObjectPtr<GdkPixbuf>::ref(pixbuf));
    request->reply(Json(id));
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
    table.add_async("plugin:clipboard-manager|read_image", [&images](const CommandCall&, Reply reply) {
        // Asynchronous: the owner may be another program that answers later.
        gtk_clipboard_request_image(system_clipboard(), on_image_received, new ImageRequest{&images, std::move(reply)});
    });
    table.add_main("plugin:clipboard-manager|clear", [](const CommandCall&) { return clear(); });
}

}  // namespace quillframe
