#pragma once

#include <string>

namespace quillframe {

/// The crash service's base address, as the build was configured (QUILLFRAME_CRASH_SERVICE_URL).
std::string crash_service_url();

/// The address crash reports are posted to: the base address followed by "/crash-reports".
std::string crash_reports_url();

}  // namespace quillframe
