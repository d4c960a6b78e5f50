/*
 * Turns GTK's print results into what the page is told, at two moments. print_start_reply answers
 * the command itself and can fail it; print_finished_payload describes the end of a dialog already
 * shown, so it puts a failure into the payload instead.
 */
#include "shell/print_outcome.h"

namespace quillframe {

namespace {

// A missing error and an empty one both read "Print failed: unknown error".
std::string failure_text(const std::optional<std::string>& error) {
    return "Print failed: " + (error.has_value() && !error->empty() ? *error : std::string("unknown error"));
}

}  // namespace

Result<Json> print_start_reply(GtkPrintOperationResult result, const std::optional<std::string>& error) {
    switch (result) {
        case GTK_PRINT_OPERATION_RESULT_IN_PROGRESS:
            return Json{{"dialog", "shown"}};
        case GTK_PRINT_OPERATION_RESULT_CANCEL:
            return Json{{"dialog", "cancelled"}};
        case GTK_PRINT_OPERATION_RESULT_APPLY:
            // Only a run without a dialog ends here; this command always asks for one.
            return fail("Print failed: the job was sent without showing the print dialog");
        // Leaves the switch for the shared failure below, which also catches a value outside the
        // listed ones.
        case GTK_PRINT_OPERATION_RESULT_ERROR:
            break;
    }
    return fail(failure_text(error));
}

Json print_finished_payload(GtkPrintOperationResult result, const std::optional<std::string>& error) {
    switch (result) {
        case GTK_PRINT_OPERATION_RESULT_APPLY:
            return Json{{"outcome", "printed"}};
        case GTK_PRINT_OPERATION_RESULT_CANCEL:
            return Json{{"outcome", "cancelled"}};
        // A finished operation should not still be in progress, so that result is reported as
        // failed too.
        case GTK_PRINT_OPERATION_RESULT_IN_PROGRESS:
        case GTK_PRINT_OPERATION_RESULT_ERROR:
            break;
    }
    return Json{{"outcome", "failed"}, {"error", failure_text(error)}};
}

}  // namespace quillframe
