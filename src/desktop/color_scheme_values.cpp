/*
 * Turns what the portal, GNOME and GTK say about light and dark into one ColorScheme, and decides
 * what follows a failed read. Both portal decoders check the outer tuple type first, then share
 * one routine that unwraps the value and demands a uint32. The functions keep no state, and
 * borrowed GVariants stay the caller's.
 */
#include "desktop/color_scheme_values.h"

#include <string>

namespace quillframe {

namespace {

/// A new reference to the innermost value of nested variants: `Read` wraps the setting in one
/// variant more than `ReadOne`, and unwrapping every level also accepts a signal wrapped that way.
GVariant* innermost(GVariant* value) {
    // Taking a reference of our own lets the loop release each level alike without using up the
    // caller's.
    GVariant* current = g_variant_ref(value);
    // A `ReadOne` reply `(<uint32 1>)` needs one round and a `Read` reply `(<<uint32 1>>)` two;
    // both end at 1, PreferDark. A value that is no variant passes straight through.
    while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(current);
        g_variant_unref(current);
        current = inner;
    }
    return current;
}

Result<ColorScheme> color_scheme_from_value(GVariant* value) {
    GVariant* inner = innermost(value);
    const bool is_number = g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32) != FALSE;
    // The type string belongs to `inner`, so it is copied before the unref below; the error
    // message still needs it.
    const std::string type = g_variant_get_type_string(inner);
    // g_variant_get_uint32 may only be called on a uint32, hence the guard; the 0 is never
    // interpreted, as the next check returns first.
    const guint32 number = is_number ? g_variant_get_uint32(inner) : 0;
    g_variant_unref(inner);
    if (!is_number) return fail("the color-scheme setting is of type " + type + ", not u");
    return color_scheme_from_portal_number(number);
}

}  // namespace

ColorScheme color_scheme_from_portal_number(guint32 number) {
    switch (number) {
        case 1:
            return ColorScheme::PreferDark;
        case 2:
            return ColorScheme::PreferLight;
        default:
            return ColorScheme::NoPreference;
    }
}

Result<ColorScheme> color_scheme_from_read_reply(GVariant* reply) {
    if (reply == nullptr || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) {
        return fail(std::string("the portal's reply is of type ") +
                    (reply == nullptr ? "nothing" : g_variant_get_type_string(reply)) + ", not (v)");
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    auto scheme = color_scheme_from_value(value);
    g_variant_unref(value);
    return scheme;
}

Result<std::optional<ColorScheme>> color_scheme_from_setting_changed(GVariant* parameters) {
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        return fail("a SettingChanged signal without (ssv) parameters");
    }
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // `&s` borrows the strings from `parameters`, while `v` hands over a new reference that must
    // be released whether or not the key matches.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    // A signal about another setting is a success without a value, and the type of its value is
    // not examined.
    Result<std::optional<ColorScheme>> outcome = std::optional<ColorScheme>{};
    if (std::string_view(name_space) == kAppearanceNamespace && std::string_view(key) == kColorSchemeKey) {
        auto scheme = color_scheme_from_value(value);
        outcome = scheme.ok() ? Result<std::optional<ColorScheme>>(std::optional(scheme.value()))
                              : Result<std::optional<ColorScheme>>(fail(scheme.error()));
    }
    g_variant_unref(value);
    return outcome;
}

ColorScheme color_scheme_from_gnome_setting(std::string_view value) {
    if (value == "prefer-dark") return ColorScheme::PreferDark;
    if (value == "prefer-light") return ColorScheme::PreferLight;
    return ColorScheme::NoPreference;
}

ReadOneFallback fallback_after_read_one_error(const GError* error) {
    // Only an unknown method suggests a portal that answers but lacks `ReadOne`; other errors, a
    // timeout for instance, would gain nothing from a second call.
    const bool unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) != FALSE;
    return unknown_method ? ReadOneFallback::OlderRead : ReadOneFallback::GnomeSetting;
}

bool prefer_dark_theme(ColorScheme scheme, bool gtk_own) {
    switch (scheme) {
        case ColorScheme::PreferDark:
            return true;
        case ColorScheme::PreferLight:
            return false;
        case ColorScheme::NoPreference:
            break;
    }
    return gtk_own;
}

}  // namespace quillframe
