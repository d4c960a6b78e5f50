#!/usr/bin/python3
"""A test peer for the XDG desktop portal's GlobalShortcuts interface.

No real xdg-desktop-portal can run on the test machines (it needs a compositor and a desktop
backend), so this peer speaks the same D-Bus interface on a private session bus: it owns
org.freedesktop.portal.Desktop and exports org.freedesktop.portal.GlobalShortcuts (version 1) at
/org/freedesktop/portal/desktop. CreateSession and BindShortcuts return request handles built
from the caller's unique name and its handle_token and answer with Request.Response; a session
object (org.freedesktop.portal.Session, Close) is exported at the session handle built from the
session_handle_token.

A control interface of its own, org.quillframe.test.ShortcutsControl at /org/quillframe/test:
  SetBindAnswer(s mode, u delay_ms)  mode: "success" (response 0), "cancel" (response 1, the user
      dismissed the dialog), "error" (a D-Bus error reply), "silent" (the dialog stays open:
      never answers); the Response comes `delay_ms` after the call.
  Activate(s shortcut_id)  emits Activated for every open session.
  Sessions() -> s  JSON list of {handle, sender, closed, shortcuts}.
Prints "ready" on standard output once both names are owned.
Run with Debian's Python (/usr/bin/python3) and python3-gi.
"""
import json

from gi.repository import GLib

from dbus_test_peer import CONTROL_PATH, PORTAL_NAME, PORTAL_PATH, Failure, export, interface, run_peer

SHORTCUTS_INTERFACE = "org.freedesktop.portal.GlobalShortcuts"
REQUEST_INTERFACE = "org.freedesktop.portal.Request"

SHORTCUTS = interface(SHORTCUTS_INTERFACE,
                      methods={"CreateSession": "a{sv} options -> o handle",
                               "BindShortcuts": "o session_handle, a(sa{sv}) shortcuts, s parent_window, "
                                                "a{sv} options -> o handle"},
                      signals={"Activated": "o session_handle, s shortcut_id, t timestamp, a{sv} options"},
                      properties={"version": "u"})
REQUEST = interface(REQUEST_INTERFACE, methods={"Close": ""}, signals={"Response": "u response, a{sv} results"})
SESSION = interface("org.freedesktop.portal.Session", methods={"Close": ""})
CONTROL = interface("org.quillframe.test.ShortcutsControl",
                    methods={"SetBindAnswer": "s mode, u delay_ms", "Activate": "s shortcut_id",
                             "Sessions": "-> s json"})


def caller_path(kind, sender, token):
    return "%s/%s/%s/%s" % (PORTAL_PATH, kind, sender[1:].replace(".", "_"), token)


class Peer:
    def __init__(self, connection):
        self.connection = connection
        self.bind_mode = "success"
        self.delay_ms = 0
        self.sessions = []

    def respond_later(self, sender, handle, code, results, delay_ms):
        registration = export(self.connection, handle, REQUEST, {"Close": lambda *args: None})

        def respond():
            self.connection.emit_signal(sender, handle, REQUEST_INTERFACE, "Response",
                                        GLib.Variant("(ua{sv})", (code, results)))
            self.connection.unregister_object(registration)
            return False
        GLib.timeout_add(delay_ms, respond)

    def create_session(self, sender, params):
        (options,) = params.unpack()
        handle = caller_path("request", sender, options.get("handle_token", "create"))
        session = caller_path("session", sender, options.get("session_handle_token", "session"))
        record = {"handle": session, "sender": sender, "closed": False, "shortcuts": []}
        self.sessions.append(record)
        record["registration"] = export(self.connection, session, SESSION, {"Close": self.closer(record)})
        self.respond_later(sender, handle, 0, {"session_handle": GLib.Variant("s", session)}, 0)
        return GLib.Variant("(o)", (handle,))

    def closer(self, record):
        def close(sender, params):
            record["closed"] = True
            self.connection.unregister_object(record.pop("registration"))
        return close

    def bind_shortcuts(self, sender, params):
        session, shortcuts, parent_window, options = params.unpack()
        for record in self.sessions:
            if record["handle"] == session:
                record["shortcuts"] = shortcuts
        if self.bind_mode == "error":
            return Failure("org.freedesktop.portal.Error.Failed", "the portal refused the shortcuts")
        handle = caller_path("request", sender, options.get("handle_token", "bind"))
        if self.bind_mode != "silent":
            code = 0 if self.bind_mode == "success" else 1
            bound = [(shortcut_id, {"trigger_description": GLib.Variant("s", "Print")})
                     for shortcut_id, _ in shortcuts]
            results = {"shortcuts": GLib.Variant("a(sa{sv})", bound)} if code == 0 else {}
            self.respond_later(sender, handle, code, results, self.delay_ms)
        return GLib.Variant("(o)", (handle,))

    def set_bind_answer(self, sender, params):
        self.bind_mode, self.delay_ms = params.unpack()

    def activate(self, sender, params):
        (shortcut_id,) = params.unpack()
        for record in self.sessions:
            if not record["closed"]:
                self.connection.emit_signal(record["sender"], PORTAL_PATH, SHORTCUTS_INTERFACE, "Activated",
                                            GLib.Variant("(osta{sv})", (record["handle"], shortcut_id, 0, {})))

    def list_sessions(self, sender, params):
        shown = [{k: v for k, v in r.items() if k != "registration"} for r in self.sessions]
        return GLib.Variant("(s)", (json.dumps(shown),))


def start(connection, address, options):
    peer = Peer(connection)
    export(connection, PORTAL_PATH, SHORTCUTS,
           {"CreateSession": peer.create_session, "BindShortcuts": peer.bind_shortcuts},
           {"version": GLib.Variant("u", 1)})
    export(connection, CONTROL_PATH, CONTROL,
           {"SetBindAnswer": peer.set_bind_answer, "Activate": peer.activate, "Sessions": peer.list_sessions})


if __name__ == "__main__":
    run_peer((PORTAL_NAME, "org.quillframe.test.Shortcuts"), start)
