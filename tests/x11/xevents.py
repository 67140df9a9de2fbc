"""The X server's own events for the test harnesses, through Xlib (ctypes, no
module beyond Python's own): what a wait blocks on instead of looking again
and again.

  Watch      a connection that selects, on the root window, the events of its
             top-level windows (made, mapped, moved, unmapped, gone), and with
             damage=True every drawing on the screen; its file descriptor is
             readable when one came, drain() reads them all.
  ping       a _NET_WM_PING to a client's window, answered when the client's
             event loop comes to it: by then it has handled everything the
             server sent it before.
"""
import ctypes
import os
import select
import time

_x11 = ctypes.CDLL("libX11.so.6")
_damage = None

_P, _ID = ctypes.c_void_p, ctypes.c_ulong
for _name, _result, _args in [
        ("XOpenDisplay", _P, [ctypes.c_char_p]),
        ("XCloseDisplay", ctypes.c_int, [_P]),
        ("XDefaultRootWindow", _ID, [_P]),
        ("XSelectInput", ctypes.c_int, [_P, _ID, ctypes.c_long]),
        ("XSync", ctypes.c_int, [_P, ctypes.c_int]),
        ("XFlush", ctypes.c_int, [_P]),
        ("XConnectionNumber", ctypes.c_int, [_P]),
        ("XPending", ctypes.c_int, [_P]),
        ("XNextEvent", ctypes.c_int, [_P, _P]),
        ("XInternAtom", _ID, [_P, ctypes.c_char_p, ctypes.c_int]),
        ("XSendEvent", ctypes.c_int, [_P, _ID, ctypes.c_int, ctypes.c_long, _P])]:
    getattr(_x11, _name).restype = _result
    getattr(_x11, _name).argtypes = _args

# An error (a ping to a window gone meanwhile, say) is no reason to end: what
# was asked for just does not come about, and the wait says so at its deadline.
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, _P, _P)
_ERROR_HANDLER = _ErrorHandler(lambda display, error: 0)
_x11.XSetErrorHandler.argtypes = [_ErrorHandler]
_x11.XSetErrorHandler.restype = _P
_x11.XSetErrorHandler(_ERROR_HANDLER)

_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY = 1 << 17
_SUBSTRUCTURE_NOTIFY = 1 << 19
_PROPERTY_CHANGE = 1 << 22
_DAMAGE_REPORT_NON_EMPTY = 3


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", _P), ("window", _ID), ("message_type", _ID), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


class XError(Exception):
    pass


class Watch:
    """A connection of its own to the X server in DISPLAY. Everything it
    selects is in effect when the constructor returns: a change after that
    makes fileno() readable."""

    def __init__(self, damage=False, properties_of=None):
        self.display = _x11.XOpenDisplay(None)
        if not self.display:
            raise XError(f"cannot open the X display {os.environ.get('DISPLAY')!r}")
        self.root = _x11.XDefaultRootWindow(self.display)
        _x11.XSelectInput(self.display, self.root, _SUBSTRUCTURE_NOTIFY | _STRUCTURE_NOTIFY)
        if properties_of is not None:
            _x11.XSelectInput(self.display, properties_of, _PROPERTY_CHANGE)
        self.damage = None
        if damage:
            self._damage_on()
        _x11.XSync(self.display, 0)

    def _damage_on(self):
        global _damage
        if _damage is None:
            _damage = ctypes.CDLL("libXdamage.so.1")
            _damage.XDamageQueryExtension.argtypes = [_P, _P, _P]
            _damage.XDamageCreate.restype = _ID
            _damage.XDamageCreate.argtypes = [_P, _ID, ctypes.c_int]
            _damage.XDamageSubtract.argtypes = [_P, _ID, _ID, _ID]
        base, error = ctypes.c_int(), ctypes.c_int()
        if not _damage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error)):
            raise XError("the X server has no DAMAGE extension")
        # Reported once until it is taken (drain): one event per look, however
        # much is drawn meanwhile.
        self.damage = _damage.XDamageCreate(self.display, self.root, _DAMAGE_REPORT_NON_EMPTY)

    def fileno(self):
        return _x11.XConnectionNumber(self.display)

    def drain(self):
        """Reads every event that came; gives the client messages among them
        and takes the damage reported, so that the next drawing is reported
        again."""
        if self.damage is not None:
            _damage.XDamageSubtract(self.display, self.damage, 0, 0)
        # XPending sends what is queued and reads what came; once it finds
        # nothing, the connection is readable again only for a new event.
        messages = []
        event = _Event()
        while _x11.XPending(self.display):
            _x11.XNextEvent(self.display, ctypes.byref(event))
            if event.type == _CLIENT_MESSAGE:
                messages.append((event.client.message_type, list(event.client.data)))
        return messages

    def atom(self, name):
        return _x11.XInternAtom(self.display, name.encode(), 0)

    def close(self):
        if self.display:
            _x11.XCloseDisplay(self.display)
            self.display = None


_pings = 0


def ping(watch, window, limit):
    """Sends a _NET_WM_PING to the window and waits, at most `limit` seconds,
    for its client's answer on the root window. True if it came."""
    global _pings
    _pings += 1
    protocols, ping_atom = watch.atom("WM_PROTOCOLS"), watch.atom("_NET_WM_PING")
    event = _Event()
    message = event.client
    message.type, message.window, message.message_type, message.format = _CLIENT_MESSAGE, window, protocols, 32
    # No timestamp (the client would take it as the server's time); the
    # number of the ping rides in a field the client hands back untouched.
    message.data[:] = [ping_atom, 0, window, _pings, 0]
    _x11.XSendEvent(watch.display, window, 0, 0, ctypes.byref(event))
    _x11.XFlush(watch.display)
    deadline = time.monotonic() + limit
    while True:
        for kind, data in watch.drain():
            if kind == protocols and data[0] == ping_atom and data[3] == _pings:
                return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        select.select([watch], [], [], left)
