// The GNOME Print Screen takeover against the real `gsettings` tool and GNOME's own schemas
// (gnome-shell-common, gnome-settings-daemon-common) on the keyfile backend.
#include "desktop/gnome_print_override.h"

#include "app_flags.h"
#include "child_process.h"
#include "desktop/capture_trigger.h"
#include "desktop/gnome_accel.h"
#include "desktop/gnome_custom_binding.h"
#include "desktop/gnome_print_backup.h"
#include "desktop/gsettings_array.h"
#include "desktop/linux_print_override.h"
#include "desktop/trigger_watcher.h"
#include "gnome_settings_sandbox.h"
#include "lifecycle.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace quillframe {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

constexpr const char* kShell = "org.gnome.shell.keybindings";
// Stands for a shortcut the user made. A claim or a release has to leave it on the list with its
// keys unchanged.
constexpr const char* kUserBinding = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

// The custom bindings share one relocatable schema, which gsettings addresses as schema:path.
std::string at(const char* path) {
    return std::string(kCustomBindingSchema) + ":" + path;
}

// ---- pure text rules --------------------------------------------------------------------------

TEST(GSettingsStringArray, ParsesWhatGsettingsPrints) {
    // Empty text, "[]" and the typed "@as []" all give an empty list, and empty items are dropped,
    // so [ 'a' , , 'b'] gives a and b. In the last case the opening and closing quotes differ, so
    // they are kept as part of the item.
    const std::pair<const char*, Strings> cases[] = {
        {"", {}},
        {"  []  ", {}},
        {"@as []", {}},
        {"['Print']", {"Print"}},
        {"['<Shift>Print', \"<Alt>Print\"]", {"<Shift>Print", "<Alt>Print"}},
        {" [ 'a' ,  , 'b'] ", {"a", "b"}},
        {"['']", {}},
        {"['it\"]", {"'it\""}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_gsettings_string_array(text), expected);
    }
}

TEST(GSettingsStringArray, FormatsTheEmptyListAsATypedLiteralAndRoundTrips) {
    // In GVariant text a bare [] has no element type; the "@as" prefix supplies it.
    EXPECT_EQ(format_gsettings_string_array({}), "@as []");
    EXPECT_EQ(format_gsettings_string_array({"/a/", "/b/"}), "['/a/', '/b/']");
    const Strings items{"<Primary><Shift>4", "Print"};
    EXPECT_EQ(parse_gsettings_string_array(format_gsettings_string_array(items)), items);
}

TEST(ValidateGnomeAccel, AcceptsAcceleratorsAndRefusesAnythingElse) {
    // Trimming comes first: spaces alone count as empty and outer spaces are dropped, but a space
    // inside is invalid. Quotes, a semicolon and the non-ASCII letter are refused as well, and 65
    // characters are too many.
    const std::pair<std::string, std::string> cases[] = {
        {"<Primary><Shift>4", "<Primary><Shift>4"}, {"  <Super>p  ", "<Super>p"},
        {"<Primary>KP_Add", "<Primary>KP_Add"},     {"", "custom binding is empty"},
        {"   ", "custom binding is empty"},         {std::string(65, 'a'), "custom binding is too long"},
        {"<Primary> 4", "invalid custom binding"},  {"<Primary>'4", "invalid custom binding"},
        {"<Primary>\"4", "invalid custom binding"}, {"<Primary>;4", "invalid custom binding"},
        {"<Primary>é", "invalid custom binding"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        auto checked = validate_gnome_accel(input);
        // The second column holds the trimmed accelerator where the input is accepted and the
        // error text where it is refused.
        EXPECT_EQ(checked.ok() ? checked.value() : checked.error(), expected);
    }
}

TEST(RuntimeDir, RefusesCharactersThatWouldBreakTheTriggerScript) {
    EXPECT_TRUE(validate_runtime_dir("/run/user/1000").ok());
    EXPECT_TRUE(validate_runtime_dir("/tmp/with space").ok());
    // The path ends up inside double quotes in a shell script, where a quote, "$", a backtick or a
    // line break would change what the script does, while a space does no harm. The last entry
    // needs its explicit length of 4: read as a C string it would end at the zero byte and arrive
    // as "/a".
    for (const std::string& bad : Strings{"", "/a\"b", "/a'b", "/a;b", "/a|b", "/a&b", "/a$b", "/a`b", "/a\nb", "/a\rb",
                                          std::string("/a\0b", 4)}) {
        SCOPED_TRACE(bad);
        auto checked = validate_runtime_dir(bad);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), "invalid XDG_RUNTIME_DIR");
    }
}

// ---- claim, roll-back and release against the real tool ----------------------------------------

/// Passes every call to the real tool except one: the call whose arguments start with `prefix`,
/// after `skip` such calls have gone through, fails with status 1 or, given `output`, succeeds with
/// that output instead.
class FailingGSettings : public GSettingsProcess {
public:
    explicit FailingGSettings(Strings prefix, int skip = 0, std::optional<std::string> output = std::nullopt)
        : prefix_(std::move(prefix)), skip_(skip), output_(std::move(output)) {}

