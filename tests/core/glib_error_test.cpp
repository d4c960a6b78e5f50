/*
 * Checks that take_error_message gives a GError's own text, or a fallback ("unknown error" unless
 * the caller supplies one) when the error or its message is null.
 */
#include "util/glib_error.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(TakeErrorMessage, GivesTheMessageOrTheFallback) {
    EXPECT_EQ(take_error_message(g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_NOENT, "No such file")),
              "No such file");
    EXPECT_EQ(take_error_message(nullptr), "unknown error");
    EXPECT_EQ(take_error_message(nullptr, "the portal did not answer"), "the portal did not answer");

    GError* without_message = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_NOENT, "");
    // GLib allocated this text, so it is freed before the pointer is cleared.
    g_free(without_message->message);
    without_message->message = nullptr;
    EXPECT_EQ(take_error_message(without_message, "no text"), "no text");
}

}  // namespace
}  // namespace quillframe
