"""What a page of the real program shows, read as the accessibility bus reports
it: every named or texted element of a window's page with its role, its place
in the page, its check state and whether it has the focus. Screenshots say how
a page looks; this says which texts and controls it holds and where they are,
so tests can read texts and click controls as a user would.

The program joins the bus only when started with `accessible_env`. Places are
relative to the page's top left corner: the toolkit does not know where the
native side has moved a window, so the caller adds the window's corner."""
import json
import os
import subprocess
import sys
from collections import namedtuple

Node = namedtuple("Node", "role name text x y w h checked focused")


def accessible_env(env):
    """The environment for a program whose pages the bus should expose."""
    return {k: v for k, v in env.items() if k != "NO_AT_BRIDGE"}


def page_nodes(d, title):
    """The nodes of the page in the window with this title, in document order;
    an empty list while the window or its page is not on the bus."""
    out = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), title], env=accessible_env(d.env),
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        return []
    return [Node(*n) for n in json.loads(out.stdout)]


def label_of(node):
    return (node.name or node.text).strip()


def find(nodes, role, label):
    """The nodes of that role whose name or text is the label, without regard to
    case (pages draw some labels in capitals)."""
    return [n for n in nodes if n.role == role and label_of(n).casefold() == label.casefold()]


def click(d, corner, node):
    """A real pointer click in the middle of the node of a window at corner."""
    x, y = corner[0] + node.x + node.w // 2, corner[1] + node.y + node.h // 2
    d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def press(d, title, role, label):
    """Presses the first control of that role and label in the window's page as its
    accessible action does (a click that needs no scrolling to it); whether one was
    there to press. What the press does may hold the page (a prompt), so it is
    not waited for."""
    presser = d.spawn(["/usr/bin/python3", os.path.abspath(__file__), title, role, label],
                      env=accessible_env(d.env), stdout=subprocess.PIPE, text=True)
    return presser.stdout.readline().strip() == "pressing"


def _dump(title, press_role=None, press_label=None):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def extents(a):
        e = Atspi.Component.get_extents(a, Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def walk(a, origin, out, depth=0):
        if depth > 64:
            return
        interfaces = a.get_interfaces()
        text = ""
        if "Text" in interfaces:
            text = Atspi.Text.get_text(a, 0, min(Atspi.Text.get_character_count(a), 400))
        name = a.get_name() or ""
        if press_role and a.get_role_name() == press_role and name.casefold() == press_label.casefold() \
                and "Action" in interfaces:
            print("pressing", flush=True)
            Atspi.Action.do_action(a, 0)
            sys.exit(0)
        if (name or text.strip()) and "Component" in interfaces:
            x, y, w, h = extents(a)
            states = a.get_state_set()
            out.append([a.get_role_name(), name, text.replace("\ufffc", "").strip(), x - origin[0], y - origin[1], w, h,
                        states.contains(Atspi.StateType.CHECKED), states.contains(Atspi.StateType.FOCUSED)])
        for i in range(a.get_child_count()):
            child = a.get_child_at_index(i)
            if child is not None:
                walk(child, origin, out, depth + 1)

    def documents(a, depth=0):
        if a.get_role_name() == "document web":
            yield a
            return
        if depth < 6:
            for i in range(a.get_child_count()):
                child = a.get_child_at_index(i)
                if child is not None:
                    yield from documents(child, depth + 1)

    desktop = Atspi.get_desktop(0)
    nodes = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app else 0):
            frame = app.get_child_at_index(j)
            if frame is None or frame.get_name() != title:
                continue
            for doc in documents(frame):
                walk(doc, extents(doc)[:2], nodes)
    if press_role:
        sys.exit(1)
    print(json.dumps(nodes))


if __name__ == "__main__":
    _dump(*sys.argv[1:4])