    Result<ToolRun> run(const Strings& args) override {
        // The size check has to come first, as std::equal reads prefix_.size() items from args.
        const bool matches = args.size() >= prefix_.size() && std::equal(prefix_.begin(), prefix_.end(), args.begin());
        // seen_ advances only on matching calls. With skip 3, the first three matches reach the
        // real tool, the fourth is replaced and later ones pass again, so a roll-back can still
        // use the same keys.
        if (!matches || seen_++ != skip_) return GSettingsProcess::run(args);
        // The real tool is not run in either replaced case. With output given, the caller sees a
        // success that changed nothing, which is how a setting that did not stick is simulated.
        if (output_) return ToolRun{0, *output_, ""};
        return ToolRun{1, "", "injected failure"};
    }

private:
    Strings prefix_;
    int skip_;
    std::optional<std::string> output_;
    int seen_ = 0;
};

class GnomePrintOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These flags belong to the whole process, so a value left by an earlier test would leak
        // into this one.
        PRINT_OVERRIDE_ACTIVE = false;
        CAPTURE_TRIGGER_ARMED = false;
        PORTAL_ACTIVE = false;
        // A user with their own bindings: nothing here is a default the restore could fall back to.
        sandbox_.set(kShell, "show-screenshot-ui", "['<Super>Print']");
        sandbox_.set(kShell, "screenshot", "['<Shift>Print', '<Super>s']");
        // With an entry already on the list, a claim that overwrote the list instead of adding to
        // it would lose the user's binding and be caught.
        sandbox_.set(kMediaKeysSchema, kCustomKeybindingsKey, std::string("['") + kUserBinding + "']");
        sandbox_.set(at(kUserBinding), "binding", "'<Super>t'");
    }

    /// Every value the takeover may touch.
    std::map<std::string, std::string> desktop_state() {
        std::map<std::string, std::string> state;
        for (const char* key : {"show-screenshot-ui", "screenshot", "screenshot-window"}) {
            // A key the schema lacks gives text starting with "<error", so snapshots stay
            // comparable on a desktop without screenshot-window.
            state[key] = sandbox_.get(kShell, key);
        }
        state["custom-keybindings"] = sandbox_.get(kMediaKeysSchema, kCustomKeybindingsKey);
        // Quillframe's own two paths are read even while nothing is installed there, so leftovers
        // of a release show up as a difference.
        for (const char* path : {kPrintBindingPath, kCaptureBindingPath, kUserBinding}) {
            for (const char* key : {"name", "command", "binding"})
                state[std::string(path) + key] = sandbox_.get(at(path), key);
        }
        return state;
    }

    [[nodiscard]] fs::path data_dir() const { return sandbox_.root() / "data" / "org.quillframe.Quillframe"; }
    [[nodiscard]] bool backup_exists() const { return fs::exists(gnome_print_backup_path(data_dir())); }

    test::GnomeSettingsSandbox sandbox_;
    GSettingsProcess gsettings_;
};

