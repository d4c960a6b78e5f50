#!/usr/bin/python3
"""A test peer for the XDG desktop portal's Screenshot interface.

No real xdg-desktop-portal can run on the test machines (it needs a compositor and a desktop
backend), so this peer speaks the same D-Bus interface on a private session bus: it owns
org.freedesktop.portal.Desktop, exports org.freedesktop.portal.Screenshot (version 2) at
/org/freedesktop/portal/desktop, answers Screenshot with a request handle built from the
caller's unique name and its handle_token, exports org.freedesktop.portal.Request (Close) at that
handle, and emits Request.Response afterwards.

A control interface of its own, org.quillframe.test.PortalControl at /org/quillframe/test,
chooses the next answers and reports the requests received:
  SetAnswer(s mode, s uri, u delay_ms)  mode: "success" (response 0 with `uri`), "cancel"
      (response 1), "fail" (response 2), "error" (a D-Bus error reply whose message is `uri`),
      "silent" (never answers); the Response is emitted `delay_ms` after the call.
  Requests() -> s   JSON list of {sender, parent_window, options, closed}.
Prints "ready" on standard output once both names are owned.
Run with Debian's Python (/usr/bin/python3) and python3-gi.
"""
from gi.repository import GLib

from dbus_test_peer import CONTROL_PATH, PORTAL_NAME, PORTAL_PATH, Failure, export, interface, json_reply, run_peer

REQUEST_INTERFACE = "org.freedesktop.portal.Request"

SCREENSHOT = interface("org.freedesktop.portal.Screenshot",
                       methods={"Screenshot": "s parent_window, a{sv} options -> o handle"},
                       properties={"version": "u"})

REQUEST = interface(REQUEST_INTERFACE,
                    methods={"Close": ""},
                    signals={"Response": "u response, a{sv} results"})

CONTROL = interface("org.quillframe.test.PortalControl",
                    methods={"SetAnswer": "s mode, s uri, u delay_ms", "Requests": "-> s json"})


class Peer:
    def __init__(self, connection):
        self.connection = connection
        self.mode = "silent"
        self.uri = ""
        self.delay_ms = 0
        self.requests = []

    def screenshot(self, sender, params):
        parent_window, options = params.unpack()
        token = options.get("handle_token", "t%d" % len(self.requests))
        handle = "%s/request/%s/%s" % (PORTAL_PATH, sender[1:].replace(".", "_"), token)
        record = {"sender": sender, "parent_window": parent_window, "options": options,
                  "closed": False, "handle": handle}
        self.requests.append(record)
        if self.mode == "error":
            return Failure("org.freedesktop.portal.Error.Failed", self.uri)
        record["registration"] = export(self.connection, handle, REQUEST, {"Close": self.closer(record)})
        if self.mode != "silent":
            answer = (self.mode, self.uri)
            GLib.timeout_add(self.delay_ms, self.respond, sender, record, answer)
        return GLib.Variant("(o)", (handle,))

    def closer(self, record):
        def close(sender, params):
            record["closed"] = True
            self.unexport(record)
        return close

    def unexport(self, record):
        registration = record.pop("registration", None)
        if registration is not None:
            self.connection.unregister_object(registration)

    def respond(self, sender, record, answer):
        if record["closed"]:
            return False
        mode, uri = answer
        code = {"success": 0, "cancel": 1}.get(mode, 2)
        results = {"uri": GLib.Variant("s", uri)} if mode == "success" else {}
        self.connection.emit_signal(sender, record["handle"], REQUEST_INTERFACE, "Response",
                                    GLib.Variant("(ua{sv})", (code, results)))
        self.unexport(record)
        return False

    def set_answer(self, sender, params):
        self.mode, self.uri, self.delay_ms = params.unpack()

    def list_requests(self, sender, params):
        return json_reply([{k: v for k, v in r.items() if k != "registration"} for r in self.requests])


def start(connection, address, options):
    peer = Peer(connection)
    export(connection, PORTAL_PATH, SCREENSHOT, {"Screenshot": peer.screenshot}, {"version": GLib.Variant("u", 2)})
    export(connection, CONTROL_PATH, CONTROL, {"SetAnswer": peer.set_answer, "Requests": peer.list_requests})


if __name__ == "__main__":
    run_peer((PORTAL_NAME, "org.quillframe.test.Portal"), start)
