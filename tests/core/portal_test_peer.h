#pragma once

// The screenshot portal used by these tests is a test peer (tests/peers/portal_peer.py), not
// xdg-desktop-portal: no real portal can run here (it needs a compositor and a desktop backend).
// The peer speaks the same D-Bus interface on a private session bus.

#include "env_guard.h"
#include "spawned_process.h"
#include "util/json.h"

#include <gio/gio.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quillframe::test {

class PortalTestPeer {
public:
    /// Starts a private bus in `dir` and the peer on it, and points DBUS_SESSION_BUS_ADDRESS at
    /// the bus through `env`. Returns nullptr if either did not come up.
    static std::unique_ptr<PortalTestPeer> start(const std::filesystem::path& dir, EnvGuard& env) {
        const std::filesystem::path config = dir / "bus.conf";
        if (!write_bus_config(config, dir / "bus")) return nullptr;
        auto bus =
            SpawnedProcess::start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"});
        if (!bus) return nullptr;
        const std::string address = bus->read_line();
        if (address.empty()) return nullptr;
        const std::filesystem::path script =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / "portal_peer.py";
        auto peer = SpawnedProcess::start({"/usr/bin/python3", script.string(), address});
        if (!peer || peer->read_line() != "ready") return nullptr;
        env.set("DBUS_SESSION_BUS_ADDRESS", address);
        return std::unique_ptr<PortalTestPeer>(new PortalTestPeer(std::move(bus), std::move(peer), address));
    }

    PortalTestPeer(const PortalTestPeer&) = delete;
    PortalTestPeer& operator=(const PortalTestPeer&) = delete;
    ~PortalTestPeer() {
        if (control_ != nullptr) {
            g_dbus_connection_close_sync(control_, nullptr, nullptr);
            g_object_unref(control_);
        }
    }

    /// mode: "success" (with `uri`), "cancel", "fail", "error" (`uri` is the error message) or
    /// "silent"; the answer comes `delay_ms` after the request.
    bool set_answer(const std::string& mode, const std::string& uri = "", unsigned delay_ms = 0) {
        GVariant* reply = call("SetAnswer", g_variant_new("(ssu)", mode.c_str(), uri.c_str(), delay_ms));
        if (reply == nullptr) return false;
        g_variant_unref(reply);
        return true;
    }

    /// The requests the peer received: sender, parent_window, options, closed, handle.
    Json requests() {
        GVariant* reply = call("Requests", nullptr);
        if (reply == nullptr) return Json::array();
        const gchar* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        Json parsed = Json::parse(text);
        g_variant_unref(reply);
        return parsed;
    }

private:
    /// A session bus without service directories: nothing on it is started on demand, so the peer
    /// owns the portal's name even where xdg-desktop-portal is installed.
    static bool write_bus_config(const std::filesystem::path& config, const std::filesystem::path& socket) {
        std::ofstream out(config);
        out << "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << socket.string()
            << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        return static_cast<bool>(out.flush());
    }

    PortalTestPeer(std::unique_ptr<SpawnedProcess> bus, std::unique_ptr<SpawnedProcess> peer, std::string address)
        : bus_(std::move(bus)), peer_(std::move(peer)), address_(std::move(address)) {}

    GVariant* call(const char* method, GVariant* parameters) {
        if (control_ == nullptr) {
            control_ = g_dbus_connection_new_for_address_sync(
                address_.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        }
        if (control_ == nullptr) return nullptr;
        return g_dbus_connection_call_sync(control_, "org.quillframe.test.Portal", "/org/quillframe/test",
                                           "org.quillframe.test.PortalControl", method, parameters, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

    std::unique_ptr<SpawnedProcess> bus_;
    std::unique_ptr<SpawnedProcess> peer_;
    std::string address_;
    GDBusConnection* control_ = nullptr;
};

}  // namespace quillframe::test