TEST_F(GnomePrintOverrideTest, FirstClaimWritesTheBackupEmptiesTheShellKeysAndInstallsBothBindings) {
    ASSERT_TRUE(claim_gnome_print_screen(gsettings_, data_dir(), "<Super><Shift>5").ok());

    std::ifstream backup(gnome_print_backup_path(data_dir()));
    const std::string text{std::istreambuf_iterator<char>(backup), std::istreambuf_iterator<char>()};
    // The whole text is compared, so the spacing, the key order and the missing final line break
    // belong to the expected format. Values are stored as gsettings printed them. SetUp leaves
    // screenshot-window alone, so its entry holds the schema's default.
    EXPECT_EQ(
        text,
        std::string("{\n"
                    "  \"shellBindings\": [\n"
                    "    {\n      \"key\": \"show-screenshot-ui\",\n      \"value\": \"['<Super>Print']\"\n    },\n"
                    "    {\n      \"key\": \"screenshot\",\n      \"value\": \"['<Shift>Print', '<Super>s']\"\n    },\n"
                    "    {\n      \"key\": \"screenshot-window\",\n      \"value\": \"['<Alt>Print']\"\n    }\n"
                    "  ],\n"
                    "  \"customKeybindings\": \"['") +
            kUserBinding + "']\",\n  \"installedCustom\": true\n}");

    for (const char* key : {"show-screenshot-ui", "screenshot", "screenshot-window"}) {
        EXPECT_EQ(sandbox_.get(kShell, key), "@as []") << key;
    }
    // The user's path stays first and the two new ones are appended after it.
    EXPECT_EQ(parse_gsettings_string_array(sandbox_.get(kMediaKeysSchema, kCustomKeybindingsKey)),
              (Strings{kUserBinding, kPrintBindingPath, kCaptureBindingPath}));
    // The path is wrapped in single quotes so that splitting the command line keeps it as one
    // word.
    const std::string command = "'" + trigger_script_path(data_dir()).string() + "'";
    EXPECT_EQ(sandbox_.get(at(kPrintBindingPath), "name"), "'Quillframe Print'");
    EXPECT_EQ(sandbox_.get(at(kPrintBindingPath), "binding"), "'Print'");
    EXPECT_EQ(sandbox_.get(at(kCaptureBindingPath), "name"), "'Quillframe Capture'");
    EXPECT_EQ(sandbox_.get(at(kCaptureBindingPath), "binding"), "'<Super><Shift>5'");
    // GVariant prints a string that holds single quotes inside double quotes. Brackets around it
    // turn the value into a list, so the array parser can strip that outer pair.
    EXPECT_EQ(parse_gsettings_string_array("[" + sandbox_.get(at(kCaptureBindingPath), "command") + "]"),
              Strings{command});
    EXPECT_EQ(sandbox_.get(at(kUserBinding), "binding"), "'<Super>t'");

    struct stat script {};
    ASSERT_EQ(::stat(trigger_script_path(data_dir()).c_str(), &script), 0);
    // The binding names the script itself as the program, so its execute bits must be set.
    EXPECT_EQ(script.st_mode & 0777, 0755u);
    const fs::path marker_dir = sandbox_.runtime() / "org.quillframe.Quillframe";
    std::ifstream script_in(trigger_script_path(data_dir()));
    const std::string script_text{std::istreambuf_iterator<char>(script_in), std::istreambuf_iterator<char>()};
    // The script creates the marker folder if it is missing, then creates or empties the marker
    // through a redirection of the shell's ":" command. The path sits in double quotes, hence the
    // character rules of validate_runtime_dir.
    EXPECT_EQ(script_text, "#!/bin/sh\nmkdir -p \"" + marker_dir.string() + "\"\n: > \"" +
                               (marker_dir / "trigger-capture").string() + "\"\n");
    EXPECT_TRUE(PRINT_OVERRIDE_ACTIVE.load());
    EXPECT_TRUE(CAPTURE_TRIGGER_ARMED.load());
}

TEST_F(GnomePrintOverrideTest, AFailureAtAnyStepOfAFirstClaimLeavesTheDesktopExactlyAsItWas) {
    const std::string capture_schema = at(kCaptureBindingPath);
    const std::string print_schema = at(kPrintBindingPath);
    struct Case {
        const char* step;
        Strings failing_call;
        // Counts the matching calls to let through first. The show-screenshot-ui case passes three
        // reads and fakes the fourth, so a claim that reads this key more or less often needs a
        // new number here.
        int skip;
        std::optional<std::string> fake_output;
        // A null pointer means that the claim must fail but its text is not compared.
        const char* error;
    };
    const Case cases[] = {
        {"emptying the second shell key",
         {"set", kShell, "screenshot"},
         0,
         {},
         "gsettings set org.gnome.shell.keybindings screenshot failed"},
        {"adding the print binding to the list",
         {"set", kMediaKeysSchema, kCustomKeybindingsKey},
         0,
         {},
         "gsettings set org.gnome.settings-daemon.plugins.media-keys custom-keybindings failed"},
        {"setting the print binding's command", {"set", print_schema, "command"}, 0, {}, nullptr},
        {"setting the capture binding's key", {"set", capture_schema, "binding"}, 0, {}, nullptr},
        {"verifying: GNOME still shows its screenshot UI",
         {"get", kShell, "show-screenshot-ui"},
         3,
         "['Print']",
         nullptr},
        {"verifying: the capture binding did not stick", {"get", capture_schema, "binding"}, 0, "''", nullptr},
    };
    // Taken once for all cases: every round must return to this state, so the next one starts from
    // the same desktop.
    const auto before = desktop_state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        PRINT_OVERRIDE_ACTIVE = false;
        // Built anew in each round, so its count of matching calls starts at zero.
        FailingGSettings tool(c.failing_call, c.skip, c.fake_output);

        auto claimed = claim_gnome_print_screen(tool, data_dir(), "<Primary><Shift>4");

        ASSERT_FALSE(claimed.ok());
        if (c.error != nullptr) {
            EXPECT_EQ(claimed.error(), c.error);
        }
        // For the later steps this takes in the shell keys already emptied, the list already
        // extended and any binding already written.
        EXPECT_EQ(desktop_state(), before);
        EXPECT_FALSE(backup_exists());
        EXPECT_FALSE(PRINT_OVERRIDE_ACTIVE.load());
    }
}

