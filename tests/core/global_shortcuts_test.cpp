// Global shortcuts grabbed on a private Xvfb server; key presses are sent through XTEST by a
// second client, and a third client's grab shows which keys are held.
// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

// The code under test before XTEST (Xlib's Status macro would break util/result.h), and XTEST
// before the test desktop, which takes Xlib's macros away again at its end.
#include "desktop/accelerator.h"
#include "desktop/x11_global_shortcuts.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11_test_desktop.h"

#include <glib.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quillframe {
namespace {

using Event = std::pair<std::string, std::string>;

TEST(Accelerator, ReadsModifiersAndKeys) {
    struct Case {
        const char* text;
        unsigned modifiers;
        KeySym keysym;
    };
    // "CommandOrControl" gives Control, while "Cmd" and "Super" give Mod4. Lower-case modifier
    // names work, spaces around the parts are dropped, and a letter becomes its lower-case keysym:
    // "Control+Shift+S" is XK_s with ShiftMask, not XK_S.
    const Case cases[] = {
        {"CommandOrControl+Shift+4", ControlMask | ShiftMask, XK_4},
        {"PrintScreen", 0, XK_Print},
        {"Print", 0, XK_Print},
        {"Super+Shift+S", Mod4Mask | ShiftMask, XK_s},
        {"ctrl+alt+F12", ControlMask | Mod1Mask, XK_F12},
        {"Control+Shift+S", ControlMask | ShiftMask, XK_s},
        {"Option+Space", Mod1Mask, XK_space},
        {" Cmd + PageDown ", Mod4Mask, XK_Page_Down},
    };
    for (const Case& c : cases) {
        auto parsed = parse_accelerator(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), (Accelerator{c.modifiers, c.keysym})) << c.text;
    }
}

TEST(Accelerator, RefusesWhatNamesNoKey) {
    // Empty text and a trailing "+" both leave the key part empty. The other messages quote the
    // offending part first and then the whole shortcut.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Shortcut \"\" has no key"},
        {"Ctrl+Shift+", "Shortcut \"Ctrl+Shift+\" has no key"},
        {"Hyper+4", "Unknown modifier \"Hyper\" in shortcut \"Hyper+4\""},
        {"Ctrl+NoSuchKey", "Unknown key \"NoSuchKey\" in shortcut \"Ctrl+NoSuchKey\""},
        {"F99", "Unknown key \"F99\" in shortcut \"F99\""},
    };
    for (const auto& [text, message] : cases) {
        auto parsed = parse_accelerator(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error(), message);
    }
}

class GlobalShortcuts : public testing::Test {
protected:
    void SetUp() override {
        xvfb_ = test::XvfbDisplay::start("640x480x24");
        ASSERT_NE(xvfb_, nullptr) << "Xvfb did not start";
        // A connection of its own for sending keys, so the grabber receives them from the server
        // like a user's input.
        keyboard_ = XOpenDisplay(xvfb_->name().c_str());
        ASSERT_NE(keyboard_, nullptr);
        // The callback captures the fixture, so the grabber must not outlive it.
        auto opened = X11ShortcutGrabber::open(xvfb_->name(), [this](const std::string& shortcut, KeyState state) {
            events_.emplace_back(shortcut, key_state_name(state));
        });
        ASSERT_TRUE(opened.ok()) << opened.error();
        grabber_ = std::move(opened).value();
    }

    void TearDown() override {
        // The grabber and the keyboard connection are closed while the X server still runs; xvfb_
        // is destroyed later, with the fixture.
        grabber_.reset();
        // TearDown also runs after a failed SetUp, which may have stopped before this connection
        // was opened.
        if (keyboard_ != nullptr) XCloseDisplay(keyboard_);
    }

    /// Presses the keys in order, then releases them in reverse order.
    void press(const std::vector<KeySym>& keys) {
        // XTEST takes keycodes, so each keysym is looked up in the server's layout. The lookup
        // presses no modifiers: Shift takes part only when it is listed as a key.
        for (KeySym key : keys) XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, key), True, CurrentTime);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, *it), False, CurrentTime);
        }
        XSync(keyboard_, False);
    }

    /// Runs the main context until `count` events arrived (or 10 s passed).
    void wait_for_events(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A timeout raises no error here; the caller's comparison of events_ then shows what is
        // missing.
        while (events_.size() < count && std::chrono::steady_clock::now() < until) {
            // FALSE keeps the iteration from blocking, so the loop returns to its deadline check
            // even when nothing arrives.
            g_main_context_iteration(nullptr, FALSE);
            grabber_->dispatch_pending();
        }
    }

    /// Whether a separate client can grab the key combination now, as any other program would.
    bool free_for_others(KeySym key, unsigned modifiers) {
        Display* other = XOpenDisplay(xvfb_->name().c_str());
        bool failed = false;
        other_failed_ = &failed;
        // A refused grab comes back later as a BadAccess error, and Xlib's default handler would
        // end the process. The handler must be a plain function pointer without captures, so it
        // reports through the static other_failed_.
        XErrorHandler previous = XSetErrorHandler(+[](Display*, XErrorEvent* error) {
            if (error->error_code == BadAccess && other_failed_ != nullptr) *other_failed_ = true;
            return 0;
        });
        XGrabKey(other, XKeysymToKeycode(other, key), modifiers, DefaultRootWindow(other), True, GrabModeAsync,
                 GrabModeAsync);
        // Waits until the server has handled the grab, so that an error reaches this handler
        // before the previous one is put back.
        XSync(other, False);
        // Closing the connection drops the trial grab, so asking the question does not itself take
        // the key.
        XCloseDisplay(other);
        XSetErrorHandler(previous);
        other_failed_ = nullptr;
        return !failed;
    }

    static inline bool* other_failed_ = nullptr;
    std::unique_ptr<test::XvfbDisplay> xvfb_;
    Display* keyboard_ = nullptr;
    std::unique_ptr<X11ShortcutGrabber> grabber_;
    std::vector<Event> events_;
};

