#!/usr/bin/python3
"""A notification-area host for tests: owns org.kde.StatusNotifierWatcher on the
session bus so the program registers its icon, and drives the icon's menu.

  tray_host.py serve STATE   keep running; write the registered item to STATE
  tray_host.py menu STATE    print {"title": ..., "items": [[id, label], ...]}
  tray_host.py click STATE LABEL   send "clicked" to the menu item with LABEL
"""
import json
import sys
import time

from gi.repository import Gio, GLib

from desktop import limit

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def serve(state_path):
    items = []
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def on_call(conn, sender, path, iface, method, params, invocation):
        with open(calls_path(state_path), "a") as f:
            f.write(f"{time.strftime('%T')} {sender} {method}{params}\n")
        if method == "RegisterStatusNotifierItem":
            arg = params.unpack()[0]
            service, obj = (sender, arg) if arg.startswith("/") else (arg, "/StatusNotifierItem")
            items.append(service + obj)
            with open(state_path, "w") as f:
                json.dump({"service": service, "path": obj}, f)
            conn.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                             "StatusNotifierItemRegistered", GLib.Variant("(s)", (service + obj,)))
        invocation.return_value(None)

    def on_get(conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
    Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


def calls_path(state_path):
    """Where the host notes every call it gets: what a failure to register shows."""
    return state_path + ".calls"


def item(state_path, timeout=10.0):
    end = time.time() + limit(timeout)
    while time.time() < end:
        try:
            with open(state_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            time.sleep(0.1)
    try:
        with open(calls_path(state_path)) as f:
            calls = f.read().strip() or "none"
    except OSError:
        calls = "none"
    raise SystemExit(f"no notification-area item registered by {time.strftime('%T')}; the host's calls: {calls}")


def call(bus, service, path, iface, method, args, reply):
    return bus.call_sync(service, path, iface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def menu_items(bus, service, path):
    menu_path = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
    title = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Title")), "(v)")[0]
    layout = call(bus, service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                  GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")[1]
    entries = []
    for child in layout[2]:
        cid, props, _ = child
        if props.get("type") == "separator":
            entries.append([cid, "-"])
        else:
            entries.append([cid, props.get("label", "")])
    return title, menu_path, entries


def main():
    mode, state_path = sys.argv[1], sys.argv[2]
    if mode == "serve":
        serve(state_path)
        return
    it = item(state_path)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    title, menu_path, entries = menu_items(bus, it["service"], it["path"])
    if mode == "menu":
        print(json.dumps({"title": title, "items": entries}))
    elif mode == "click":
        label = sys.argv[3]
        for cid, lab in entries:
            if lab.replace("_", "") == label:
                # Sent as hosts send it, expecting no answer: the menu library
                # answers a click from the loop's next turn, and an item that ends
                # the program can end it first.
                message = Gio.DBusMessage.new_method_call(it["service"], menu_path,
                                                          "com.canonical.dbusmenu", "Event")
                message.set_body(GLib.Variant("(isvu)", (cid, "clicked", GLib.Variant("i", 0), 0)))
                message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
                bus.send_message(message, Gio.DBusSendMessageFlags.NONE)
                bus.flush_sync(None)
                return
        raise SystemExit("no menu item " + label)


if __name__ == "__main__":
    main()