TEST_F(GnomePrintOverrideTest, AClaimThatCannotWriteItsBackupOrScriptChangesNothing) {
    const auto before = desktop_state();
    {
        SCOPED_TRACE("the app data folder is a file");
        // A regular file at the folder's path keeps the backup from being written, and without a
        // backup the claim must not touch a setting.
        test::write_text_file(data_dir(), "not a folder");
        auto claimed = claim_gnome_print_screen(gsettings_, data_dir(), "");
        EXPECT_FALSE(claimed.ok());
        EXPECT_EQ(desktop_state(), before);
        // Without this the second part would fail for the first part's reason.
        fs::remove(data_dir());
    }
    {
        SCOPED_TRACE("the runtime folder would break the script");
        // The semicolon is one of the characters validate_runtime_dir refuses, so the claim ends
        // with that function's message.
        sandbox_.env().set("XDG_RUNTIME_DIR", "/run/user/1000;rm");
        auto claimed = claim_gnome_print_screen(gsettings_, data_dir(), "");
        ASSERT_FALSE(claimed.ok());
        EXPECT_EQ(claimed.error(), "invalid XDG_RUNTIME_DIR");
        EXPECT_EQ(desktop_state(), before);
        EXPECT_FALSE(backup_exists());
    }
}

TEST_F(GnomePrintOverrideTest, ReleaseGivesBackWhatTheClaimTookAndIsSafeToRepeat) {
    const auto before = desktop_state();
    // The claim accepts an empty accelerator, although validate_gnome_accel on its own refuses
    // one.
    ASSERT_TRUE(claim_gnome_print_screen(gsettings_, data_dir(), "").ok());
    // A second claim (a changed shortcut) keeps the first backup.
    ASSERT_TRUE(claim_gnome_print_screen(gsettings_, data_dir(), "<Super>9").ok());
    EXPECT_EQ(sandbox_.get(at(kCaptureBindingPath), "binding"), "'<Super>9'");

    release_gnome_print_screen(gsettings_, data_dir());
    // This depends on the first backup being kept. At the second claim the shell keys already read
    // "@as []", so a backup taken then would have lost the user's values.
    EXPECT_EQ(desktop_state(), before);
    EXPECT_FALSE(backup_exists());
    EXPECT_FALSE(PRINT_OVERRIDE_ACTIVE.load());
    EXPECT_FALSE(CAPTURE_TRIGGER_ARMED.load());

    // No backup is left now, so this call must leave the shell keys alone. Resetting them to the
    // schema's defaults would wipe out the user's "<Super>Print".
    release_gnome_print_screen(gsettings_, data_dir());
    EXPECT_EQ(desktop_state(), before);
}

TEST_F(GnomePrintOverrideTest, ReleaseTurnsAnEmptyBackedUpBindingIntoGnomesDefault) {
    GnomePrintBackup backup;
    // Both spellings of an empty list count as nothing to give back, so a release puts the
    // schema's default there and the user is not left without that screenshot key. The filled
    // entry is restored as it stands.
    backup.shell_bindings = {
        {"show-screenshot-ui", "@as []"}, {"screenshot", "['<Super>s']"}, {"screenshot-window", "[]"}};
    ASSERT_TRUE(write_gnome_print_backup(data_dir(), backup).ok());
    for (const char* key : {"show-screenshot-ui", "screenshot", "screenshot-window"})
        sandbox_.set(kShell, key, "@as []");

    release_gnome_print_screen(gsettings_, data_dir());

    EXPECT_EQ(sandbox_.get(kShell, "show-screenshot-ui"), "['Print']");
    EXPECT_EQ(sandbox_.get(kShell, "screenshot"), "['<Super>s']");
    EXPECT_EQ(sandbox_.get(kShell, "screenshot-window"), "['<Alt>Print']");
    EXPECT_FALSE(backup_exists());
}

TEST_F(GnomePrintOverrideTest, ABackupFileThatCannotBeReadStillGivesTheShellItsDefaultsBack) {
    ASSERT_TRUE(claim_gnome_print_screen(gsettings_, data_dir(), "").ok());
    // The JSON breaks off after its first bracket, so the user's own values cannot be recovered
    // and the schema's defaults take their place: ['Print'] instead of the ['<Super>Print'] from
    // SetUp.
    test::write_text_file(gnome_print_backup_path(data_dir()), "{\"shellBindings\": [");

    release_gnome_print_screen(gsettings_, data_dir());

    EXPECT_EQ(sandbox_.get(kShell, "show-screenshot-ui"), "['Print']");
    EXPECT_EQ(sandbox_.get(kShell, "screenshot"), "['<Shift>Print']");
    EXPECT_EQ(sandbox_.get(kShell, "screenshot-window"), "['<Alt>Print']");
    // The list survives without the backup, because Quillframe's own paths can be taken out of the
    // current value while the user's entry stays.
    EXPECT_EQ(sandbox_.get(kMediaKeysSchema, kCustomKeybindingsKey), std::string("['") + kUserBinding + "']");
    EXPECT_FALSE(backup_exists());
}

