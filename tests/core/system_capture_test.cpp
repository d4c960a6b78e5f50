// The desktop's own screenshot tools are replaced by small scripts named spectacle and
// xfce4-screenshooter on PATH (neither tool can run here); the portal is the test peer of
// portal_test_peer.h.
#include "commands/system_capture.h"

#include "capture/temp_png.h"
#include "capture_test_files.h"
#include "env_guard.h"
#include "platform/wayland_portal.h"
#include "png_reader.h"
#include "portal_test_peer.h"
#include "scratch_dir.h"
#include "util/base64.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>
#include <sstream>

namespace quillframe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes three temporary paths in a row and checks name, place, permissions and clean-up for each.
// The set lives outside the loop, so a path that came back in a later round would be noticed even
// though its file is long gone.
TEST(UniqueTempPng, NamesAFileInAFreshPrivateDirectoryAndRemovesBothAfterwards) {
    std::set<fs::path> seen;
    for (int i = 0; i < 3; ++i) {
        fs::path dir;
        fs::path file;
        {
            auto temp = unique_temp_png("quillframe-spectacle");
            ASSERT_TRUE(temp.ok()) << temp.error();
            // The path is copied out because temp dies at the closing brace; the two checks after
            // it look at the disk once its destructor has run.
            file = temp.value().path();
            dir = file.parent_path();
            EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(quillframe-spectacle-\d+\.png)")))
                << file;
            EXPECT_EQ(dir.parent_path(), fs::path(g_get_tmp_dir()));
            EXPECT_EQ(dir.filename().string().rfind("quillframe-capture-", 0), 0U) << dir;
            struct stat info {};
            ASSERT_EQ(::stat(dir.c_str(), &info), 0);
            // st_mode also holds the file type, so the mask keeps just the permission bits. 0700
            // means that the owner alone may list or enter the directory.
            EXPECT_EQ(info.st_mode & 0777, 0700U);
            EXPECT_FALSE(fs::exists(file)) << "the tool creates the file";
            // Writing the file here makes the later check meaningful: without it, the file would
            // be absent whether or not the clean-up works.
            test::write_text_file(file, "written by the tool");
            EXPECT_TRUE(seen.insert(file).second) << "every path is new";
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(dir));
    }
}

