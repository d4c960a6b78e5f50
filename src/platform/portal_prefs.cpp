/*
 * Keeps the portal grant in a small JSON file, with a one-entry cache in front of it keyed by
 * folder. Loading and saving hold the cache mutex during their file access, so within the process
 * they never overlap.
 */
#include "platform/portal_prefs.h"

#include "capture/capture_errors.h"
#include "storage/atomic_file.h"
#include "storage/stored_file.h"
#include "util/json.h"

namespace quillframe {

PrefsCacheSlot PREFS_CACHE;

namespace {

bool read_prefs_file(const std::filesystem::path& file) {
    const auto text = read_stored_record(file);
    if (!text.has_value()) return false;
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
    const Json parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    auto granted = parsed.find("portalGranted");
    // Only a JSON true counts; 1 or "true" reads as not granted.
    return granted != parsed.end() && granted->is_boolean() && granted->get<bool>();
}

}  // namespace

bool load_prefs(const std::filesystem::path& dir) {
    std::lock_guard guard(PREFS_CACHE.mutex);
    if (PREFS_CACHE.dir == dir) return PREFS_CACHE.portal_granted;
    // A missing or broken file is cached as false too, and is not read again while this folder
    // holds the entry.
    PREFS_CACHE.portal_granted = read_prefs_file(dir / kWaylandPrefsFile);
    PREFS_CACHE.dir = dir;
    return PREFS_CACHE.portal_granted;
}

Status save_prefs(const std::filesystem::path& dir, const WaylandCapturePrefs& prefs) {
    OrderedJson record;
    record["portalGranted"] = prefs.portal_granted;
    std::lock_guard guard(PREFS_CACHE.mutex);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return fail(kWaylandScreenshotFailed);
    const std::string text = record.dump(2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!write_file_atomically(dir / kWaylandPrefsFile, {bytes, text.size()}).ok())
        return fail(kWaylandScreenshotFailed);
    // Updated only after the write succeeded, so a failed save leaves the earlier cached value.
    PREFS_CACHE.dir = dir;
    PREFS_CACHE.portal_granted = prefs.portal_granted;
    return Unit{};
}

void mark_portal_denied(const std::filesystem::path& dir) {
    (void)save_prefs(dir, WaylandCapturePrefs{false});
}

}  // namespace quillframe