/// A GNOME Shell whose key bindings have no screenshot-window key (an older or trimmed shell):
/// the installed schema with that key left out, compiled into a folder searched first.
TEST_F(GnomePrintOverrideTest, ADesktopWithoutScreenshotWindowIsClaimedAndReleasedOnItsTwoKeys) {
    const fs::path schemas = sandbox_.root() / "schemas";
    fs::create_directories(schemas);
    test::write_text_file(schemas / "org.gnome.shell.keybindings.gschema.xml", R"(<schemalist>
  <schema id="org.gnome.shell.keybindings" path="/org/gnome/shell/keybindings/">
    <key name="show-screenshot-ui" type="as"><default>["Print"]</default></key>
    <key name="screenshot" type="as"><default>["&lt;Shift&gt;Print"]</default></key>
  </schema>
</schemalist>
)");
    // gsettings reads compiled schemas, so the XML would have no effect by itself.
    ASSERT_EQ(std::system(("glib-compile-schemas '" + schemas.string() + "'").c_str()), 0);
    sandbox_.env().set("GSETTINGS_SCHEMA_DIR", schemas.string());
    // Confirms that the trimmed schema is the one in use. If the installed one still answered, the
    // rest of the test would say nothing about a missing key.
    ASSERT_EQ(sandbox_.get(kShell, "screenshot-window").rfind("<error", 0), 0u);
    const auto before = desktop_state();

    ASSERT_TRUE(claim_gnome_print_screen(gsettings_, data_dir(), "").ok());
    EXPECT_EQ(sandbox_.get(kShell, "show-screenshot-ui"), "@as []");
    EXPECT_EQ(sandbox_.get(kShell, "screenshot"), "@as []");
    ASSERT_TRUE(read_gnome_print_backup(data_dir()).has_value());
    // Keys the schema does not have are left out of the backup, so a release does not try to set
    // them.
    EXPECT_EQ(read_gnome_print_backup(data_dir())->shell_bindings.size(), 2u);

    release_gnome_print_screen(gsettings_, data_dir());
    EXPECT_EQ(desktop_state(), before);
    EXPECT_FALSE(backup_exists());
}

// ---- the command's cases ------------------------------------------------------------------------

/// A desktop without GNOME Shell: its key bindings schema is not installed.
class WithoutGnomeShell : public GSettingsProcess {
public:
    Result<ToolRun> run(const Strings& args) override {
        // The schema name is the second argument in get and set calls alike. Calls for other
        // schemas still reach the real tool, so the custom bindings remain readable and snapshots
        // can be compared.
        if (args.size() >= 2 && args[1] == kShell)
            return ToolRun{1, "", "No such schema “org.gnome.shell.keybindings”"};
        return GSettingsProcess::run(args);
    }
};

class PrintOverrideCommandTest : public GnomePrintOverrideTest {
protected:
    void SetUp() override {
        // Runs first because it clears the process-wide flags and writes the user's settings that
        // the snapshots start from.
        GnomePrintOverrideTest::SetUp();
        sandbox_.env().set("XDG_SESSION_TYPE", "wayland");
        sandbox_.env().set("XDG_CURRENT_DESKTOP", "GNOME");
    }

    Status apply(bool enabled, std::optional<std::string> binding = std::nullopt) {
        // Built for each call, so a test can point tool_ at another tool between two calls.
        const PrintOverrideContext context{
            *tool_,
            [this]() -> Result<fs::path> { return data_dir(); },
            PortalPrintFallback{.start = [this]() -> Status {
                                    // Counted before the outcome is decided, so a refused start
                                    // counts as well. The error text is read at the moment of the
                                    // call and can be set between two calls.
                                    ++portal_starts_;
                                    if (portal_error_) return fail(*portal_error_);
                                    return Unit{};
                                },
                                .stop = [this] { ++portal_stops_; }},
        };
        return set_linux_print_override(context, enabled, binding);
    }

    // Points at a member of the fixture and owns nothing; a test swaps it for without_gnome_shell_
    // to take GNOME Shell's schema away.
    GSettingsTool* tool_ = &gsettings_;
    WithoutGnomeShell without_gnome_shell_;
    int portal_starts_ = 0;
    int portal_stops_ = 0;
    std::optional<std::string> portal_error_;
};

TEST_F(PrintOverrideCommandTest, ABindingWithASpaceOrQuoteIsRefusedBeforeAnythingChanges) {
    const auto before = desktop_state();
    for (const char* binding : {"<Primary> 4", "<Primary>'4", "<Primary>\"4"}) {
        // Turning the override off still installs the capture binding, so the text has to be
        // checked in both directions.
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(binding) + (enabled ? " on" : " off"));
            auto applied = apply(enabled, binding);
            ASSERT_FALSE(applied.ok());
            EXPECT_EQ(applied.error(), "invalid custom binding");
            EXPECT_EQ(desktop_state(), before);
            EXPECT_FALSE(backup_exists());
            // The portal may be neither started nor stopped, which means the check comes before a
            // route is chosen.
            EXPECT_EQ(portal_starts_ + portal_stops_, 0);
        }
    }
}

