#!/usr/bin/python3
"""A test peer for the XDG desktop portal's Settings interface.

No real xdg-desktop-portal can run on the test machines (it needs a compositor and a desktop
backend), so this peer speaks the same D-Bus interface on a private session bus: it owns
org.freedesktop.portal.Desktop and exports org.freedesktop.portal.Settings at
/org/freedesktop/portal/desktop, the way xdg-desktop-portal does:
  version 2 (default): ReadAll(as), Read(ss) -> v holding the value in one more variant,
      ReadOne(ss) -> v, property version = 2;
  version 1 (`--version 1`): ReadAll and Read only, version = 1, so ReadOne gets the bus's
      UnknownMethod error, as from portals before version 2 of the interface;
  an unknown namespace or key: the error org.freedesktop.portal.Error.NotFound;
  a change: the broadcast signal SettingChanged(s namespace, s key, v value).

A control interface of its own, org.quillframe.test.SettingsPortalControl at /org/quillframe/test
(bus name org.quillframe.test.SettingsPortal):
  Set(s namespace, s key, v value)    stores the value (any type) and emits SettingChanged
  Remove(s namespace, s key)          forgets a setting (reads then get NotFound)
  FailReads(s error_name)             Read and ReadOne answer with this D-Bus error ("" stops it)
  Spoof(s namespace, s key, v value)  sends SettingChanged from a second connection that does not
                                      own the portal's name, addressed to every client that read
                                      a setting, and broadcast as well
  Calls() -> s                        JSON list of {sender, method, namespace, key}
Prints "ready" on standard output once both names are owned.
Run with Debian's Python (/usr/bin/python3) and python3-gi.
"""
import json
import sys

from gi.repository import Gio, GLib

PORTAL_PATH = "/org/freedesktop/portal/desktop"
SETTINGS_INTERFACE = "org.freedesktop.portal.Settings"

READ_ONE_XML = """
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>"""

SETTINGS_XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>%s
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

CONTROL_XML = """
<node>
  <interface name="org.quillframe.test.SettingsPortalControl">
    <method name="Set">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="in"/>
    </method>
    <method name="Remove">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
    </method>
    <method name="FailReads">
      <arg type="s" name="error_name" direction="in"/>
    </method>
    <method name="Spoof">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="in"/>
    </method>
    <method name="Calls">
      <arg type="s" name="json" direction="out"/>
    </method>
  </interface>
</node>
"""


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def request_name(connection, name):
    connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                         Gio.DBusCallFlags.NONE, -1, None)


class Peer:
    def __init__(self, connection, impostor, version):
        self.connection = connection
        self.impostor = impostor
        self.version = version
        self.settings = {}
        self.read_error = ""
        self.calls = []

    def changed(self, connection, destination, name_space, key, value):
        connection.emit_signal(destination, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                               GLib.Variant("(ssv)", (name_space, key, value)))

    def on_portal_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "ReadAll":
            wanted = params.unpack()[0]
            chosen = {ns: values for ns, values in self.settings.items() if not wanted or "" in wanted or ns in wanted}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (chosen,)))
            return
        name_space, key = params.unpack()
        self.calls.append({"sender": sender, "method": method, "namespace": name_space, "key": key})
        if self.read_error:
            invocation.return_dbus_error(self.read_error, "the test asked for this error")
            return
        value = self.settings.get(name_space, {}).get(key)
        if value is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        elif method == "Read":
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
        else:
            invocation.return_value(GLib.Variant("(v)", (value,)))

    def on_portal_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", self.version)

    def on_control_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "Set":
            name_space, key, value = params.unpack()
            stored = params.get_child_value(2).get_variant()
            self.settings.setdefault(name_space, {})[key] = stored
            self.changed(self.connection, None, name_space, key, stored)
            invocation.return_value(None)
        elif method == "Remove":
            name_space, key = params.unpack()
            self.settings.get(name_space, {}).pop(key, None)
            invocation.return_value(None)
        elif method == "FailReads":
            self.read_error = params.unpack()[0]
            invocation.return_value(None)
        elif method == "Spoof":
            name_space, key = params.unpack()[:2]
            value = params.get_child_value(2).get_variant()
            for reader in sorted({call["sender"] for call in self.calls}):
                self.changed(self.impostor, reader, name_space, key, value)
            self.changed(self.impostor, None, name_space, key, value)
            self.impostor.flush_sync(None)
            invocation.return_value(None)
        elif method == "Calls":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.calls),)))


def main():
    address = sys.argv[1]
    version = 1 if sys.argv[2:] == ["--version", "1"] else 2
    connection = connect(address)
    impostor = connect(address)
    peer = Peer(connection, impostor, version)
    settings = Gio.DBusNodeInfo.new_for_xml(SETTINGS_XML % (READ_ONE_XML if version >= 2 else "")).interfaces[0]
    control = Gio.DBusNodeInfo.new_for_xml(CONTROL_XML).interfaces[0]
    connection.register_object(PORTAL_PATH, settings, peer.on_portal_call, peer.on_portal_property, None)
    connection.register_object("/org/quillframe/test", control, peer.on_control_call, None, None)
    loop = GLib.MainLoop()
    connection.connect("closed", lambda *args: loop.quit())
    for name in ("org.freedesktop.portal.Desktop", "org.quillframe.test.SettingsPortal"):
        request_name(connection, name)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
