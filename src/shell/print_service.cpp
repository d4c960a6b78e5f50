/*
 * Prints one PNG through an asynchronous GTK print operation. start_print checks and decodes the
 * image, ties a PrintJob to the operation and runs it; on_draw_page paints the page and on_done
 * handles the end. The operation's single reference has two possible owners: if the dialog is
 * still up when the run returns, on_done drops it, otherwise start_print does. The job is freed
 * with the operation, so neither may touch it afterwards.
 */
#include "shell/print_service.h"

#include "shell/command_table.h"
#include "shell/events.h"
#include "shell/print_layout.h"
#include "shell/print_outcome.h"
#include "shell/windows.h"
#include "util/base64.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace quillframe {

namespace {

constexpr double kPageMarginMm = 12;
constexpr const char* kJobName = "Quillframe screenshot";

/// One print dialog at a time: a second one would print the same page twice over.
bool PRINT_DIALOG_OPEN = false;

/// Lives as long as its print operation (attached to it as object data).
struct PrintJob {
    // The job's own reference, needed because drawing happens after the command has returned.
    GObjectPtr<GdkPixbuf> image;
    // Not owned: the hub must outlive any open print dialog.
    EventHub* events = nullptr;
    // Set once gtk_print_operation_run is back; tells on_done whether start_print still has to
    // answer and clean up.
    bool run_returned = false;
    // Set by on_done, so start_print can see that the operation ended during the run.
    bool done = false;
};

// Maps a null error to no value, so the outcome functions can supply their own wording.
std::optional<std::string> take_error(GError* error) {
    if (error == nullptr) return std::nullopt;
    return take_error_message(error);
}

Result<GObjectPtr<GdkPixbuf>> decode_image(const std::string& png_base64) {
    auto bytes = base64_decode(png_base64);
    if (!bytes.ok()) return fail("Print failed: the image is not valid Base64 (" + bytes.error() + ")");
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    GError* error = nullptr;
    // Close runs only if the write succeeded, and it matters as much: it is where a truncated PNG
    // is reported.
    const bool read = gdk_pixbuf_loader_write(loader.get(), bytes.value().data(), bytes.value().size(), &error) &&
                      gdk_pixbuf_loader_close(loader.get(), &error);
    if (!read) {
        if (error == nullptr) gdk_pixbuf_loader_close(loader.get(), nullptr);
        return fail("Print failed: the image could not be read (" + take_error(error).value_or("no image") + ")");
    }
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (image == nullptr) return fail("Print failed: the image could not be read (no image)");
    // The loader owns the pixbuf it returns, so a reference is taken before the loader goes away
    // at the end of this function.
    return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(image)));
}

// The context's sizes are in points because start_print sets that unit, which is what
// place_image_on_page expects. The area is already without the margins.
void on_draw_page(GtkPrintOperation*, GtkPrintContext* context, gint, gpointer data) {
    const auto* job = static_cast<const PrintJob*>(data);
    GdkPixbuf* image = job->image.get();
    const PrintPlacement place =
        place_image_on_page(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image),
                            gtk_print_context_get_width(context), gtk_print_context_get_height(context));
    // A zero scale means an image or area without size; the page stays blank, and cairo is spared
    // a matrix it cannot invert.
    if (place.scale <= 0) return;
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    cairo_save(cr);
    cairo_translate(cr, place.x, place.y);
    // The scale comes after the translation, so place.x and place.y stay in points while the
    // pixbuf is painted in its own pixels.
    cairo_scale(cr, place.scale, place.scale);
    gdk_cairo_set_source_pixbuf(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void on_done(GtkPrintOperation* operation, GtkPrintOperationResult result, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    job->done = true;
    // Ended inside gtk_print_operation_run: no event is sent, and start_print still holds the
    // reference it will drop.
    if (!job->run_returned) return;  // the run's caller answers for it
    std::optional<std::string> error;
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
        GError* failure = nullptr;
        gtk_print_operation_get_error(operation, &failure);
        error = failure != nullptr ? std::optional<std::string>(failure->message) : std::nullopt;
    }
    // The event goes out before the unref, since dropping the operation can free the job that
    // holds the hub pointer.
    job->events->emit("print-finished", print_finished_payload(result, error));
    PRINT_DIALOG_OPEN = false;
    g_object_unref(operation);
}

GObjectPtr<GtkPageSetup> page_with_margins() {
    // The margins are a default page setup; the user can still choose another in the dialog.
    GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
    gtk_page_setup_set_top_margin(setup.get(), kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), kPageMarginMm, GTK_UNIT_MM);
    return setup;
}

Result<Json> start_print(WindowManager& windows, EventHub& events, const CommandCall& call) {
    auto payload = call.arg<std::string>("pngBase64");
    if (!payload.ok()) return fail(payload.error());
    if (payload.value().empty()) return fail("status.nothing_to_print");
    // Checked before decoding, so a refused second request does not pay for reading the image.
    if (PRINT_DIALOG_OPEN) return fail("A print dialog is already open");
    auto image = decode_image(payload.value());
    if (!image.ok()) return fail(image.error());

    GtkPrintOperation* operation = gtk_print_operation_new();
    auto* job = new PrintJob{.image = std::move(image.value()), .events = &events};
    // The destroy callback ties the job's life to the operation, so each path that drops the last
    // reference frees the job as well.
    g_object_set_data_full(
        G_OBJECT(operation), "quillframe-print-job", job, +[](gpointer data) { delete static_cast<PrintJob*>(data); });
    gtk_print_operation_set_job_name(operation, kJobName);
    gtk_print_operation_set_n_pages(operation, 1);
    gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
    // Lets the run return IN_PROGRESS while the dialog is open, so the command can reply without
    // waiting for the user.
    gtk_print_operation_set_allow_async(operation, TRUE);
    gtk_print_operation_set_default_page_setup(operation, page_with_margins().get());
    g_signal_connect(operation, "draw-page", G_CALLBACK(on_draw_page), job);
    g_signal_connect(operation, "done", G_CALLBACK(on_done), job);

    AppWindow* parent = windows.find(call.window_label);
    GError* error = nullptr;
    // "done" can fire during this call. An unknown window label gives a null parent, and the
    // dialog then belongs to no window.
    const GtkPrintOperationResult result = gtk_print_operation_run(
        operation, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent != nullptr ? parent->window : nullptr, &error);
    job->run_returned = true;
    Result<Json> reply = print_start_reply(result, take_error(error));
    // Both tests are needed: with `done` already set, on_done has returned early and will not run
    // again to drop the reference or clear the flag.
    if (result == GTK_PRINT_OPERATION_RESULT_IN_PROGRESS && !job->done) {
        PRINT_DIALOG_OPEN = true;  // "done" ends it
    } else {
        g_object_unref(operation);
    }
    return reply;
}

}  // namespace

void register_print_services(CommandTable& table, WindowManager& windows, EventHub& events) {
    table.add_main("print_png", [&windows, &events](const CommandCall& call) -> Result<Json> {
        return start_print(windows, events, call);
    });
}

}  // namespace quillframe
