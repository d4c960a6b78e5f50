#pragma once

#include "storage/core_crash_record.h"
#include "util/json.h"

#include <string>

namespace quillframe {

class CommandTable;

/// `{reason, detail, occurredAtMs}`.
Json core_crash_record_json(const CoreCrashRecord& record);

/// Registers take_core_crash_record (the previous run's record, removed as it is read, or null)
/// and get_crash_service_url (the build's configured address).
void register_crash_report_commands(CommandTable& table);

}  // namespace quillframe
