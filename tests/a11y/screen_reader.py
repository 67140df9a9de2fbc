"""What a screen reader sees of a running program, through AT-SPI.

A small layer over pyatspi for the end-to-end tests: start the program, find
it in the accessibility registry, read its tree (roles, names, states, text,
tables) and work its controls through their actions. Every wait looks at its
condition again each time something happens that may have changed it, and
sleeps in between; its limit is generous, so that a loaded machine slows a
test down without failing it.
"""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import xevents  # noqa: E402

LIMIT = 60.0  # seconds


class Failure(Exception):
    pass


def pump():
    """Lets libatspi handle what arrived from the bus."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


# What wakes a wait: every event the accessibility bus carries (a listener
# for all of them has the bus send them here, and the program send them at
# all), every drawing on the X server's screen and every change of its
# top-level windows, and whatever else was given to watch(): Orca's log
# growing, a process ending. What a test waits for comes about with one of
# these, or the wait ends at its limit.
_watching = False


def _heard(event):
    pass


def watch(fd, drain):
    """Wakes the waits each time the file descriptor can be read: drain()
    reads what is there, and gives False once nothing more can come, which
    ends the watch (a closed pipe, a process that ended)."""
    GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, fd, GLib.IOCondition.IN | GLib.IOCondition.HUP | GLib.IOCondition.ERR,
                          lambda *_: drain() is not False)


def watch_process(pid):
    """Wakes the waits when the process ends."""
    try:
        pidfd = os.pidfd_open(pid)
    except ProcessLookupError:
        return

    def ended():
        GLib.idle_add(lambda: os.close(pidfd))  # once the watch is gone
        return False
    watch(pidfd, ended)


def _start_watching():
    global _watching
    if _watching:
        return
    _watching = True
    pyatspi.Registry.registerEventListener(_heard, "object", "window")
    screen = xevents.Watch(damage=True)
    watch(screen.fileno(), screen.drain)


def sleep_until_news(deadline):
    """Sleeps until something happens (see watch()) or the deadline comes,
    then handles what arrived."""
    _start_watching()
    context = GLib.MainContext.default()
    came = []

    def deadline_came():
        came.append(True)
        return False
    left = deadline - time.monotonic()
    if left > 0:
        timer = GLib.timeout_add(max(1, int(left * 1000)), deadline_came)
        context.iteration(True)
        if not came:
            GLib.source_remove(timer)
    pump()


def wait_for(what, condition, limit=LIMIT):
    """Looks at condition() until it gives a true value, which it returns:
    again each time something happens."""
    _start_watching()
    deadline = time.monotonic() + limit
    last_error = None
    while True:
        pump()
        try:
            value = condition()
            if value:
                return value
        except GLib.Error as error:  # an object that went away while read
            last_error = error
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))
        sleep_until_news(deadline)


def check(condition, message):
    if not condition:
        raise Failure(message)


# Reading the tree.

def role(acc):
    return acc.getRoleName()


def name(acc):
    return acc.name or ""


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


# Objects whose children are made on demand and may be countless: a walk of
# the tree reads them through their own interface instead.
_LEAVES = {"table", "tree table"}


def walk(root):
    yield root
    if role(root) in _LEAVES:
        return
    for child in children(root):
        if child is not None:
            yield from walk(child)


def find_all(root, role_name=None, name_is=None, description=None, only_showing=False):
    found = []
    for acc in walk(root):
        if role_name is not None and role(acc) != role_name:
            continue
        if name_is is not None and name(acc) != name_is:
            continue
        if description is not None and (acc.description or "") != description:
            continue
        if only_showing and not showing(acc):
            continue
        found.append(acc)
    return found


def find(root, role_name=None, name_is=None, description=None, only_showing=False):
    """The one object that fits, waited for."""
    def one():
        found = find_all(root, role_name, name_is, description, only_showing)
        return found[0] if len(found) == 1 else None
    return wait_for(f"one {role_name or 'object'} named {name_is!r}" +
                    (f" described {description!r}" if description is not None else ""), one)


_bus = None


def request(acc, interface, method, signature=None, args=(), limit=LIMIT):
    """One request to the object over the accessibility bus itself, as any
    client may make it, also those libatspi does not offer (all children in
    one reply). Gives the reply's values."""
    global _bus
    if _bus is None:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        _bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
    values = GLib.Variant(signature, args) if signature else None
    reply = _bus.call_sync(acc.app.bus_name, acc.path, "org.a11y.atspi." + interface, method, values, None,
                           Gio.DBusCallFlags.NONE, int(limit * 1000), None)
    return reply.unpack()


def text(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def set_text(acc, value):
    acc.queryEditableText().setTextContents(value)


def actions(acc):
    a = acc.queryAction()
    return [a.getName(i) for i in range(a.nActions)]


def act(acc, action=None):
    """Does the named action, or the first one, as a screen reader's user would."""
    a = acc.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    check(names, f"{role(acc)} {name(acc)!r} has no action")
    index = 0 if action is None else next((i for i, n in enumerate(names) if n.lower() == action.lower()), -1)
    check(index >= 0, f"{role(acc)} {name(acc)!r} has no action {action!r}, only {names}")
    # Read before the action: one that ends the program leaves nothing to read.
    what = f"the action {names[index]!r} of {role(acc)} {name(acc)!r}"
    check(a.doAction(index), f"{what} was refused")


def press(root, role_name, name_is):
    """Finds a control and does its first action. An object can go away
    between its lookup and its use (a box still being set up, say): then both
    are tried again."""
    def attempt():
        act(find(root, role_name, name_is))
        return True
    wait_for(f"pressing {role_name} {name_is!r}", attempt)


def describe(root, depth=0, limit=6):
    """The tree as text, for a failing test's output."""
    lines = []
    if depth > limit:
        return lines
    try:
        mark = " showing" if showing(root) else ""
        lines.append(f"{'  ' * depth}{role(root)} {name(root)!r}{mark}")
        if role(root) not in _LEAVES:
            for child in children(root):
                if child is not None:
                    lines.extend(describe(child, depth + 1, limit))
    except GLib.Error as error:
        lines.append(f"{'  ' * depth}({error})")
    return lines


# The program.

class Program:
    """The program started in a folder of its own and found in the registry."""

    def __init__(self, path):
        self.folder = tempfile.mkdtemp(prefix="tessaro-a11y-")
        self.process = subprocess.Popen([os.path.abspath(path)], cwd=self.folder)
        watch_process(self.process.pid)  # an end wakes every wait, to tell of it
        self.app = wait_for("the program in the accessibility registry", self._application)
        # Nothing read is kept: every question goes to the program, as a test
        # must see what it shows now and not what it showed before.
        self.app.setCacheMask(Atspi.Cache.NONE)

    def _application(self):
        check(self.process.poll() is None, f"the program ended with code {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def windows(self):
        return [w for w in children(self.app) if w is not None]

    def main_window(self):
        return wait_for("the main window showing", lambda: next(
            (w for w in self.windows() if showing(w) and find_all(w, "page tab list") + find_all(w, "push button")),
            None))

    def exit_code(self, limit=LIMIT):
        try:
            return self.process.wait(limit)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if os.path.isdir(self.folder):  # closed once already, otherwise
            for entry in os.listdir(self.folder):
                os.remove(os.path.join(self.folder, entry))
            os.rmdir(self.folder)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
