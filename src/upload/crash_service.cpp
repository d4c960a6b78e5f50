/*
 * Builds the crash report address from the configured base, dropping trailing slashes so that one
 * slash joins them.
 */
#include "upload/crash_service.h"

namespace quillframe {

std::string crash_service_url() {
    std::string base = QUILLFRAME_CRASH_SERVICE_URL;
    while (base.ends_with('/')) base.pop_back();
    return base;
}

std::string crash_reports_url() {
    return crash_service_url() + "/crash-reports";
}

}  // namespace quillframe
