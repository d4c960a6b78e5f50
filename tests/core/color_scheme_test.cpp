/*
 * Checks how the desktop's light or dark choice is read from two sources: the settings portal,
 * whose D-Bus replies and signals arrive as GVariants, and GNOME's own color-scheme setting. The
 * value tests feed parsed GVariant text, strings and errors to the conversion functions. The GNOME
 * tests compile small schemas into a scratch directory, and those that watch the setting add an
 * in-memory backend, so neither the machine's schemas nor its stored settings take part.
 */
#include "desktop/color_scheme_values.h"
#include "desktop/gnome_color_scheme.h"

#include "scratch_dir.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {
namespace {

/// Owns the (non-floating) GVariant parsed for one case.
struct VariantHolder {
    // Null is allowed and stands for a message without a body.
    explicit VariantHolder(GVariant* owned) : value(owned) {}
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    ~VariantHolder() {
        if (value != nullptr) g_variant_unref(value);
    }
    GVariant* value;
};

GVariant* parse(const char* text) {
    // Bad text also gives null, with the error dropped, so tests that pass text check for null
    // themselves.
    return text == nullptr ? nullptr : g_variant_parse(nullptr, text, nullptr, nullptr, nullptr);
}

TEST(ColorSchemeValues, PortalNumbersMapToChoicesAndUnknownNumbersMeanNoPreference) {
    const struct {
        guint32 number;
        ColorScheme scheme;
    } cases[] = {
        {0, ColorScheme::NoPreference},
        {1, ColorScheme::PreferDark},
        {2, ColorScheme::PreferLight},
        {3, ColorScheme::NoPreference},
        {G_MAXUINT32, ColorScheme::NoPreference},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(color_scheme_from_portal_number(c.number), c.scheme);
    }
}

// A reply must be a one-element tuple whose variant holds a uint32, directly or inside one more
// variant. The type counts as well as the value: int32 1 is refused, while the unknown uint32 7 is
// accepted as NoPreference. In GVariant text, angle brackets make a variant and the trailing comma
// makes a tuple of one.
TEST(ColorSchemeValues, ReadRepliesYieldTheChoiceOrSayWhatIsWrong) {
    const struct {
        const char* name;
        const char* reply;  // GVariant text; nullptr for no reply body at all
        std::optional<ColorScheme> scheme;
    } cases[] = {
        {"ReadOne, prefer dark", "(<uint32 1>,)", ColorScheme::PreferDark},
        {"ReadOne, prefer light", "(<uint32 2>,)", ColorScheme::PreferLight},
        {"ReadOne, no preference", "(<uint32 0>,)", ColorScheme::NoPreference},
        {"ReadOne, an unknown number", "(<uint32 7>,)", ColorScheme::NoPreference},
        {"Read wraps the value once more", "(<<uint32 1>>,)", ColorScheme::PreferDark},
        {"a string instead of a number", "(<'prefer-dark'>,)", std::nullopt},
        {"a signed number", "(<int32 1>,)", std::nullopt},
        {"a boolean", "(<true>,)", std::nullopt},
        {"Read's wrapping around a string", "(<<'dark'>>,)", std::nullopt},
        {"the number not in a variant", "(uint32 1,)", std::nullopt},
        {"an empty reply", "()", std::nullopt},
        {"two values", "(<uint32 1>, <uint32 2>)", std::nullopt},
        {"no body", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VariantHolder reply(parse(c.reply));
        if (c.reply != nullptr) {
            // Catches a mistyped case: a null from the parser would look like the case without a
            // body and pass as a refusal.
            ASSERT_NE(reply.value, nullptr) << "fixture does not parse";
        }
        auto scheme = color_scheme_from_read_reply(reply.value);
        // The message asks for error() only on a failed result. Being fatal, the check also
        // protects value() below when a case expects a choice.
        ASSERT_EQ(scheme.ok(), c.scheme.has_value()) << (scheme.ok() ? "" : scheme.error());
        if (c.scheme) {
            EXPECT_EQ(scheme.value(), *c.scheme);
        } else {
            EXPECT_FALSE(scheme.error().empty());
        }
    }
}

// The result has two layers: a failure means the signal is malformed, while success with nullopt
// means it concerns another setting. The GNOME namespace case carries a string and still succeeds,
// so a value's type matters only once namespace and key both match.
TEST(ColorSchemeValues, SettingChangedSignalsAreReadOnlyForTheColorScheme) {
    const struct {
        const char* name;
        const char* parameters;
        bool ok;
        std::optional<ColorScheme> scheme;
    } cases[] = {
        {"prefer dark", "('org.freedesktop.appearance', 'color-scheme', <uint32 1>)", true, ColorScheme::PreferDark},
        {"prefer light", "('org.freedesktop.appearance', 'color-scheme', <uint32 2>)", true, ColorScheme::PreferLight},
        {"no preference", "('org.freedesktop.appearance', 'color-scheme', <uint32 0>)", true,
         ColorScheme::NoPreference},
        {"value wrapped twice", "('org.freedesktop.appearance', 'color-scheme', <<uint32 1>>)", true,
         ColorScheme::PreferDark},
        {"another key", "('org.freedesktop.appearance', 'accent-color', <(0.1, 0.2, 0.3)>)", true, std::nullopt},
        {"another namespace", "('org.gnome.desktop.interface', 'color-scheme', <'prefer-dark'>)", true, std::nullopt},
        {"a string value", "('org.freedesktop.appearance', 'color-scheme', <'prefer-dark'>)", false, std::nullopt},
        {"the value not in a variant", "('org.freedesktop.appearance', 'color-scheme', uint32 1)", false, std::nullopt},
        {"the value missing", "('org.freedesktop.appearance', 'color-scheme')", false, std::nullopt},
        {"no parameters", nullptr, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VariantHolder parameters(parse(c.parameters));
        if (c.parameters != nullptr) {
            ASSERT_NE(parameters.value, nullptr) << "fixture does not parse";
        }
        auto scheme = color_scheme_from_setting_changed(parameters.value);
        ASSERT_EQ(scheme.ok(), c.ok) << (scheme.ok() ? "" : scheme.error());
        if (c.ok) {
            EXPECT_EQ(scheme.value(), c.scheme);
        }
    }
}

// The match is exact and case-sensitive: Prefer-Dark gives NoPreference, just as default does.
TEST(ColorSchemeValues, GnomeSettingStringsMapToChoices) {
    EXPECT_EQ(color_scheme_from_gnome_setting("prefer-dark"), ColorScheme::PreferDark);
    EXPECT_EQ(color_scheme_from_gnome_setting("prefer-light"), ColorScheme::PreferLight);
    EXPECT_EQ(color_scheme_from_gnome_setting("default"), ColorScheme::NoPreference);
    EXPECT_EQ(color_scheme_from_gnome_setting(""), ColorScheme::NoPreference);
    EXPECT_EQ(color_scheme_from_gnome_setting("Prefer-Dark"), ColorScheme::NoPreference);
}

// An unknown method means that something answers but lacks ReadOne, so the older Read is worth
// trying. After the other errors, including a timeout raised locally, the GNOME setting is next.
TEST(ColorSchemeValues, OnlyAnUnknownMethodLeadsToTheOlderRead) {
    const struct {
        const char* dbus_error;
        ReadOneFallback fallback;
    } cases[] = {
        {"org.freedesktop.DBus.Error.UnknownMethod", ReadOneFallback::OlderRead},
        {"org.freedesktop.portal.Error.NotFound", ReadOneFallback::GnomeSetting},
        {"org.freedesktop.DBus.Error.ServiceUnknown", ReadOneFallback::GnomeSetting},
        {"org.freedesktop.DBus.Error.NoReply", ReadOneFallback::GnomeSetting},
        {"org.freedesktop.DBus.Error.AccessDenied", ReadOneFallback::GnomeSetting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbus_error);
        // Builds the GError as GDBus does for a remote error. Names GLib knows get a code of their
        // own; others, such as the portal's NotFound, become a generic D-Bus error with the name
        // kept in the message.
        GError* error = g_dbus_error_new_for_dbus_error(c.dbus_error, "as sent on the bus");
        EXPECT_EQ(fallback_after_read_one_error(error), c.fallback);
        g_error_free(error);
    }
    GError* timeout = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "Timeout was reached");
    EXPECT_EQ(fallback_after_read_one_error(timeout), ReadOneFallback::GnomeSetting);
    g_error_free(timeout);
}

// An explicit choice overrides gtk_own in both directions; without one the flag comes back
// unchanged.
TEST(ColorSchemeValues, NoPreferenceKeepsGtksOwnPreferDarkFlag) {
    for (const bool gtk_own : {false, true}) {
        SCOPED_TRACE(gtk_own);
        EXPECT_TRUE(prefer_dark_theme(ColorScheme::PreferDark, gtk_own));
        EXPECT_FALSE(prefer_dark_theme(ColorScheme::PreferLight, gtk_own));
        EXPECT_EQ(prefer_dark_theme(ColorScheme::NoPreference, gtk_own), gtk_own);
    }
}

// GNOME's interface schema as GNOME 42 and later install it (trimmed to the key we read).
constexpr const char* kSchemaWithColorScheme = R"(<schemalist>
  <enum id="org.gnome.desktop.GDesktopColorScheme">
    <value nick="default" value="0"/>
    <value nick="prefer-dark" value="1"/>
    <value nick="prefer-light" value="2"/>
  </enum>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>
    <key name="color-scheme" enum="org.gnome.desktop.GDesktopColorScheme"><default>'default'</default></key>
  </schema>
</schemalist>)";

// The same schema before GNOME 42: no color-scheme key.
constexpr const char* kSchemaBeforeColorScheme = R"(<schemalist>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>
  </schema>
</schemalist>)";