TEST_F(PrintOverrideCommandTest, OnGnomeWaylandClaimsThenTurnedOffGivesPrintBackAndKeepsTheCaptureBinding) {
    const auto before = desktop_state();
    // Blank text is treated as no binding given, so the default "<Primary><Shift>4" is installed
    // instead of an error being returned.
    ASSERT_TRUE(apply(true, "  ").ok());
    EXPECT_TRUE(backup_exists());
    EXPECT_EQ(sandbox_.get(at(kCaptureBindingPath), "binding"), "'<Primary><Shift>4'");
    // Once GNOME serves Print, the portal is told to stop, even though it was not started here.
    EXPECT_EQ(portal_stops_, 1);
    EXPECT_EQ(portal_starts_, 0);

    // Turning off ends only the Print claim. The shell keys come back and the backup goes, while
    // the capture binding is installed with the new accelerator and the trigger stays armed for
    // it.
    ASSERT_TRUE(apply(false, "<Super>c").ok());
    EXPECT_FALSE(backup_exists());
    EXPECT_FALSE(PRINT_OVERRIDE_ACTIVE.load());
    EXPECT_TRUE(CAPTURE_TRIGGER_ARMED.load());
    for (const char* key : {"show-screenshot-ui", "screenshot", "screenshot-window"}) {
        EXPECT_EQ(sandbox_.get(kShell, key), before.at(key)) << key;
    }
    EXPECT_EQ(parse_gsettings_string_array(sandbox_.get(kMediaKeysSchema, kCustomKeybindingsKey)),
              (Strings{kUserBinding, kCaptureBindingPath}));
    EXPECT_EQ(sandbox_.get(at(kCaptureBindingPath), "binding"), "'<Super>c'");
    // Leaving the list is not enough: the print binding's own key has to be cleared too.
    EXPECT_EQ(sandbox_.get(at(kPrintBindingPath), "binding"), "''");
}

TEST_F(PrintOverrideCommandTest, AClaimGnomeRefusesHandsPrintToThePortalOrReportsBothReasons) {
    // The desktop says GNOME but GNOME Shell's bindings cannot be read: the claim's schema check fails.
    tool_ = &without_gnome_shell_;
    const auto before = desktop_state();
    ASSERT_TRUE(apply(true).ok());
    EXPECT_EQ(portal_starts_, 1);
    // The claim failed, yet the flag is set, because the portal now serves Print.
    EXPECT_TRUE(PRINT_OVERRIDE_ACTIVE.load());
    EXPECT_TRUE(CAPTURE_TRIGGER_ARMED.load());

    portal_error_ = "no GlobalShortcuts portal";
    auto applied = apply(true);
    ASSERT_FALSE(applied.ok());
    // With both routes refused, the message gives the reasons in the order they were tried, GNOME
    // first and the portal second.
    EXPECT_EQ(applied.error(),
              "GNOME Print claim failed (GNOME shell keybindings schema unavailable); portal fallback failed (no "
              "GlobalShortcuts portal)");
    // Taken after both calls, so neither failed claim may have left a partial change behind.
    EXPECT_EQ(desktop_state(), before);
}

TEST_F(PrintOverrideCommandTest, AWaylandSessionNamingNoDesktopIsTakenForGnomeWhenItsBindingsCanBeRead) {
    // Both variables are removed, so the session type and the readable shell schema are all that
    // is left to decide on.
    sandbox_.env().set("XDG_CURRENT_DESKTOP", std::nullopt);
    sandbox_.env().set("DESKTOP_SESSION", std::nullopt);
    ASSERT_TRUE(apply(true).ok());
    EXPECT_TRUE(backup_exists());
    EXPECT_EQ(sandbox_.get(at(kPrintBindingPath), "binding"), "'Print'");
    EXPECT_EQ(portal_starts_, 0);
}

TEST_F(PrintOverrideCommandTest, OtherSessionsLeaveGnomesBindingsAlone) {
    struct Case {
        const char* name;
        const char* session;
        const char* desktop;
        bool enabled;
        int portal_starts;
        bool print_active;
        // Chooses between the real tool and the one without GNOME Shell's schema. Readable
        // bindings must not make a session count as GNOME when it names another desktop, unlike a
        // session that names none.
        bool gnome_shell_installed;
    };
    const Case cases[] = {
        {"X11, on: Print is a global shortcut", "x11", "GNOME", true, 0, false, true},
        {"X11, off", "x11", "GNOME", false, 0, false, true},
        {"Wayland elsewhere, on: the portal serves Print", "wayland", "sway", true, 1, true, false},
        {"Wayland elsewhere, off", "wayland", "sway", false, 0, false, false},
        {"sway with GNOME Shell installed beside it, on: the portal serves Print", "wayland", "sway", true, 1, true,
         true},
        {"sway with GNOME Shell installed beside it, off", "wayland", "sway", false, 0, false, true},
    };
    const auto before = desktop_state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the flag are cleared in each round, as the expected values are for a
        // single call and not a running total.
        portal_starts_ = 0;
        PRINT_OVERRIDE_ACTIVE = false;
        sandbox_.env().set("XDG_SESSION_TYPE", c.session);
        sandbox_.env().set("XDG_CURRENT_DESKTOP", c.desktop);
        tool_ = c.gnome_shell_installed ? static_cast<GSettingsTool*>(&gsettings_) : &without_gnome_shell_;
        ASSERT_TRUE(apply(c.enabled).ok());
        EXPECT_EQ(portal_starts_, c.portal_starts);
        EXPECT_EQ(PRINT_OVERRIDE_ACTIVE.load(), c.print_active);
        // Checked in every round, so a change made by one session type cannot hide behind a later
        // one.
        EXPECT_EQ(desktop_state(), before);
        EXPECT_FALSE(backup_exists());
    }
}

