#!/usr/bin/python3
"""A StatusNotifierWatcher test peer: the registry a tray host keeps of the icons it shows.

Desktop panels (KDE Plasma, the Xfce and MATE panels, GNOME's AppIndicator extension) run a
watcher that owns org.kde.StatusNotifierWatcher at /StatusNotifierWatcher; an application's tray
icon registers its org.kde.StatusNotifierItem there. This peer speaks that interface on a private
session bus, the way a panel's watcher does:
  RegisterStatusNotifierItem(s service)   service is the item's bus name (its object at
      /StatusNotifierItem) or an object path on the caller's own connection; the item is
      recorded, listed in RegisteredStatusNotifierItems as "<bus name><path>" and announced with
      StatusNotifierItemRegistered
  RegisterStatusNotifierHost(s service)   accepted; IsStatusNotifierHostRegistered is true
  ProtocolVersion                         0
A control interface of its own, org.quillframe.test.StatusNotifierWatcherControl at
/org/quillframe/test (bus name org.quillframe.test.StatusNotifierWatcher):
  Registrations() -> s   JSON list of {sender, service, busName, path}, oldest first
Prints "ready" on standard output once both names are owned.
Run with Debian's Python (/usr/bin/python3) and python3-gi.
"""
from gi.repository import GLib

from dbus_test_peer import CONTROL_PATH, export, interface, json_reply, run_peer

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"

WATCHER = interface(WATCHER_NAME,
                    methods={"RegisterStatusNotifierItem": "s service", "RegisterStatusNotifierHost": "s service"},
                    signals={"StatusNotifierItemRegistered": "s service",
                             "StatusNotifierItemUnregistered": "s service",
                             "StatusNotifierHostRegistered": ""},
                    properties={"RegisteredStatusNotifierItems": "as", "IsStatusNotifierHostRegistered": "b",
                                "ProtocolVersion": "i"})

CONTROL = interface("org.quillframe.test.StatusNotifierWatcherControl", methods={"Registrations": "-> s json"})


class Watcher:
    def __init__(self, connection):
        self.connection = connection
        self.registrations = []
        self.properties = {"RegisteredStatusNotifierItems": GLib.Variant("as", []),
                           "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                           "ProtocolVersion": GLib.Variant("i", 0)}

    def register_item(self, sender, params):
        service = params.unpack()[0]
        bus_name, path = (sender, service) if service.startswith("/") else (service, DEFAULT_ITEM_PATH)
        self.registrations.append({"sender": sender, "service": service, "busName": bus_name, "path": path})
        items = [entry["busName"] + entry["path"] for entry in self.registrations]
        self.properties["RegisteredStatusNotifierItems"] = GLib.Variant("as", items)
        self.connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME, "StatusNotifierItemRegistered",
                                    GLib.Variant("(s)", (bus_name + path,)))

    def register_host(self, sender, params):
        self.connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME, "StatusNotifierHostRegistered", None)

    def list_registrations(self, sender, params):
        return json_reply(self.registrations)


def start(connection, address, options):
    watcher = Watcher(connection)
    export(connection, WATCHER_PATH, WATCHER,
           {"RegisterStatusNotifierItem": watcher.register_item, "RegisterStatusNotifierHost": watcher.register_host},
           watcher.properties)
    export(connection, CONTROL_PATH, CONTROL, {"Registrations": watcher.list_registrations})


if __name__ == "__main__":
    run_peer((WATCHER_NAME, "org.quillframe.test.StatusNotifierWatcher"), start)