// Gives each test a scratch directory with its own bin on PATH, where fake tools can be installed,
// and a log that those tools append to. A test picks a tool's behaviour through environment
// variables, runs the capture, then reads the log to see which tools ran and with what arguments.
// The environment must be in place before the capture call, because the scripts read it when they
// run.
class SystemCapture : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin_);
        // bin_ comes first so that a script there wins over an installed program of the same name.
        // The system directories stay because the scripts call cp.
        env_.set("PATH", bin_.string() + ":/usr/bin:/bin");
        env_.set("FAKE_LOG", log_.string());
        env_.set("FAKE_IMAGE", image_.string());
        // No bus at this address: the portal attempt fails at once and the tools take over.
        env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch_ / "no-bus").string());
        test::write_png(image_, test::sample_image(6, 4));
    }

    /// A stand-in for a screenshot tool: records its arguments, then acts as FAKE_<NAME> says:
    /// "image" saves the sample PNG to the last argument, "escape" writes part of a file and exits
    /// 1, "garbage" saves text, "nothing" exits 0 without saving.
    void install_tool(const std::string& program, const std::string& variable) {
        // The script writes its log line before it looks at the variable, so failed runs are
        // logged too. The empty for loop walks over the arguments and leaves the final one, the
        // output path, in last. The variable is looked up at run time, so a test can switch modes
        // without installing the tool again.
        const fs::path path = bin_ / program;
        test::write_text_file(path,
                              "#!/bin/sh\n"
                              "echo \"$0 $*\" >> \"$FAKE_LOG\"\n"
                              "for last; do :; done\n"
                              "case \"$" +
                                  variable +
                                  "\" in\n"
                                  "  image) cp \"$FAKE_IMAGE\" \"$last\" ;;\n"
                                  "  escape) echo partial > \"$last\"; exit 1 ;;\n"
                                  "  garbage) echo garbage > \"$last\" ;;\n"
                                  "  nothing) ;;\n"
                                  "esac\n");
        fs::permissions(path, fs::perms::owner_all);
    }

    /// Every tool run so far: program name, arguments, and whether its output path still exists.
    std::vector<std::vector<std::string>> runs() const {
        // One log line becomes one list of words split at whitespace, so the scratch and temporary
        // paths must not contain spaces. The script logs its own path as the first word, which is
        // cut down to the program name. If no tool has run there is no log file, the stream yields
        // nothing and the list is empty.
        std::vector<std::vector<std::string>> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> run;
            for (std::string word; words >> word;) run.push_back(word);
            run[0] = fs::path(run[0]).filename().string();
            lines.push_back(run);
        }
        return lines;
    }

    // Takes the last argument of each logged run as the output path and checks that both the file
    // and the directory made for it are gone. With an empty log it checks nothing, so tests that
    // depend on a run also check runs() themselves.
    void expect_no_leftovers() const {
        for (const auto& run : runs()) {
            const fs::path output = run.back();
            EXPECT_FALSE(fs::exists(output)) << output;
            EXPECT_FALSE(fs::exists(output.parent_path())) << output.parent_path();
        }
    }

    void use_desktop(const char* xdg_current_desktop, bool wayland) {
        env_.set("XDG_CURRENT_DESKTOP", xdg_current_desktop);
        if (wayland) env_.set("WAYLAND_DISPLAY", "wayland-0");
    }

    test::EnvGuard env_{"PATH",
                        "FAKE_LOG",
                        "FAKE_IMAGE",
                        "FAKE_SPECTACLE",
                        "FAKE_XFCE",
                        "DBUS_SESSION_BUS_ADDRESS",
                        "XDG_CURRENT_DESKTOP",
                        "DESKTOP_SESSION",
                        "WAYLAND_DISPLAY",
                        "XDG_SESSION_TYPE"};
    // Members are initialised in the order of declaration, so scratch_ has to stay above the paths
    // built from it.
    test::ScratchDir scratch_;
    fs::path bin_ = scratch_ / "bin";
    fs::path log_ = scratch_ / "runs.log";
    fs::path image_ = scratch_ / "sample.png";
    fs::path data_ = scratch_ / "data";
};

// Undoes the payload's two layers, base64 and then PNG, and compares the pixels with a freshly
// made sample image. The default size is that of the picture the fake tools copy. An ASSERT in
// here leaves this helper alone, and the calling test carries on.
void expect_sample_payload(const Result<std::string>& payload, std::uint32_t width = 6, std::uint32_t height = 4) {
    ASSERT_TRUE(payload.ok()) << payload.error();
    auto bytes = base64_decode(payload.value());
    ASSERT_TRUE(bytes.ok());
    auto png = test::read_png(bytes.value().data(), bytes.value().size());
    ASSERT_TRUE(png.ok) << png.error;
    const RgbaImage expected = test::sample_image(width, height);
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_TRUE(std::equal(png.rgba.begin(), png.rgba.end(), expected.pixels.begin()));
}

TEST_F(SystemCapture, EachToolIsRunWithItsArgumentsAndItsImageDecoded) {
    install_tool("spectacle", "FAKE_SPECTACLE");
    install_tool("xfce4-screenshooter", "FAKE_XFCE");
    env_.set("FAKE_SPECTACLE", "image");
    env_.set("FAKE_XFCE", "image");

    auto spectacle = try_spectacle();
    ASSERT_TRUE(spectacle.ok()) << spectacle.error();
    EXPECT_TRUE(test::same_pixels(spectacle.value(), test::sample_image(6, 4)));
    auto xfce = try_xfce_screenshooter();
    ASSERT_TRUE(xfce.ok()) << xfce.error();

    const auto all = runs();
    ASSERT_EQ(all.size(), 2U);
    // The last argument is left out of the comparison because the output path is new for each run;
    // its file name prefix is checked separately below.
    EXPECT_EQ((std::vector<std::string>(all[0].begin(), all[0].end() - 1)),
              (std::vector<std::string>{"spectacle", "-b", "-r", "-o"}));
    EXPECT_EQ(fs::path(all[0].back()).filename().string().rfind("quillframe-spectacle-", 0), 0U);
    EXPECT_EQ((std::vector<std::string>(all[1].begin(), all[1].end() - 1)),
              (std::vector<std::string>{"xfce4-screenshooter", "-r", "-s"}));
    EXPECT_EQ(fs::path(all[1].back()).filename().string().rfind("quillframe-xfce-", 0), 0U);
    expect_no_leftovers();
}