// The key exists but is a boolean, so finding it by name alone is not enough.
constexpr const char* kSchemaWithABooleanColorScheme = R"(<schemalist>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="b"><default>false</default></key>
  </schema>
</schemalist>)";

// The right key name and type, but in another schema, so the schema id has to decide.
constexpr const char* kOtherSchemaOnly = R"(<schemalist>
  <schema id="org.example.unrelated" path="/org/example/unrelated/">
    <key name="color-scheme" type="s"><default>'prefer-dark'</default></key>
  </schema>
</schemalist>)";

/// Compiles one schema file into its own directory and opens it as a schema source of its own
/// (no parent, so the machine's installed schemas stay out of it).
class CompiledSchemas {
public:
    // Googletest's fatal assertions cannot be used in a constructor, so failures are recorded and
    // source_ stays null; tests check source() before they go on.
    CompiledSchemas(const test::ScratchDir& scratch, const std::string& name, const char* xml) {
        const auto dir = scratch / name;
        test::write_text_file(dir / "test.gschema.xml", xml);
        const std::string dir_text = dir.string();
        // Passed as separate arguments without a shell, so the spaces in directory names taken
        // from the case names need no quoting.
        gchar* argv[] = {const_cast<gchar*>("glib-compile-schemas"), const_cast<gchar*>(dir_text.c_str()), nullptr};
        gint status = -1;
        GError* error = nullptr;
        if (g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
                         &error) == FALSE) {
            ADD_FAILURE() << "glib-compile-schemas did not run: " << error->message;
            g_error_free(error);
            return;
        }
        EXPECT_EQ(status, 0) << "glib-compile-schemas failed";
        // Reads the gschemas.compiled file that the tool has just written, so compiling must come
        // first. error is still null here, as GLib requires, because the spawn succeeded.
        source_ = g_settings_schema_source_new_from_directory(dir_text.c_str(), nullptr, FALSE, &error);
        if (source_ == nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
    }
    CompiledSchemas(const CompiledSchemas&) = delete;
    CompiledSchemas& operator=(const CompiledSchemas&) = delete;
    ~CompiledSchemas() {
        if (source_ != nullptr) g_settings_schema_source_unref(source_);
    }
    [[nodiscard]] GSettingsSchemaSource* source() const { return source_; }

private:
    GSettingsSchemaSource* source_ = nullptr;
};

