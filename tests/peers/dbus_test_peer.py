"""The D-Bus plumbing the desktop portal test peers share.

A peer is started as `/usr/bin/python3 <peer>.py <bus address> [options…]` (Debian's Python, for
python3-gi); Python puts the peer's folder first on the module path, so this module is found
wherever the peer is started from. `run_peer` connects to the bus, lets the peer export its
objects, owns the peer's names, prints "ready" on standard output and answers calls until the bus
goes away. When another connection owns one of the names, the peer prints "failed: …" instead and
exits with status 1: a peer that cannot own its name would silently answer nothing.

Interfaces are declared with D-Bus signatures instead of introspection XML:
    interface("org.example.Thing",
              methods={"Frob": "s name, a{sv} options -> o handle"},
              signals={"Frobbed": "u code"},
              properties={"version": "u"})
Method handlers are table entries `handler(sender, params)`; what one returns becomes the reply:
None (no values), a GLib.Variant tuple, or a `Failure` (a D-Bus error reply).
"""
import json
import sys
from collections import namedtuple

from gi.repository import Gio, GLib

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
CONTROL_PATH = "/org/quillframe/test"

Failure = namedtuple("Failure", ["error_name", "message"])


def connect(address):
    """A new connection to the message bus at `address`."""
    return Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


DO_NOT_QUEUE = 4
PRIMARY_OWNER = 1
REQUEST_NAME_REPLIES = {1: "primary owner", 2: "queued", 3: "exists", 4: "already owner"}


class NameNotOwned(Exception):
    """The bus gave the name to someone else: the peer would answer nobody's calls."""


def request_name(connection, name):
    """Owns `name` without queueing for it; raises NameNotOwned unless the peer is its primary owner."""
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", GLib.Variant("(su)", (name, DO_NOT_QUEUE)), GLib.VariantType("(u)"),
                                 Gio.DBusCallFlags.NONE, -1, None)
    result = reply.unpack()[0]
    if result != PRIMARY_OWNER:
        raise NameNotOwned("cannot own %s on the bus: RequestName answered %d (%s)"
                           % (name, result, REQUEST_NAME_REPLIES.get(result, "unknown")))


def _args_xml(signature, direction=None):
    """`signature` is "type name, type name, …"; D-Bus types hold no commas or spaces."""
    shown = ' direction="%s"' % direction if direction else ""
    declared = (part.split() for part in signature.split(",") if part.strip())
    return "".join('<arg type="%s" name="%s"%s/>' % (kind, name, shown) for kind, name in declared)


def _method_xml(name, signature):
    inputs, _, outputs = signature.partition("->")
    return '<method name="%s">%s%s</method>' % (name, _args_xml(inputs, "in"), _args_xml(outputs, "out"))


def interface(name, methods=None, signals=None, properties=None):
    """The Gio.DBusInterfaceInfo of an interface; methods are "in args -> out args"."""
    parts = [_method_xml(method, signature) for method, signature in (methods or {}).items()]
    parts += ['<signal name="%s">%s</signal>' % (signal, _args_xml(signature))
              for signal, signature in (signals or {}).items()]
    parts += ['<property name="%s" type="%s" access="read"/>' % (prop, kind)
              for prop, kind in (properties or {}).items()]
    xml = '<node><interface name="%s">%s</interface></node>' % (name, "".join(parts))
    return Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]


def json_reply(value):
    """A reply of one string holding `value` as JSON."""
    return GLib.Variant("(s)", (json.dumps(value),))


def export(connection, path, info, methods, properties=None):
    """Serves the interface `info` at `path`: `methods` maps each method's name to its handler,
    `properties` each read-only property's name to its GLib.Variant. Returns the registration id."""
    def on_call(connection, sender, path, interface_name, method, params, invocation):
        reply = methods[method](sender, params)
        if isinstance(reply, Failure):
            invocation.return_dbus_error(reply.error_name, reply.message)
        else:
            invocation.return_value(reply)

    def on_get_property(connection, sender, path, interface_name, name):
        return properties[name]

    return connection.register_object(path, info, on_call, on_get_property if properties else None, None)


def run_peer(names, start):
    """The life of a peer whose command line is `<bus address> [options…]`: connects,
    calls `start(connection, address, options)` to export its objects, owns `names`, prints "ready"
    and answers calls until the bus closes the connection; exits with status 1 unless it owns
    every name."""
    address, options = sys.argv[1], sys.argv[2:]
    connection = connect(address)
    start(connection, address, options)
    loop = GLib.MainLoop()
    connection.connect("closed", lambda *args: loop.quit())
    try:
        for name in names:
            request_name(connection, name)
    except NameNotOwned as error:
        print("peer failed: %s" % error, file=sys.stderr, flush=True)
        print("failed: %s" % error, flush=True)
        sys.exit(1)
    print("ready", flush=True)
    loop.run()
