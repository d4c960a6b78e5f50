/*
 * Hooks a WebKit view's signals so that the link rules of the opener decide each navigation.
 * guard_view connects the handlers; on_decide_policy loads, redirects or drops a request, and
 * on_create declines to supply a view for a new window. When native dialogs are wanted,
 * on_script_dialog shows a GTK message box and returns at once, and on_dialog_response later
 * passes the user's answer back to the waiting page.
 */
#include "shell/page_guard.h"

#include "shell/opener.h"

#include <gtk/gtk.h>

namespace quillframe {

namespace {

// Valid for navigation and new-window decisions only, as the cast does not fit a response
// decision. A null URI becomes "", so callers can build a string_view from it.
const char* request_uri(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    return uri == nullptr ? "" : uri;
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer /*data*/) {
    // This must come before request_uri, whose cast needs a navigation decision. FALSE leaves
    // responses to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    const char* uri = request_uri(decision);
    const LinkKind kind = classify_link(uri);
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // An app page is loaded in the current view only; the same URI asked for in a new window is
    // dropped below.
    if (!new_window && (kind == LinkKind::AppPage || kind == LinkKind::Inert)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A clicked https link reaches the browser and is then ignored here, so the view stays on its
    // page. The Status can be dropped because the kind was just checked.
    if (kind == LinkKind::External) (void)open_in_browser(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*data*/) {
    return nullptr;
}

GtkMessageType message_type(WebKitScriptDialogType type) {
    return type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
}

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
    // An alert has no answer to set. Closing the box or pressing Escape gives a response other
    // than OK, so it counts as a refusal.
    if (webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
        webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
    }
    // Closing lets the page's script go on; the unref then gives back the reference taken when the
    // signal was connected in on_script_dialog.
    webkit_script_dialog_close(script_dialog);
    webkit_script_dialog_unref(script_dialog);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer /*data*/) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;  // the UI never prompts; keep WebKit's own
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    const bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;
    // The page's message is passed as an argument to "%s", so a percent sign in it is shown as it
    // is and not read as a format.
    GtkWidget* native = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), message_type(type),
        asks ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(native), "Quillframe");
    // The extra reference keeps the script dialog open after this handler returns; without it
    // WebKit would close the dialog before the user had answered.
    g_signal_connect(native, "response", G_CALLBACK(on_dialog_response), webkit_script_dialog_ref(dialog));
    gtk_widget_show(native);
    return TRUE;
}

}  // namespace

void guard_view(WebKitWebView* view, bool native_dialogs) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    if (native_dialogs) g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace quillframe
