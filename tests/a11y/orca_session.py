"""Orca, the screen reader, worked as a blind user works it, and heard.

A layer for the end-to-end tests run under run-with-orca: keys and the mouse
go to the X server through xdotool, as a user's would, and what Orca says is
read back from its debug log. Every wait is for a line of that log (or for
the program's state, read through AT-SPI), looked for again each time the log
grows or something else happens, with a generous limit, never for a fixed
time.
"""
import contextlib
import os
import re
import signal
import subprocess
import time

import pyatspi

from screen_reader import Failure, pump, sleep_until_news, watch, watch_process

LIMIT = 60.0  # seconds

_SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s?\[?\{'established'", re.M | re.S)
_BLOCK = re.compile(r"^(vvvvv|\^\^\^\^\^) (.*?) (?:vvvvv|\^\^\^\^\^)$", re.M)


class Speech:
    """One string Orca spoke, and the block of its log it was spoken in (the
    event or command Orca was handling), e.g. 'PROCESS OBJECT EVENT
    window:activate' or "CONSUME ATSPI_KEY_PRESSED_EVENT: 'KP_Home' (79)"."""

    def __init__(self, text, block):
        self.text = text
        self.block = block or ""

    def __repr__(self):
        return f"{self.text!r} ({self.block})"


_followed = set()


def _follow_log(path, pid):
    """Has the log's growth wake the waits: tail streams it, from its first
    line, as Orca writes it (and ends with Orca), and what it streams is only
    the news that there is more. The text is read from the file itself, to
    its end, so that a mark is where the log ends at that moment. Orca's end
    wakes the waits too."""
    if path in _followed:
        return
    _followed.add(path)
    tail = subprocess.Popen(["tail", "-n", "+1", "-F", f"--pid={pid}", path],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    stream = tail.stdout.fileno()
    os.set_blocking(stream, False)

    def drain():
        try:
            while os.read(stream, 1 << 16):
                pass
        except BlockingIOError:
            return True
        tail.wait()
        return False  # tail ended: Orca is gone
    watch(stream, drain)
    watch_process(pid)


class Orca:
    def __init__(self):
        self.log_path = os.environ["ORCA_LOG"]
        self.pid = int(os.environ["ORCA_PID"])
        self.with_window_manager = os.environ.get("WINDOW_MANAGER", "none") != "none"
        self._log = b""
        _follow_log(self.log_path, self.pid)

    # The log.

    def _read(self):
        with open(self.log_path, "rb") as f:
            f.seek(len(self._log))
            self._log += f.read()
        return self._log

    def log(self, since=0, before=None):
        """The log from the mark `since` on, up to the mark `before` if given."""
        return self._read()[since:before].decode("utf-8", "replace")

    def mark(self):
        """Where the log ends now: what Orca says from here on comes after it."""
        return len(self._read())

    def check_running(self):
        try:
            os.kill(self.pid, 0)
        except OSError:
            raise Failure("Orca is gone")

    def speech(self, since=0, until=None, before=None):
        """Everything spoken after the mark `since` (and before the mark
        `before`), in order; `until` cuts the text read at that character."""
        text = self.log(since, before)
        if until is not None:
            text = text[:until]
        blocks = [(m.start(), m.group(1) == "vvvvv", m.group(2)) for m in _BLOCK.finditer(text)]
        spoken = []
        for m in _SPEECH.finditer(text):
            open_blocks = []
            for at, opens, name in blocks:
                if at > m.start():
                    break
                if opens:
                    open_blocks.append(name)
                elif open_blocks:
                    open_blocks.pop()
            spoken.append(Speech(m.group(2), open_blocks[-1] if open_blocks else ""))
        return spoken

    def wait_for(self, what, condition, limit=LIMIT, running=True):
        """Looks at condition() until it gives a true value, which it returns:
        again each time the log grows or something else happens. Orca must be
        running meanwhile, unless told it need not."""
        deadline = time.monotonic() + limit
        while True:
            pump()
            value = condition()
            if value:
                return value
            if running:
                self.check_running()
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            sleep_until_news(deadline)

    def wait_speech(self, what, since, predicate, limit=LIMIT):
        """Waits for something spoken after `since` that predicate(Speech)
        accepts, and returns it."""
        def heard():
            return next((s for s in self.speech(since) if predicate(s)), None)
        try:
            return self.wait_for(what, heard, limit)
        except Failure:
            raise Failure(f"Orca did not say {what}; it said after the mark: {self.speech(since)}")

    def wait_said(self, words, since, limit=LIMIT):
        return self.wait_speech(repr(words), since, lambda s: words in s.text, limit)

    # Input.

    def key(self, keys):
        """Presses a key (xdotool's name, e.g. "KP_Home" or "Insert+KP_Home")."""
        subprocess.run(["xdotool", "key", keys], check=True)

    def command(self, keys, limit=LIMIT):
        """Presses a key that Orca takes as a command and waits until Orca has
        handled it: what it spoke meanwhile, texts only."""
        since = self.mark()
        self.key(keys)
        end = re.compile(r"^\^\^\^\^\^ CONSUME ATSPI_KEY_PRESSED_EVENT: ", re.M)
        found = self.wait_for(f"Orca handling {keys}", lambda: end.search(self.log(since)), limit)
        return [s.text for s in self.speech(since, until=found.start())
                if s.block.startswith("CONSUME ATSPI_KEY_PRESSED_EVENT")]

    def pointer_to(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    def click_heard(self, x, y, done, behind=False):
        """A click whose press Orca has handled before what the click does
        comes about: the button is held until then. Behind, Orca hears of it
        only after that, as a busy Orca does: it is stopped over the click
        until done() gives a true value. Returns that value.

        The registry finds a press by looking at the pointer from time to
        time, and a quick click can come and go in between, or be told of
        late: the button is held until the registry has told of the press
        and, with Orca running, until Orca has handled every press it was
        told of, this one among them."""
        heard = []

        def listener(event):
            heard.append(event.type)
        queued = re.compile(r"^\S+ - EVENT MANAGER: Queueing mouse:button:1p ", re.M)
        handled = re.compile(r"^\^\^\^\^\^ PROCESS OBJECT EVENT mouse:button:1p \^\^\^\^\^$", re.M)
        before = len(queued.findall(self.log()))

        def caught_up():
            log = self.log()
            told = len(queued.findall(log))
            return told > before and len(handled.findall(log)) >= told
        pyatspi.Registry.registerEventListener(listener, "mouse:button")
        if behind:
            os.kill(self.pid, signal.SIGSTOP)
        try:
            subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"], check=True)
            try:
                self.wait_for("the registry telling of the press", lambda: "mouse:button:1p" in heard,
                              running=not behind)
                if not behind:
                    self.wait_for("Orca handling the press", caught_up)
            finally:
                subprocess.run(["xdotool", "mouseup", "1"], check=True)
            return self.wait_for("what the click does", done, running=not behind)
        finally:
            if behind:
                os.kill(self.pid, signal.SIGCONT)
            pyatspi.Registry.deregisterEventListener(listener, "mouse:button")

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    # Flat review.

    def review_on(self):
        """Flat review switched on, whatever it was."""
        said = self.command("KP_Subtract")
        if any("Leaving flat review" in s for s in said):
            said = self.command("KP_Subtract")
        if not any("Entering flat review" in s for s in said):
            raise Failure(f"flat review did not start: {said}")

    def review_off(self):
        said = self.command("KP_Subtract")
        if any("Entering flat review" in s for s in said):
            self.command("KP_Subtract")

    def review_window(self, limit_lines=80):
        """Flat review of the window with the focus, top to bottom, a line a
        key press: the lines Orca read."""
        self.review_on()
        lines = self.command("Insert+KP_Home")
        for _ in range(limit_lines):
            said = self.command("KP_Page_Up")
            if not said:  # at the last line, a next line moves nowhere and says nothing
                break
            lines += said
        else:
            raise Failure(f"flat review did not end after {limit_lines} lines: {lines}")
        self.review_off()
        return lines

    def review_to(self, item, limit_lines=150):
        """Flat review from the top of the window, a line a key press, to the
        line that holds `item`, then a word a key press along it up to the
        last word of `item`: it is then the one reviewed. Returns the words
        read on that line."""
        self.review_on()
        lines = [" ".join(self.command("Insert+KP_Home"))]
        for _ in range(limit_lines):
            if item in lines[-1]:
                break
            said = self.command("KP_Page_Up")
            if not said:
                raise Failure(f"flat review found no line with {item!r}; it read {lines}")
            lines.append(" ".join(said))
        else:
            raise Failure(f"flat review found no line with {item!r} in {limit_lines} lines")
        # The words of the line, from its first: the item is reached on its last word.
        read = self.command("KP_Begin")

        def reached():
            return any(" ".join(w.strip() for w in read[-n:]) == item for n in range(1, min(len(read), 8) + 1))
        for _ in range(60):
            if reached():
                return read
            said = self.command("KP_Right")
            if not said:
                break
            read += said
        raise Failure(f"flat review found no item {item!r} on the line {lines[-1]!r}; it read {read}")

    def click_reviewed(self, item):
        """Flat review to an item, then KP_Divide: Orca's click on it."""
        self.review_to(item)
        self.command("KP_Divide")

    def click_reviewed_until(self, item, what, condition, tries=2):
        """click_reviewed, then waits for what the click does. Orca asks the
        registry for its click while the registry may be waiting on Orca's
        answer to the same key; each side gives up after a timeout, and the
        click can go with it (the program then logs NoReply for the key), as
        it would for a user, who presses again. So does this, once."""
        for attempt in range(tries):
            self.click_reviewed(item)
            try:
                return self.wait_for(what, condition, LIMIT / tries)
            except Failure:
                if attempt == tries - 1:
                    raise


def focus_window(pid, size=None):
    """Gives the program's window the X server's input focus, as a window
    manager does for a new window: with none, no window would have it."""
    window = _shown_windows(pid, size)
    if not window:
        raise Failure("the program's window is not on the X server")
    subprocess.run(["xdotool", "windowfocus", window[0][0]], check=True)


def _shown_windows(pid, size=None):
    """The program's viewable top-level windows, largest first: (id, geometry)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                           capture_output=True, text=True).stdout.split()
    shown = []
    for window in found:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height|Map State):\s*(\S+)", info, re.M))
        if values.get("Map State") != "IsViewable":
            continue
        geometry = (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))
        if size is not None and geometry[2:] != tuple(size):
            continue
        shown.append((window, geometry))
    shown.sort(key=lambda w: -w[1][2] * w[1][3])
    return shown


def window_origin(pid, size=None, limit=LIMIT):
    """Where the X server has the program's shown top-level window (the
    largest, or the one of the given size): its absolute top-left corner and
    its size, from xwininfo."""
    deadline = time.monotonic() + limit
    while True:
        shown = _shown_windows(pid, size)
        if shown:
            return shown[0][1]
        if time.monotonic() > deadline:
            raise Failure("the program's window is not on the X server")
        sleep_until_news(deadline)  # a change of the top-level windows among the news
