#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace quillframe {

/// The desktop portal's bus name and object, and the Request objects its calls answer through.
inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalRequestInterface = "org.freedesktop.portal.Request";
/// The Response code of a request the user cancelled.
inline constexpr guint32 kPortalResponseCancelled = 1;

/// A fresh `handle_token` (or `session_handle_token`) for one request.
std::string portal_handle_token();

/// The path of the Request object the portal makes for a call with `token` from the connection
/// whose unique name is `unique_name` (":1.42" answers at …/request/1_42/<token>), known before
/// the call so the Response subscription can go in first.
std::string portal_request_path(std::string_view unique_name, std::string_view token);

}  // namespace quillframe
