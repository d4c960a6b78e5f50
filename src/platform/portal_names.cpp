/*
 * Builds the token and the object path that tie a portal call to its Request object.
 */
#include "platform/portal_names.h"

#include <algorithm>

namespace quillframe {

std::string portal_handle_token() {
    // Letters and digits only, so the token is valid as a D-Bus path element.
    return "quillframe" + std::to_string(g_random_int());
}

std::string portal_request_path(std::string_view unique_name, std::string_view token) {
    std::string sender(unique_name);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(kPortalPath) + "/request/" + sender + "/" + std::string(token);
}

}  // namespace quillframe
