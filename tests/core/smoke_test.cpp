/*
 * Pins the exact JSON text of err_with, key before params.
 */
#include "i18n_error.h"

#include <gtest/gtest.h>

TEST(ErrWith, EncodesKeyThenParams) {
    EXPECT_EQ(quillframe::err_with("errors.x", "error", "boom"), R"({"key":"errors.x","params":{"error":"boom"}})");
}
