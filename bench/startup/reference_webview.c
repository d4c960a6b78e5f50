/* The floor for start-up: the least a GTK 3 + WebKitGTK program does to show one page. One
 * window of the app's size holding one web view in a context of its own that serves a nearly
 * blank page from a custom scheme, as the app serves its UI. The two engine choices that change
 * what a page costs are the cheap ones, as in the app: no hardware acceleration (no GL context
 * in the web process; under Xvfb that would be Mesa's software renderer) and the document-viewer
 * cache model. `--webkit-defaults` keeps WebKit's defaults for both instead. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* A blank document, but for a background that differs from the view's default white and one
 * plain box (no text, so no fonts): an outside observer can tell the page's own first paint from
 * the toolkit's and the empty view's, which are each a single colour. */
static const char kBlankPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>blank</title></head>"
    "<body style=\"margin:0;background:#20242b\">"
    "<div style=\"margin:16px;width:64px;height:64px;background:#4c8bf5\"></div></body></html>";

static void serve_blank_page(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    GInputStream* stream = g_memory_input_stream_new_from_data(kBlankPage, (gssize)strlen(kBlankPage), NULL);
    webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(kBlankPage), "text/html");
    g_object_unref(stream);
}

int main(int argc, char** argv) {
    const gboolean webkit_defaults = argc > 1 && strcmp(argv[1], "--webkit-defaults") == 0;
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "floor", serve_blank_page, NULL, NULL);
    if (!webkit_defaults) webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Start-up floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 860, 560);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (!webkit_defaults) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://page/index.html");
    gtk_widget_show_all(window);

    gtk_main();
    g_object_unref(context);
    return 0;
}