TEST_F(GlobalShortcuts, APressOfTheShortcutReportsPressedThenReleased) {
    ASSERT_TRUE(grabber_->grab("CommandOrControl+Shift+4").ok());
    press({XK_Control_L, XK_Shift_L, XK_4});
    wait_for_events(2);
    EXPECT_EQ(events_,
              (std::vector<Event>{{"CommandOrControl+Shift+4", "Pressed"}, {"CommandOrControl+Shift+4", "Released"}}));
}

TEST_F(GlobalShortcuts, CapsLockOrOtherModifiersDoNotStopIt_AndTheWrongModifiersDoNotFireIt) {
    ASSERT_TRUE(grabber_->grab("PrintScreen").ok());
    ASSERT_TRUE(grabber_->grab("Control+Shift+S").ok());
    press({XK_Shift_L, XK_4});    // not registered
    press({XK_Control_L, XK_s});  // Shift missing
    // Press and release switch the lock on, so the two shortcuts below arrive with LockMask in
    // their state.
    press({XK_Caps_Lock});        // Caps Lock on
    press({XK_Control_L, XK_Shift_L, XK_s});
    press({XK_Print});
    // Of the five presses, only the last two should report, with two events each. An unwanted
    // event from an earlier press would come first in the list and break the comparison.
    wait_for_events(4);
    EXPECT_EQ(events_, (std::vector<Event>{{"Control+Shift+S", "Pressed"},
                                           {"Control+Shift+S", "Released"},
                                           {"PrintScreen", "Pressed"},
                                           {"PrintScreen", "Released"}}));
}

TEST_F(GlobalShortcuts, AKeyAnotherClientHoldsFailsThatShortcutAloneAndKeepsTheirGrab) {
    // This connection stays open to the end of the test, because closing it would release the
    // competing grab.
    Display* other = XOpenDisplay(xvfb_->name().c_str());
    XGrabKey(other, XKeysymToKeycode(other, XK_4), ControlMask | ShiftMask, DefaultRootWindow(other), True,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    auto taken = grabber_->grab("Ctrl+Shift+4");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "Shortcut \"Ctrl+Shift+4\" is already taken by another application");
    EXPECT_FALSE(grabber_->is_grabbed("Ctrl+Shift+4"));
    // The Caps Lock variants this grabber got before the refusal were let go again.
    EXPECT_TRUE(free_for_others(XK_4, ControlMask | ShiftMask | LockMask));
    // One refused shortcut must not keep the same grabber from taking another.
    ASSERT_TRUE(grabber_->grab("Super+Shift+S").ok());
    EXPECT_FALSE(free_for_others(XK_s, Mod4Mask | ShiftMask));
    XCloseDisplay(other);
}

TEST_F(GlobalShortcuts, UngrabbingLeavesTheKeyFreeForOthersAndSilent) {
    ASSERT_TRUE(grabber_->grab("Ctrl+Shift+4").ok());
    EXPECT_FALSE(free_for_others(XK_4, ControlMask | ShiftMask));
    grabber_->ungrab("Ctrl+Shift+4");
    EXPECT_FALSE(grabber_->is_grabbed("Ctrl+Shift+4"));
    EXPECT_TRUE(free_for_others(XK_4, ControlMask | ShiftMask));
    ASSERT_TRUE(grabber_->grab("PrintScreen").ok());
    // Pressed before Print Screen, so if the released shortcut still fired, its events would stand
    // first in the list.
    press({XK_Control_L, XK_Shift_L, XK_4});
    press({XK_Print});
    wait_for_events(2);
    EXPECT_EQ(events_, (std::vector<Event>{{"PrintScreen", "Pressed"}, {"PrintScreen", "Released"}}));
}

TEST_F(GlobalShortcuts, TheSameKeyUnderTwoNamesOrTwiceIsRefused) {
    ASSERT_TRUE(grabber_->grab("CommandOrControl+Shift+4").ok());
    // Both refusals come from the grabber's own records: the same text twice is "already
    // registered", while another spelling of the same key names the shortcut that holds it.
    // Neither is blamed on another application.
    EXPECT_EQ(grabber_->grab("CommandOrControl+Shift+4").error(),
              "Shortcut \"CommandOrControl+Shift+4\" is already registered");
    EXPECT_EQ(grabber_->grab("Ctrl+Shift+4").error(),
              "Shortcut \"Ctrl+Shift+4\" is the same key as \"CommandOrControl+Shift+4\"");
}

}  // namespace
}  // namespace quillframe
