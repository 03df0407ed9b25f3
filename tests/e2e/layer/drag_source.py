#!/usr/bin/python3
"""A drag source for the drop tests: a window titled "Drag Source" that offers one
file address (argv[1]) as text/uri-list to whatever it is dragged onto. It says on
its standard output when it is mapped, when a drag begins and when it ends, so the
test moves on when the drag is under way rather than after a guess at the time."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

uri = sys.argv[1]
window = Gtk.Window(title="Drag Source")
window.set_default_size(200, 200)
window.move(600, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                    Gdk.DragAction.COPY)
box.connect("drag-data-get", lambda _w, _ctx, data, _info, _time: data.set_uris([uri]))


def say(word):
    print(word, flush=True)


box.connect("drag-begin", lambda *_: say("BEGIN"))
box.connect("drag-end", lambda *_: say("END"))
window.connect("map-event", lambda *_: say("MAPPED"))
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
