#pragma once

namespace quillframe {

class CommandTable;
class ImageResources;

/// The system clipboard (the CLIPBOARD selection) for pages:
/// - plugin:clipboard-manager|write_text (`text`, optional `label`) → null
/// - plugin:clipboard-manager|write_image (`image`: an image resource id) → null
/// - plugin:clipboard-manager|read_image → a new image resource id, or null when the clipboard
///   holds no image (the caller drops the id). Only PNG, BMP, JPEG and WebP are read, and only
///   after the header's size passed the image limits; another format or a larger image is an
///   error that says so.
/// - plugin:clipboard-manager|clear → null
/// What this process put on the clipboard is served to other programs for as long as it runs,
/// whether or not any of its windows is shown.
void register_clipboard_services(CommandTable& table, ImageResources& images);

}  // namespace quillframe
