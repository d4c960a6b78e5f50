/*
 * Lets a page learn about a crash of the core through two main-thread commands: one hands over the
 * stored record as JSON, the other gives the crash service's address. A missing data directory and
 * a missing record both become a null reply rather than an error.
 */
#include "commands/crash_report.h"

#include "shell/command_table.h"
#include "storage/app_paths.h"
#include "upload/crash_service.h"

namespace quillframe {

Json core_crash_record_json(const CoreCrashRecord& record) {
    return Json{{"reason", record.reason},
                {"detail", record.detail.has_value() ? Json(*record.detail) : Json(nullptr)},
                {"occurredAtMs", record.occurred_at_ms}};
}

void register_crash_report_commands(CommandTable& table) {
    table.add_main("take_core_crash_record", [](const CommandCall&) -> Result<Json> {
        auto dir = quillframe_app_data_dir();
        if (!dir.has_value()) return Json(nullptr);
        auto record = take_core_crash_record(core_crash_record_path(*dir));
        return record.has_value() ? core_crash_record_json(*record) : Json(nullptr);
    });
    table.add_main("get_crash_service_url",
                   [](const CommandCall&) -> Result<Json> { return Json(crash_service_url()); });
}

}  // namespace quillframe
