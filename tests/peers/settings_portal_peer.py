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
from gi.repository import GLib

from dbus_test_peer import (CONTROL_PATH, PORTAL_NAME, PORTAL_PATH, Failure, connect, export, interface, json_reply,
                            run_peer)

SETTINGS_INTERFACE = "org.freedesktop.portal.Settings"


def settings_interface(version):
    """Version 2 of the interface added ReadOne."""
    methods = {"ReadAll": "as namespaces -> a{sa{sv}} value", "Read": "s namespace, s key -> v value"}
    if version >= 2:
        methods["ReadOne"] = "s namespace, s key -> v value"
    return interface(SETTINGS_INTERFACE, methods=methods,
                     signals={"SettingChanged": "s namespace, s key, v value"},
                     properties={"version": "u"})


CONTROL = interface("org.quillframe.test.SettingsPortalControl", methods={
    "Set": "s namespace, s key, v value",
    "Remove": "s namespace, s key",
    "FailReads": "s error_name",
    "Spoof": "s namespace, s key, v value",
    "Calls": "-> s json",
})


class Peer:
    def __init__(self, connection, impostor):
        self.connection = connection
        self.impostor = impostor
        self.settings = {}
        self.read_error = ""
        self.calls = []

    def changed(self, connection, destination, name_space, key, value):
        connection.emit_signal(destination, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged",
                               GLib.Variant("(ssv)", (name_space, key, value)))

    def read_all(self, sender, params):
        wanted = params.unpack()[0]
        chosen = {ns: values for ns, values in self.settings.items() if not wanted or "" in wanted or ns in wanted}
        return GLib.Variant("(a{sa{sv}})", (chosen,))

    def reader(self, method):
        """Read wraps the value in one more variant than ReadOne does."""
        def read(sender, params):
            name_space, key = params.unpack()
            self.calls.append({"sender": sender, "method": method, "namespace": name_space, "key": key})
            if self.read_error:
                return Failure(self.read_error, "the test asked for this error")
            value = self.settings.get(name_space, {}).get(key)
            if value is None:
                return Failure("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read" else value,))
        return read

    def set(self, sender, params):
        name_space, key = params.unpack()[:2]
        stored = params.get_child_value(2).get_variant()
        self.settings.setdefault(name_space, {})[key] = stored
        self.changed(self.connection, None, name_space, key, stored)

    def remove(self, sender, params):
        name_space, key = params.unpack()
        self.settings.get(name_space, {}).pop(key, None)

    def fail_reads(self, sender, params):
        self.read_error = params.unpack()[0]

    def spoof(self, sender, params):
        name_space, key = params.unpack()[:2]
        value = params.get_child_value(2).get_variant()
        for reader in sorted({call["sender"] for call in self.calls}):
            self.changed(self.impostor, reader, name_space, key, value)
        self.changed(self.impostor, None, name_space, key, value)
        self.impostor.flush_sync(None)

    def list_calls(self, sender, params):
        return json_reply(self.calls)


def start(connection, address, options):
    version = 1 if options == ["--version", "1"] else 2
    peer = Peer(connection, connect(address))
    portal = {"ReadAll": peer.read_all, "Read": peer.reader("Read"), "ReadOne": peer.reader("ReadOne")}
    export(connection, PORTAL_PATH, settings_interface(version), portal, {"version": GLib.Variant("u", version)})
    control = {"Set": peer.set, "Remove": peer.remove, "FailReads": peer.fail_reads, "Spoof": peer.spoof,
               "Calls": peer.list_calls}
    export(connection, CONTROL_PATH, CONTROL, control)


if __name__ == "__main__":
    run_peer((PORTAL_NAME, "org.quillframe.test.SettingsPortal"), start)
