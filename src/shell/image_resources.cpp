/*
 * Keeps decoded images in a locked table under numeric ids and offers them to pages as commands.
 * Encoded bytes pass through the header check and the decoder before they get an id; later
 * commands turn a `rid` back into an image. Each of them works on its own reference, so a drop on
 * the main thread cannot free pixels that a worker is still encoding or hashing. The quick
 * commands run on the main thread, the heavy ones on the worker pool.
 */
#include "shell/image_resources.h"

#include "imaging/clipboard_fingerprint.h"
#include "imaging/image_header.h"
#include "imaging/pixbuf_rgba.h"
#include "imaging/png_encoder.h"
#include "shell/command_table.h"
#include "util/base64.h"
#include "util/glib_error.h"

#include <limits>
#include <string>
#include <utility>

namespace quillframe {

namespace {

// Read as a signed 64-bit number so that the range can be checked before narrowing. Without the
// check 4294967297 would wrap to 1 and name somebody else's image.
Result<std::uint32_t> resource_id(const CommandCall& call) {
    auto rid = call.arg<std::int64_t>("rid");
    if (!rid.ok()) return Error{rid.error()};
    if (rid.value() <= 0 || rid.value() > std::numeric_limits<std::uint32_t>::max()) {
        return fail("Unknown image resource " + std::to_string(rid.value()));
    }
    return static_cast<std::uint32_t>(rid.value());
}

// The common first step of the commands that read an image. An id that is out of range and one
// that is not in the table give the same message.
Result<GObjectPtr<GdkPixbuf>> resource(const ImageResources& images, const CommandCall& call) {
    auto rid = resource_id(call);
    if (!rid.ok()) return Error{rid.error()};
    auto image = images.get(rid.value());
    if (!image) return fail("Unknown image resource " + std::to_string(rid.value()));
    return image;
}

/// Decodes with the loader of the format the header names, only once the header's size is
/// known to be within the limits.
Result<GObjectPtr<GdkPixbuf>> decode(std::span<const std::uint8_t> bytes) {
    auto header = admit_image(bytes);
    if (!header.ok()) return Error{header.error()};
    GError* error = nullptr;
    GObjectPtr<GdkPixbufLoader> loader(
        gdk_pixbuf_loader_new_with_type(pixbuf_type_name(header.value().format), &error));
    // Also reached when the installed gdk-pixbuf has no loader for the format.
    if (!loader) return fail(take_error_message(error, "The image could not be decoded"));
    const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
    // Close in every case: a loader finalised while open complains on stderr.
    GError* close_error = nullptr;
    // Closing tells the loader that no more data follows, so input that ends too early can surface
    // as an error only here. That is why both results are tested below.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &close_error : nullptr);
    if (!written || !closed) {
        // The close is asked for its error only after a successful write, so at most one is set.
        return fail(take_error_message(error != nullptr ? error : close_error, "The image could not be decoded"));
    }
    // The loader owns this pointer; the reference taken on return keeps the image alive once the
    // loader is released.
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (image == nullptr) return fail("The image could not be decoded");
    return GObjectPtr<GdkPixbuf>::ref(image);
}

/// Hashed in place when the pixels already are RGBA rows: the fingerprint samples a few of them.
Result<Json> fingerprint_of(GdkPixbuf* image) {
    const auto width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(image));
    const auto height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(image));
    // An empty span means the pixels cannot be used as they lie, and the image goes through a
    // converted copy instead.
    if (auto bytes = pixbuf_rgba_bytes(image); !bytes.empty()) return Json(clipboard_fingerprint(width, height, bytes));
    auto rgba = pixbuf_to_rgba(image);
    if (!rgba.ok()) return fail(rgba.error());
    return Json(clipboard_fingerprint(width, height, rgba.value().pixels));
}

}  // namespace

// Decoding happens before the lock is taken, so a large image does not hold up other threads that
// use the table.
Result<std::uint32_t> ImageResources::add_encoded(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return fail("The image bytes are empty");
    auto image = decode(bytes);
    if (!image.ok()) return Error{image.error()};
    return add(std::move(image).value());
}

// Taking the number and storing the image under one lock keeps two workers from getting the same
// id. Ids start at 1, in line with resource_id, which refuses 0.
std::uint32_t ImageResources::add(GObjectPtr<GdkPixbuf> image) {
    std::lock_guard lock(mutex_);
    const std::uint32_t id = next_id_++;
    images_.emplace(id, std::move(image));
    return id;
}

GObjectPtr<GdkPixbuf> ImageResources::get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto it = images_.find(id);
    // The new reference is taken while the lock is still held; after unlocking, a concurrent drop
    // could already have released the last one.
    return it == images_.end() ? GObjectPtr<GdkPixbuf>() : GObjectPtr<GdkPixbuf>::ref(it->second.get());
}

// Releases only the table's reference. The pixels go away when the last holder, perhaps a running
// worker command, lets go as well.
bool ImageResources::drop(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    return images_.erase(id) > 0;
}

std::size_t ImageResources::count() const {
    std::lock_guard lock(mutex_);
    return images_.size();
}

// C++ initialises a local static once even when several threads arrive together, so the first call
// may come from a worker.
ImageResources& shared_image_resources() {
    static ImageResources images;  // lives until the process exits
    return images;
}

ImageSize image_size(GdkPixbuf* image) {
    return {gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image)};
}

// The commands hold `images` by reference, so it must outlive the table they are registered in.
void register_image_services(CommandTable& table, ImageResources& images) {
    // Decoding and encoding large images run on the worker pool.
    table.add_worker("plugin:image|from_bytes", [&images](const CommandCall& call) -> Result<Json> {
        auto text = call.arg<std::string>("bytes");
        if (!text.ok()) return fail(text.error());
        auto bytes = base64_decode(text.value());
        if (!bytes.ok()) return fail("Invalid image bytes: " + bytes.error());
        auto id = images.add_encoded(bytes.value());
        if (!id.ok()) return fail(id.error());
        return Json(id.value());
    });
    table.add_main("plugin:image|size", [&images](const CommandCall& call) -> Result<Json> {
        auto image = resource(images, call);
        if (!image.ok()) return fail(image.error());
        // Reads two stored numbers and touches no pixels, which is cheap enough for the main
        // thread.
        const ImageSize size = image_size(image.value().get());
        return Json{{"width", size.width}, {"height", size.height}};
    });
    // A page that shows a resource takes it as a PNG, a fraction of its raw pixels.
    table.add_worker("plugin:image|png", [&images](const CommandCall& call) -> Result<Json> {
        auto image = resource(images, call);
        if (!image.ok()) return fail(image.error());
        auto rgba = pixbuf_to_rgba(image.value().get());
        if (!rgba.ok()) return fail(rgba.error());
        // The pixel buffer is moved into the encoder's argument, which avoids a second full-size
        // copy.
        auto png = encode_png_payload(std::move(rgba).value());
        if (!png.ok()) return fail(png.error());
        return Json(std::move(png).value());
    });
    table.add_worker("plugin:image|fingerprint", [&images](const CommandCall& call) -> Result<Json> {
        auto image = resource(images, call);
        if (!image.ok()) return fail(image.error());
        return fingerprint_of(image.value().get());
    });
    table.add_main("plugin:image|drop", [&images](const CommandCall& call) -> Result<Json> {
        auto rid = resource_id(call);
        if (!rid.ok()) return fail(rid.error());
        // The result is ignored on purpose of the reply: dropping an id twice still answers null,
        // and only a malformed or out-of-range `rid` is an error.
        images.drop(rid.value());
        return Json(nullptr);
    });
}

}  // namespace quillframe
