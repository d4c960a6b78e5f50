/*
 * Checks that a portal request's object path can be worked out from the caller's bus name and a
 * token, and that a generated token fits into such a path.
 */
#include "platform/portal_names.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

TEST(PortalRequestPath, FollowsFromTheCallersUniqueNameAndTheToken) {
    // The leading colon is dropped and each dot becomes an underscore, so ":12.3.4" gives
    // "12_3_4".
    const struct {
        const char* unique_name;
        const char* path;
    } cases[] = {
        {":1.42", "/org/freedesktop/portal/desktop/request/1_42/quillframe7"},
        {":1.1000", "/org/freedesktop/portal/desktop/request/1_1000/quillframe7"},
        {":12.3.4", "/org/freedesktop/portal/desktop/request/12_3_4/quillframe7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portal_request_path(c.unique_name, "quillframe7"), c.path) << c.unique_name;
    }
}

TEST(PortalHandleToken, MakesAValidObjectPathElement) {
    const std::string token = portal_handle_token();
    ASSERT_TRUE(token.starts_with("quillframe")) << token;
    // The token must be longer than its fixed prefix, so a generated part has to follow it.
    EXPECT_GT(token.size(), std::string("quillframe").size());
    EXPECT_EQ(token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789", 0), std::string::npos) << token;
    EXPECT_TRUE(g_variant_is_object_path(portal_request_path(":1.42", token).c_str()));
}

}  // namespace
}  // namespace quillframe
