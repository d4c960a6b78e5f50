#pragma once

#include <webkit2/webkit2.h>

namespace quillframe {

/// Keeps a view on the app's own pages: other navigations are cancelled (http/https links
/// open in the browser), new-window requests never create windows, and — unless an
/// automation session must see them — the page's alert/confirm/prompt become native dialogs.
void guard_view(WebKitWebView* view, bool native_dialogs);

}  // namespace quillframe
