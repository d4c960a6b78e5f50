#pragma once

#include "util/result.h"

#include <string_view>

namespace quillframe {

class CommandTable;

enum class LinkKind { AppPage, External, Inert, Refused };

/// How a URI the web view is asked to load is treated: app pages load, http/https links go to
/// the user's browser, about: pages are harmless, and everything else is refused.
LinkKind classify_link(std::string_view uri);

/// Hands an http/https link to the desktop's default browser (asynchronously).
Status open_in_browser(std::string_view uri);

/// Opens a local folder in the desktop's file manager.
Status open_folder(std::string_view path);

/// plugin:opener|open_url and plugin:opener|open_path.
void register_opener_services(CommandTable& table);

}  // namespace quillframe