// GLib ends the process when a GSettings object is asked for a key its schema lacks, so each
// unusable schema has to come back from the lookup as an error.
TEST(GnomeColorSchemeSchema, IsFoundOnlyWithAStringColorSchemeKeyAndNeverAborts) {
    test::ScratchDir scratch;
    const struct {
        const char* name;
        const char* xml;
        bool found;
    } cases[] = {
        {"GNOME 42 and later", kSchemaWithColorScheme, true},
        {"before GNOME 42", kSchemaBeforeColorScheme, false},
        {"a key of another type", kSchemaWithABooleanColorScheme, false},
        {"the schema not installed", kOtherSchemaOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledSchemas schemas(scratch, c.name, c.xml);
        ASSERT_NE(schemas.source(), nullptr);
        auto schema = find_gnome_color_scheme_schema(schemas.source());
        EXPECT_EQ(schema.ok(), c.found) << (schema.ok() ? "" : schema.error());
    }
    EXPECT_FALSE(find_gnome_color_scheme_schema(nullptr).ok()) << "no schemas installed at all";
}

TEST(GnomeColorSchemeSetting, WatchingAMissingKeyIsAnErrorAndReportsNothing) {
    test::ScratchDir scratch;
    CompiledSchemas schemas(scratch, "old", kSchemaBeforeColorScheme);
    ASSERT_NE(schemas.source(), nullptr);
    // The memory backend keeps its values in this process only. Its header refuses to compile
    // unless G_SETTINGS_ENABLE_BACKEND is defined before the include.
    GObjectPtr<GSettingsBackend> backend(g_memory_settings_backend_new());
    int reports = 0;
    auto watcher = GnomeColorSchemeSetting::watch(schemas.source(), backend.get(), [&](ColorScheme) { ++reports; });
    EXPECT_FALSE(watcher.ok());
    EXPECT_EQ(reports, 0);
}

TEST(GnomeColorSchemeSetting, ReportsTheCurrentValueThenEveryChange) {
    test::ScratchDir scratch;
    CompiledSchemas schemas(scratch, "current", kSchemaWithColorScheme);
    ASSERT_NE(schemas.source(), nullptr);
    GObjectPtr<GSettingsBackend> backend(g_memory_settings_backend_new());
    // Declared before watcher, whose callback refers to it: locals are destroyed in reverse order,
    // so the list outlives the watcher.
    std::vector<ColorScheme> reports;
    auto watcher =
        GnomeColorSchemeSetting::watch(schemas.source(), backend.get(), [&](ColorScheme s) { reports.push_back(s); });
    ASSERT_TRUE(watcher.ok()) << watcher.error();
    // The schema's default has to arrive during watch itself, as this test has not run the main
    // context yet.
    EXPECT_EQ(reports, std::vector<ColorScheme>{ColorScheme::NoPreference});

    // Another client of the same backend changes the setting, as gsettings or GNOME Settings would.
    auto schema = find_gnome_color_scheme_schema(schemas.source());
    ASSERT_TRUE(schema.ok());
    // Sharing the backend is how its writes reach the watcher; the null path selects the one fixed
    // in the schema.
    GObjectPtr<GSettings> other(g_settings_new_full(schema.value().get(), backend.get(), nullptr));
    // Starting from default, each value differs from the one before, so each write is a real
    // change.
    for (const char* value : {"prefer-dark", "prefer-light", "default"}) {
        SCOPED_TRACE(value);
        const std::size_t before = reports.size();
        ASSERT_TRUE(g_settings_set_string(other.get(), kColorSchemeKey, value));
        // A change notice may need the main context to deliver it, so the loop runs that until a
        // report arrives. The five seconds keep a lost notice from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (reports.size() == before && std::chrono::steady_clock::now() < deadline) {
            // This call does not block, so the deadline is checked again soon; the 1 ms sleep when
            // nothing was ready keeps the loop from spinning.
            if (g_main_context_iteration(nullptr, FALSE) == FALSE) g_usleep(1000);
        }
        ASSERT_GT(reports.size(), before);
        EXPECT_EQ(reports.back(), color_scheme_from_gnome_setting(value));
    }
}

}  // namespace
}  // namespace quillframe
