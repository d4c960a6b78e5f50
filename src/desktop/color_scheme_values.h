#pragma once

#include "util/result.h"

#include <gio/gio.h>

#include <optional>
#include <string_view>

namespace quillframe {

/// The desktop's light/dark preference, as the desktop portal numbers it.
enum class ColorScheme { NoPreference, PreferDark, PreferLight };

inline constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
inline constexpr const char* kColorSchemeKey = "color-scheme";

/// The portal's number: 1 prefer dark, 2 prefer light; 0 and every unknown number mean no
/// preference, as the portal's documentation asks.
ColorScheme color_scheme_from_portal_number(guint32 number);

/// The preference in a Settings `ReadOne` reply `(v)`, or in an older `Read` reply, whose `v`
/// holds one more variant. Fails unless the innermost value is a uint32.
Result<ColorScheme> color_scheme_from_read_reply(GVariant* reply);

/// The preference a `SettingChanged (ssv)` signal announces; nullopt when it is about another
/// setting. Fails when the parameters or the value have the wrong type.
Result<std::optional<ColorScheme>> color_scheme_from_setting_changed(GVariant* parameters);

/// GNOME's `org.gnome.desktop.interface color-scheme`: "prefer-dark", "prefer-light"; "default"
/// and anything else mean no preference.
ColorScheme color_scheme_from_gnome_setting(std::string_view value);

/// What follows a failed `ReadOne`.
enum class ReadOneFallback {
    OlderRead,     ///< a portal from before version 2 of the interface: ask with `Read`
    GnomeSetting,  ///< no portal, or none that knows the setting: ask GNOME's setting
};

ReadOneFallback fallback_after_read_one_error(const GError* error);

/// The value of GtkSettings "gtk-application-prefer-dark-theme" for a preference; with no
/// preference GTK's own value (`gtk_own`, from before we changed it) stands.
bool prefer_dark_theme(ColorScheme scheme, bool gtk_own);

}  // namespace quillframe
