/*
 * Checks the pure parts of printing: the reply to a print request, the payload sent when the
 * dialog ends, and the placement of an image on a page. The first two turn a GTK result and an
 * optional error text into JSON or an error message. The third works on plain numbers, so no
 * printer or display is used.
 */
#include "shell/print_layout.h"
#include "shell/print_outcome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillframe {
namespace {

TEST(PrintStartReply, SaysADialogIsShownOnlyWhileGtkRunsIt) {
    const struct {
        GtkPrintOperationResult result;
        std::optional<std::string> error;
        // When this is empty the call must fail with error_text; otherwise error_text is not
        // looked at.
        std::optional<Json> reply;  // none: an error
        std::string error_text;
    } cases[] = {
        {GTK_PRINT_OPERATION_RESULT_IN_PROGRESS, std::nullopt, Json{{"dialog", "shown"}}, ""},
        {GTK_PRINT_OPERATION_RESULT_CANCEL, std::nullopt, Json{{"dialog", "cancelled"}}, ""},
        {GTK_PRINT_OPERATION_RESULT_ERROR, "No printers found", std::nullopt, "Print failed: No printers found"},
        {GTK_PRINT_OPERATION_RESULT_ERROR, std::nullopt, std::nullopt, "Print failed: unknown error"},
        {GTK_PRINT_OPERATION_RESULT_APPLY, std::nullopt, std::nullopt,
         "Print failed: the job was sent without showing the print dialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        const auto reply = print_start_reply(c.result, c.error);
        // Must be an ASSERT, since the branch below reads either the value or the error and needs
        // to know which one is there.
        ASSERT_EQ(reply.ok(), c.reply.has_value());
        if (c.reply.has_value()) {
            EXPECT_EQ(reply.value(), *c.reply);
        } else {
            EXPECT_EQ(reply.error(), c.error_text);
        }
    }
}

TEST(PrintFinishedPayload, NamesHowTheDialogEnded) {
    EXPECT_EQ(print_finished_payload(GTK_PRINT_OPERATION_RESULT_APPLY, std::nullopt), (Json{{"outcome", "printed"}}));
    EXPECT_EQ(print_finished_payload(GTK_PRINT_OPERATION_RESULT_CANCEL, std::nullopt),
              (Json{{"outcome", "cancelled"}}));
    EXPECT_EQ(print_finished_payload(GTK_PRINT_OPERATION_RESULT_ERROR, "Printer offline"),
              (Json{{"outcome", "failed"}, {"error", "Print failed: Printer offline"}}));
    // An empty error text is treated like a missing one, so the message still ends in words.
    EXPECT_EQ(print_finished_payload(GTK_PRINT_OPERATION_RESULT_ERROR, ""),
              (Json{{"outcome", "failed"}, {"error", "Print failed: unknown error"}}));
}

// The scale is the smallest of 0.75 (72 points over 96 pixels), the width ratio and the height
// ratio. For 500 by 2800 pixels on 500 by 700 points, 700 / 2800 gives 0.25; the image is then 125
// points wide, and x is (500 - 125) / 2 = 187.5. The y value stays 0, at the top.
TEST(PlaceImageOnPage, KeepsScreenSizeShrinksToFitWholeAndCentresAcross) {
    const struct {
        const char* name;
        int width, height;
        double area_width, area_height;
        PrintPlacement expected;
    } cases[] = {
        // 400 px at 96 per inch is 300 pt: it keeps that size on a 500 pt wide area.
        {"small image", 400, 200, 500, 700, {.x = 100, .y = 0, .scale = 0.75}},
        {"wide image", 2000, 500, 500, 700, {.x = 0, .y = 0, .scale = 0.25}},
        {"tall image", 500, 2800, 500, 700, {.x = 187.5, .y = 0, .scale = 0.25}},
        {"no image", 0, 10, 500, 700, {}},
        {"no area", 10, 10, 0, 700, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An image or area without extent must give the default placement, so no division by zero
        // may reach the result.
        const PrintPlacement place = place_image_on_page(c.width, c.height, c.area_width, c.area_height);
        EXPECT_DOUBLE_EQ(place.x, c.expected.x);
        EXPECT_DOUBLE_EQ(place.y, c.expected.y);
        EXPECT_DOUBLE_EQ(place.scale, c.expected.scale);
    }
}

}  // namespace
}  // namespace quillframe