// The three modes fail in different ways: exit status 1 with a partial file, status 0 with a file
// that is no PNG, and status 0 with no file. All must end in the same error, so a clean exit alone
// does not count as a capture.
TEST_F(SystemCapture, EveryToolFailureIsUnavailableAndLeavesNoFileBehind) {
    install_tool("spectacle", "FAKE_SPECTACLE");
    for (const char* mode : {"escape", "garbage", "nothing"}) {
        SCOPED_TRACE(mode);
        env_.set("FAKE_SPECTACLE", mode);
        auto image = try_spectacle();
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error(), "system_screenshot_unavailable");
    }
    // Three logged runs show that each error came from a tool that really started, not from one
    // that could not be found.
    EXPECT_EQ(runs().size(), 3U);
    expect_no_leftovers();

    auto missing = try_xfce_screenshooter();  // not on PATH at all
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "system_screenshot_unavailable");
}

// Each row sets up a desktop and what both tools would do, then lists the tools expected to run,
// in order. A tool that must not be used is often set to succeed, so a wrong fallback shows up
// twice. In the Xfce row Spectacle would deliver an image, yet the result must be an error and the
// log must hold xfce4-screenshooter alone.
TEST_F(SystemCapture, TheDesktopChoosesTheTool) {
    install_tool("spectacle", "FAKE_SPECTACLE");
    install_tool("xfce4-screenshooter", "FAKE_XFCE");
    const struct {
        const char* name;
        const char* current_desktop;  // nullptr: unset
        const char* desktop_session;
        bool wayland;
        const char* spectacle;
        const char* xfce;
        std::vector<std::string> tried;
        bool succeeds;
    } cases[] = {
        {"Xfce uses xfce4-screenshooter only",
         "XFCE",
         nullptr,
         false,
         "image",
         "escape",
         {"xfce4-screenshooter"},
         false},
        {"KDE uses Spectacle", "KDE", nullptr, true, "image", "image", {"spectacle"}, true},
        {"plasma from DESKTOP_SESSION uses Spectacle", nullptr, "plasma", false, "image", "image", {"spectacle"}, true},
        {"Escape in Spectacle is final on KDE", "KDE", nullptr, false, "escape", "image", {"spectacle"}, false},
        {"X11 elsewhere falls back from Xfce's tool to Spectacle",
         "GNOME",
         nullptr,
         false,
         "image",
         "escape",
         {"xfce4-screenshooter", "spectacle"},
         true},
        {"X11 elsewhere with both tools failing",
         nullptr,
         nullptr,
         false,
         "nothing",
         "garbage",
         {"xfce4-screenshooter", "spectacle"},
         false},
        {"Wayland elsewhere has no tool", "GNOME", nullptr, true, "image", "image", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the runs of the row before, so that runs() covers this row only. Removing a log
        // that does not exist is not an error, which matters for the first row.
        fs::remove(log_);
        // These three variables are written for every row, including the unset ones, so no desktop
        // setting leaks from one row into the next.
        env_.set("XDG_CURRENT_DESKTOP",
                 c.current_desktop == nullptr ? std::nullopt : std::optional<std::string>(c.current_desktop));
        env_.set("DESKTOP_SESSION",
                 c.desktop_session == nullptr ? std::nullopt : std::optional<std::string>(c.desktop_session));
        env_.set("WAYLAND_DISPLAY", c.wayland ? std::optional<std::string>("wayland-0") : std::nullopt);
        env_.set("FAKE_SPECTACLE", c.spectacle);
        env_.set("FAKE_XFCE", c.xfce);
        // Keeps what the capture prints out of the test output; the text itself is dropped. The
        // capture has to be ended by GetCapturedStderr before the next round, since GoogleTest
        // allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        auto payload = capture_via_system_ui(data_, 5s);
        testing::internal::GetCapturedStderr();
        std::vector<std::string> tried;
        for (const auto& run : runs()) tried.push_back(run[0]);
        EXPECT_EQ(tried, c.tried);
        if (c.succeeds) {
            expect_sample_payload(payload);
        } else {
            ASSERT_FALSE(payload.ok());
            EXPECT_EQ(payload.error(), "system_screenshot_unavailable");
        }
        expect_no_leftovers();
    }
}

TEST_F(SystemCapture, NeitherToolInstalledOnX11IsUnavailable) {
    env_.set("XDG_CURRENT_DESKTOP", "unknown-desktop");
    testing::internal::CaptureStderr();
    auto payload = capture_via_system_ui(data_, 5s);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(payload.ok());
    EXPECT_EQ(payload.error(), "system_screenshot_unavailable");
}

class SystemCaptureWithPortal : public SystemCapture {
protected:
    void SetUp() override {
        // The base SetUp points the bus address at a path with no bus, so it must run before the
        // peer starts; afterwards it would overwrite an address set for the peer.
        SystemCapture::SetUp();
        peer_ = test::PortalTestPeer::start(scratch_.path(), env_);
        ASSERT_NE(peer_, nullptr) << "the portal test peer did not start";
        install_tool("spectacle", "FAKE_SPECTACLE");
        env_.set("FAKE_SPECTACLE", "image");
        env_.set("XDG_CURRENT_DESKTOP", "KDE");
        env_.set("WAYLAND_DISPLAY", "wayland-0");
    }

    // Being a member of the derived class, the peer is destroyed before the scratch directory and
    // the environment guard it was started with.
    std::unique_ptr<test::PortalTestPeer> peer_;
};

TEST_F(SystemCaptureWithPortal, ThePortalsInteractiveDialogComesFirstAndIsRemembered) {
    const fs::path file = scratch_ / "portal.png";
    // A 5 by 5 picture differs from the tool's 6 by 4 one, so the size of the result tells which
    // of the two delivered it.
    test::write_png(file, test::sample_image(5, 5));
    ASSERT_TRUE(peer_->set_answer("success", test::file_uri(file)));

    auto payload = capture_via_system_ui(data_, 10s);

    expect_sample_payload(payload, 5, 5);
    EXPECT_TRUE(runs().empty()) << "no desktop tool was needed";
    EXPECT_TRUE(load_prefs(data_));
    const Json requests = peer_->requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0]["options"]["interactive"], true);
    EXPECT_EQ(requests[0]["options"]["modal"], true);
    EXPECT_FALSE(CAPTURE_IN_FLIGHT.load());
}

