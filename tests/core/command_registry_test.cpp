/*
 * Compares the command names the core registers with those in the UI's typed command map, in both
 * directions. One side comes from a real command table filled by the core's own registration, the
 * other from the text of the TypeScript source, read when the test runs. Both end up as sorted
 * sets, so two set differences give the names missing on either side.
 */
#include "shell/command_registry.h"

#include "shell/asset_server.h"
#include "shell/web_engine.h"

#include "gtk_display.h"
#include "inline_commands.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace quillframe {
namespace {

/// The command names of the UI's typed command map: the keys of `interface CoreCommands`.
std::set<std::string> ui_command_names() {
    // If the file cannot be opened, the text stays empty and the search below finds nothing.
    std::ifstream file(QUILLFRAME_SOURCE_DIR "/ui/services/commands.ts");
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const auto start = source.find("export interface CoreCommands {");
    // The first line that starts with a closing brace ends the interface; braces of nested types
    // are indented and do not match.
    const auto end = source.find("\n}", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    const std::string body = source.substr(start, end - start);
    // A member of the interface sits two spaces in; its key is a bare word or a double-quoted string.
    const std::regex key(R"re(\n  (?:"([^"\n]+)"|([A-Za-z0-9_]+)): )re");
    std::set<std::string> names;
    // Group 1 holds a quoted key without its quotes, group 2 a bare one; exactly one of them
    // matches.
    for (auto it = std::sregex_iterator(body.begin(), body.end(), key); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    return names;
}

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += "\n  " + name;
    return text;
}

TEST(CommandRegistry, TheCoreRegistersExactlyTheCommandsOfTheUisTypedMap) {
    ASSERT_TRUE(test::gtk_on_private_display()) << "Xvfb or GTK could not start";
    test::InlineScheduler scheduler;
    // The engine takes the asset server, the window manager takes the engine and the event hub
    // takes the window manager, so this declaration order must stay; destruction runs in reverse.
    AssetServer assets(nullptr);
    WebEngine engine(assets, false);
    WindowManager windows(engine);
    EventHub events(windows);
    SharedState state;
    HttpService http(scheduler, HttpOptions{});
    CommandTable table(scheduler);
    register_app_commands(table, AppServices{windows, events, state, scheduler, http},
                          AppControls{[](int) {}, [] {}, [] {}, "0.0.0", PortalPrintFallback{}});

    const auto registered_list = table.names();
    const std::set<std::string> registered(registered_list.begin(), registered_list.end());
    const std::set<std::string> typed = ui_command_names();
    // An unreadable map comes back as an empty set. Stopping here reports that cause instead of
    // listing every registered command as missing from the UI.
    ASSERT_GT(typed.size(), 10u) << "the map in ui/services/commands.ts could not be read";

    std::set<std::string> only_core;
    std::set<std::string> only_ui;
    // set_difference needs sorted ranges, which is why both lists were put into std::set first.
    std::set_difference(registered.begin(), registered.end(), typed.begin(), typed.end(),
                        std::inserter(only_core, only_core.end()));
    std::set_difference(typed.begin(), typed.end(), registered.begin(), registered.end(),
                        std::inserter(only_ui, only_ui.end()));
    EXPECT_TRUE(only_core.empty()) << "registered by the core but missing from the UI's map:" << listed(only_core);
    EXPECT_TRUE(only_ui.empty()) << "in the UI's map but registered by no family:" << listed(only_ui);
}

}  // namespace
}  // namespace quillframe
