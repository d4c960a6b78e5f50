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
import json
import sys

from gi.repository import Gio, GLib

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

REQUEST_XML = """
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response">
      <arg type="u" name="response"/>
      <arg type="a{sv}" name="results"/>
    </signal>
  </interface>
</node>
"""

CONTROL_XML = """
<node>
  <interface name="org.quillframe.test.PortalControl">
    <method name="SetAnswer">
      <arg type="s" name="mode" direction="in"/>
      <arg type="s" name="uri" direction="in"/>
      <arg type="u" name="delay_ms" direction="in"/>
    </method>
    <method name="Requests">
      <arg type="s" name="json" direction="out"/>
    </method>
  </interface>
</node>
"""

PORTAL_PATH = "/org/freedesktop/portal/desktop"


class Peer:
    def __init__(self, connection):
        self.connection = connection
        self.mode = "silent"
        self.uri = ""
        self.delay_ms = 0
        self.requests = []
        self.request_node = Gio.DBusNodeInfo.new_for_xml(REQUEST_XML).interfaces[0]

    def on_portal_call(self, connection, sender, path, interface, method, params, invocation):
        parent_window, options = params.unpack()
        token = options.get("handle_token", "t%d" % len(self.requests))
        handle = "%s/request/%s/%s" % (PORTAL_PATH, sender[1:].replace(".", "_"), token)
        record = {"sender": sender, "parent_window": parent_window, "options": options,
                  "closed": False, "handle": handle}
        self.requests.append(record)
        if self.mode == "error":
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", self.uri)
            return
        registration = connection.register_object(
            handle, self.request_node, self.make_request_handler(record), None, None)
        record["registration"] = registration
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if self.mode != "silent":
            answer = (self.mode, self.uri)
            GLib.timeout_add(self.delay_ms, self.respond, connection, sender, record, answer)

    def make_request_handler(self, record):
        def on_request_call(connection, sender, path, interface, method, params, invocation):
            record["closed"] = True
            self.unexport(connection, record)
            invocation.return_value(None)
        return on_request_call

    def unexport(self, connection, record):
        registration = record.pop("registration", None)
        if registration is not None:
            connection.unregister_object(registration)

    def respond(self, connection, sender, record, answer):
        if record["closed"]:
            return False
        mode, uri = answer
        code = {"success": 0, "cancel": 1}.get(mode, 2)
        results = {"uri": GLib.Variant("s", uri)} if mode == "success" else {}
        connection.emit_signal(sender, record["handle"], "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (code, results)))
        self.unexport(connection, record)
        return False

    def on_portal_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 2)

    def on_control_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "SetAnswer":
            self.mode, self.uri, self.delay_ms = params.unpack()
            invocation.return_value(None)
        elif method == "Requests":
            shown = [{k: v for k, v in r.items() if k != "registration"} for r in self.requests]
            invocation.return_value(GLib.Variant("(s)", (json.dumps(shown),)))


def main():
    address = sys.argv[1]
    connection = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    peer = Peer(connection)
    portal = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML).interfaces[0]
    control = Gio.DBusNodeInfo.new_for_xml(CONTROL_XML).interfaces[0]
    connection.register_object(PORTAL_PATH, portal, peer.on_portal_call, peer.on_portal_property, None)
    connection.register_object("/org/quillframe/test", control, peer.on_control_call, None, None)
    loop = GLib.MainLoop()
    connection.connect("closed", lambda *args: loop.quit())
    for name in ("org.freedesktop.portal.Desktop", "org.quillframe.test.Portal"):
        connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                             Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