TEST_F(SystemCaptureWithPortal, ARefusalIsRememberedButNotReportedAndTheToolTakesOver) {
    // The preference starts out as true, so reading false afterwards proves that the refusal
    // changed it.
    ASSERT_TRUE(save_prefs(data_, {true}).ok());
    ASSERT_TRUE(peer_->set_answer("cancel"));

    auto payload = capture_via_system_ui(data_, 10s);

    expect_sample_payload(payload);
    EXPECT_FALSE(load_prefs(data_));
    EXPECT_EQ(runs().size(), 1U);
    EXPECT_FALSE(CAPTURE_IN_FLIGHT.load());
}

TEST_F(SystemCaptureWithPortal, WhileAPortalCaptureRunsItGoesStraightToTheTool) {
    ASSERT_TRUE(peer_->set_answer("success", "file:///never/asked.png"));
    // Holds the in-flight flag until the test ends, as a running portal capture would. The call
    // below must then skip the portal, and must not clear a flag that it did not take itself.
    CaptureFlight running;
    ASSERT_TRUE(running.held());

    auto payload = capture_via_system_ui(data_, 10s);

    expect_sample_payload(payload);
    EXPECT_TRUE(peer_->requests().empty());
    EXPECT_TRUE(CAPTURE_IN_FLIGHT.load()) << "the running capture keeps its flag";
}

}  // namespace
}  // namespace quillframe
