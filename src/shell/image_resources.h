#pragma once

#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace quillframe {

class CommandTable;

struct ImageSize {
    int width = 0;
    int height = 0;
};

/// Decoded images that pages refer to by number. A page gets an id from `plugin:image|from_bytes`
/// or `plugin:clipboard-manager|read_image` and owns it until it calls `plugin:image|drop`; ids
/// are never reused. Safe to use from the worker pool and the main thread at once.
class ImageResources {
public:
    /// Decodes PNG, JPEG, BMP or WebP (when a WebP loader is installed); other formats and
    /// images over the size limits are refused from their header, before decoding.
    Result<std::uint32_t> add_encoded(std::span<const std::uint8_t> bytes);
    std::uint32_t add(GObjectPtr<GdkPixbuf> image);
    /// A new reference to the image, or null for an unknown id.
    GObjectPtr<GdkPixbuf> get(std::uint32_t id) const;
    /// Forgets the id; false when it was not known.
    bool drop(std::uint32_t id);
    [[nodiscard]] std::size_t count() const;

private:
    mutable std::mutex mutex_;
    std::uint32_t next_id_ = 1;
    std::map<std::uint32_t, GObjectPtr<GdkPixbuf>> images_;
};

/// The process's one table, shared by the image and clipboard services.
ImageResources& shared_image_resources();

ImageSize image_size(GdkPixbuf* image);

/// plugin:image|from_bytes (`bytes`: Base64 of the encoded image → id), size (`rid` →
/// {width, height}), png (`rid` → the PNG payload of its pixels), fingerprint (`rid` → the
/// clipboard fingerprint of its pixels) and drop (`rid` → null).
void register_image_services(CommandTable& table, ImageResources& images);

}  // namespace quillframe