// ---- the binding's command runs the script wherever the app data folder is ----------------------

/// Runs a stored custom-binding command the way GNOME's settings daemon does: the GVariant text is
/// parsed, the command line split by g_shell_parse_argv and executed without a shell.
std::string run_stored_command(const std::string& gvariant_text) {
    GError* error = nullptr;
    GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, gvariant_text.c_str(), nullptr, nullptr, &error);
    if (value == nullptr) {
        // Failures are returned as text instead of being asserted here, so the caller's comparison
        // with "ran" prints the cause.
        std::string text = std::string("unparseable value: ") + error->message;
        g_error_free(error);
        return text;
    }
    // Copied, because the pointer that g_variant_get_string returns belongs to value and ends with
    // the unref below.
    const std::string command = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    gchar** argv = nullptr;
    // Splits the line by shell quoting rules but expands no variables or backticks. On success
    // argv belongs to this function and is freed after the spawn.
    if (g_shell_parse_argv(command.c_str(), nullptr, &argv, &error) == FALSE) {
        std::string text = std::string("unparseable command: ") + error->message;
        g_error_free(error);
        return text;
    }
    gint status = 0;
    // Waits for the child to end, so the marker can be checked as soon as this function returns.
    // Without the search-path flag the first word has to be the path of the program itself.
    const gboolean ran =
        g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, &error);
    g_strfreev(argv);
    if (ran == FALSE) {
        std::string text = std::string("could not run: ") + error->message;
        g_error_free(error);
        return text;
    }
    // A successful spawn only says that the child was started; the wait status tells whether the
    // script ended with status 0.
    return g_spawn_check_wait_status(status, nullptr) != FALSE ? "ran" : "failed";
}

TEST_F(GnomePrintOverrideTest, TheBindingsRunTheScriptFromAHomeFolderWithSpacesOrQuotes) {
    const fs::path marker = sandbox_.runtime() / "org.quillframe.Quillframe" / "trigger-capture";
    // A single quote in the folder name would end the command's quoting early, so it needs
    // escaping. The third name adds double quotes, a variable, backticks and a backslash, which
    // must reach the file system unexpanded.
    for (const char* home : {"Ana Maria", "O'Brien", "d'Arc \"Jeanne\" $HOME `id` \\"}) {
        SCOPED_TRACE(home);
        const fs::path dir = sandbox_.root() / home / ".local/share/org.quillframe.Quillframe";
        ASSERT_TRUE(claim_gnome_print_screen(gsettings_, dir, "").ok());
        for (const char* path : {kPrintBindingPath, kCaptureBindingPath}) {
            // Removed before each run, so the second binding cannot pass on the marker made by the
            // first.
            fs::remove(marker);
            EXPECT_EQ(run_stored_command(sandbox_.get(at(path), "command")), "ran") << path;
            EXPECT_TRUE(fs::exists(marker)) << path;
        }
        // The three homes share one set of desktop settings, so each claim is released before the
        // next one is made from another folder.
        release_gnome_print_screen(gsettings_, dir);
        EXPECT_FALSE(fs::exists(gnome_print_backup_path(dir)));
    }
}

// ---- every way out gives the bindings back -------------------------------------------------------

TEST_F(GnomePrintOverrideTest, AClaimLeftByAKilledProcessIsUndoneAtTheNextStart) {
    const auto before = desktop_state();
    // The claim is made in a child because SIGKILL ends the whole process. The signal cannot be
    // caught, so no exit hook runs, and the changed settings stay behind with the backup.
    const auto child = test::run_in_child([&] {
        if (!claim_gnome_print_screen(gsettings_, data_dir(), "").ok()) return std::string("claim failed");
        ::raise(SIGKILL);
        return std::string("still alive");
    });
    ASSERT_TRUE(child.killed_by(SIGKILL)) << child.text;
    ASSERT_TRUE(backup_exists());
    // Shows that the claim was still in force after the kill; otherwise the comparison below could
    // pass without a restore.
    ASSERT_EQ(sandbox_.get(kShell, "show-screenshot-ui"), "@as []");

    // The parent process made no claim itself, so the restore has only the backup and the current
    // settings to work from.
    restore_orphaned_gnome_print_override(gsettings_, data_dir());

    EXPECT_EQ(desktop_state(), before);
    EXPECT_FALSE(backup_exists());
}

TEST_F(GnomePrintOverrideTest, ACaptureBindingArmedWithoutAClaimIsRemovedAtTheNextStart) {
    const auto before = desktop_state();
    // Arming writes no backup, so the restore at start-up cannot take a missing backup to mean
    // that there is nothing to undo. It has to remove Quillframe's binding in this case too.
    ASSERT_TRUE(arm_quillframe_custom_binding(gsettings_, data_dir(), "<Super>c").ok());
    ASSERT_FALSE(backup_exists());
    ASSERT_NE(desktop_state(), before);

    restore_orphaned_gnome_print_override(gsettings_, data_dir());

    EXPECT_EQ(desktop_state(), before);
}

TEST_F(GnomePrintOverrideTest, TheExitHandlerAndTheCrashHookReleaseAClaim) {
    struct Case {
        const char* exit_path;
        void (*leave)();
        // The manner of ending is checked as well: the hooks must let exit status 3 and SIGABRT
        // through after they have released the claim.
        bool (*ended)(const test::ChildReport&);
    };
    const Case cases[] = {
        {"exit() outside the event loop", [] { std::exit(3); },
         [](const test::ChildReport& r) { return r.exited_with(3); }},
        {"a crash", [] { stop_process("simulated crash"); },
         [](const test::ChildReport& r) { return r.killed_by(SIGABRT); }},
    };
    const auto before = desktop_state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit_path);
        const auto child = test::run_in_child([&] {
            // Installed inside the child, so the test process keeps its own exit and crash
            // handling.
            install_emergency_shortcut_restore_hooks();
            if (!claim_gnome_print_screen(gsettings_, data_dir(), "").ok()) return std::string("claim failed");
            ::close(STDERR_FILENO);
            c.leave();
            return std::string("still alive");
        });
        ASSERT_TRUE(c.ended(child)) << child.text;
        EXPECT_EQ(desktop_state(), before);
        EXPECT_FALSE(backup_exists());
    }
}

// ---- the trigger watcher -------------------------------------------------------------------------

bool wait_until_gone(const fs::path& file) {
    // Polls 400 times with 25 ms between, about ten seconds in all. The file is looked up once
    // more afterwards, so a deletion during the last sleep still counts.
    for (int i = 0; i < 400 && fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return !fs::exists(file);
}

TEST_F(GnomePrintOverrideTest, TheWatcherTurnsAMarkerIntoOneCaptureOnlyWhileArmed) {
    const fs::path marker = sandbox_.runtime() / "org.quillframe.Quillframe" / "trigger-capture";
    // Runs in a child because the watcher goes on in the background and its stop flag belongs to
    // the whole process. The findings come back as one line of text, compared in a single step.
    const auto child = test::run_in_child([&] {
        // Atomic because the watcher changes it while this function is reading it.
        std::atomic<int> captures{0};
        start_capture_trigger_watcher([&] { ++captures; });
        start_capture_trigger_watcher([] { std::abort(); });  // a second start does nothing
        std::string report;
        struct stat dir {};
        // Checked right after the start, so the marker folder has to exist by then and be closed
        // to other users. Text is added only on a mismatch, which is why the expected line has no
        // "dir-mode".
        if (::stat(marker.parent_path().c_str(), &dir) != 0 || (dir.st_mode & 0777) != 0700) report += "dir-mode ";

        // An unarmed marker is deleted without a capture. Left in place, it would fire as soon as
        // one of the flags was set.
        test::write_text_file(marker, "");
        report += wait_until_gone(marker) ? "unarmed:deleted " : "unarmed:kept ";
        // The capture would be emitted right after the deletion; give it a full idle poll to show up.
        std::this_thread::sleep_for(kIdleTriggerPoll);
        report += "captures=" + std::to_string(captures.load()) + " ";

        // Each flag is set alone and cleared before the next round, which shows that one of the
        // three is enough to arm the watcher.
        for (auto* flag : {&CAPTURE_TRIGGER_ARMED, &PRINT_OVERRIDE_ACTIVE, &PORTAL_ACTIVE}) {
            flag->store(true);
            // Once a marker is gone after the flag was set, the watcher has seen the flag.
            test::write_text_file(marker, "");
            wait_until_gone(marker);
            const int seen = captures.load();
            test::write_text_file(marker, "");
            report += wait_until_gone(marker) ? "armed:deleted " : "armed:kept ";
            // The deletion can be seen before the callback has run, so the count gets up to two
            // seconds (200 waits of 10 ms) to change.
            for (int i = 0; i < 200 && captures.load() == seen; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            report += "captures+" + std::to_string(captures.load() - seen) + " ";
            flag->store(false);
        }
        TRIGGER_WATCHER_STOP.store(true);
        return report;
    });
    EXPECT_EQ(child.text,
              "unarmed:deleted captures=0 armed:deleted captures+1 armed:deleted captures+1 armed:deleted captures+1 ");
}

}  // namespace
}  // namespace quillframe
