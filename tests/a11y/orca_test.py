#!/usr/bin/python3
"""The real program used through Orca, the screen reader, as a blind user uses it.

Run under run-with-orca: orca_test.py PROGRAM CASE. Keys and clicks go to the
X server as a user's would (xdotool); what is checked is what Orca says, read
from its debug log. AT-SPI is read directly only to aim the mouse where a
sighted helper would point (a tab, a launcher) and to learn that a press took
effect (a page on show, a table filled), never for what Orca should say.
"""
import os
import re
import sys

import pyatspi

from orca_session import Orca, focus_window, window_origin
from screen_reader import Failure, Program, act, check, children, find, find_all, name, role, showing, states, text

PAGES = ["Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"]
# What a page alone holds, as flat review reads it: each must be read on its
# page, and none of them on any other.
PAGE_WORDS = {
    "Start": ["Choise progam:", "Open Glyphon", "Open Bitrune"],
    "Glyphon": ["Delete History"],
    "DotlinProccessing": ["Back Translate"],
    "Pixmora": ["Image file:"],
    "Utils": ["Background Color Integer:", "Font Color Integer:", "BACKGROUND", "Apply"],
    "Bitrune": ["Vygenerovat", "Ulo\u017eit do souboru"],
}


class Session:
    """The program, started afresh, and Orca listening."""

    def __init__(self, program, program_path):
        self.program = program
        self.program_path = program_path
        self.orca = Orca()
        self.window = find_main_window(program)
        self.strip = find(self.window, "page tab list")
        if not self.orca.with_window_manager:
            window_origin(program.process.pid)
            focus_window(program.process.pid)
        self.faults = []  # what went wrong and did not stop the case

    def noting(self, step, *args):
        """Does a step whose failure need not stop the case: the failure is
        noted, the case goes on, and it fails at its end with all it noted."""
        try:
            step(*args)
        except Failure as failure:
            self.faults.append(str(failure))

    def origin(self):
        x, y, _, _ = window_origin(self.program.process.pid)
        return x, y

    def centre(self, acc):
        """The screen point at the middle of a control: where the X server
        has the window, plus where the control is in the window."""
        x, y = self.origin()
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        frame = self.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return x + box.x - frame.x + box.width // 2, y + box.y - frame.y + box.height // 2

    def click(self, acc):
        self.orca.click(*self.centre(acc))

    def tab(self, page):
        return next(t for t in children(self.strip) if role(t) == "page tab" and name(t) == page)

    def selected_page(self):
        return [name(t) for t in children(self.strip) if states(t).contains(pyatspi.STATE_SELECTED)]

    def wait_page(self, page):
        self.orca.wait_for(f"the page {page} on show", lambda: self.selected_page() == [page])

    def check_page_review(self, page, how):
        """Flat review of the window reads the page on show and nothing of the others."""
        lines = self.orca.review_window()
        heard = "\n".join(lines)
        missing = [w for w in PAGE_WORDS[page] if w not in heard]
        stray = [w for other, words in PAGE_WORDS.items() if other != page for w in words if w in heard]
        check(not missing and not stray,
              f"flat review of {page} (reached by {how}) missed {missing}, read {stray} of hidden pages; "
              f"it read: {lines}")

    def open_by_tab(self, page):
        """A click on the page's tab: the page shows and Orca says so."""
        since = self.orca.mark()
        self.click(self.tab(page))
        self.wait_page(page)
        self.noting(lambda: self.orca.wait_speech(f"the page {page} named after a click on its tab", since,
                                                  lambda s: re.search(rf"\b{page}\b", s.text) is not None,
                                                  limit=15))

    def open_by_launcher(self, page):
        """From the start page, a click on the page's launcher."""
        if self.selected_page() != ["Start"]:
            self.open_by_tab("Start")
        since = self.orca.mark()
        self.click(find(self.window, "push button", f"Open {page}", only_showing=True))
        self.wait_page(page)
        self.noting(lambda: self.orca.wait_speech(f"the page {page} named after its launcher", since,
                                                  lambda s: re.search(rf"\b{page}\b", s.text) is not None
                                                  and f"Open {page}" not in s.text, limit=15))


def find_main_window(program):
    return Orca().wait_for("the main window", lambda: next(
        (w for w in program.windows() if showing(w) and find_all(w, "page tab list")), None))


# The cases.

def pages_in_any_order(session):
    """Every page, reached by its launcher in one order and by its tab in
    another, reviewed: flat review reads that page and none of the hidden ones."""
    session.noting(session.check_page_review, "Start", "starting the program")
    for page in ["Glyphon", "Bitrune", "Pixmora", "DotlinProccessing", "Utils"]:
        session.open_by_launcher(page)
        session.noting(session.check_page_review, page, "its launcher")
    for page in ["DotlinProccessing", "Start", "Bitrune", "Utils", "Glyphon", "Pixmora"]:
        session.open_by_tab(page)
        session.noting(session.check_page_review, page, "its tab")


def review_clicks(session):
    """KP_Divide on a reviewed item does what a click does: a launcher opens
    its page, "Vygenerovat" fills the table, "Uložit do souboru" writes the report."""
    orca = session.orca
    orca.click_reviewed("Open Bitrune")
    session.wait_page("Bitrune")
    table = find(session.window, "table", only_showing=True).queryTable()
    orca.click_reviewed_until("Vygenerovat", "the 8-bit words in the table",
                              lambda: (table.nRows, table.nColumns) == (256, 9))
    report = os.path.join(session.program.folder, "output.log")
    orca.click_reviewed_until("Ulo\u017eit do souboru", "the report written",
                              lambda: os.path.exists(report) and os.path.getsize(report) > 0)
    session.open_by_tab("Start")
    orca.click_reviewed("Open Glyphon")
    session.wait_page("Glyphon")


# The edit boxes Tab reaches, with their labels and values, page by page; the
# values are the program's as it starts.
EDIT_BOXES = {
    "Utils": [("Background Color Integer:", "-16777201"), ("Font Color Integer:", "255"),
              ("Manual color calibration", "$00000000")],
    "Bitrune": [("k\u00f3d", "4"), ("z", "8")],
    "Pixmora": [("Image file:", "")],
}


# Orca's handling of a control's taking the focus, to its end.
FOCUS_GAINED = re.compile(r"^\S+ - OBJECT EVENT: object:state-changed:focused \(1, .*?"
                          r"^\^\^\^\^\^ PROCESS OBJECT EVENT object:state-changed:focused \^\^\^\^\^$",
                          re.M | re.S)


def edit_boxes_read_whole(session):
    """Tab into each edit box: Orca says its label and its whole value."""
    orca = session.orca
    for page, boxes in EDIT_BOXES.items():
        session.open_by_launcher(page)
        stops = []  # what Orca said at each press of Tab
        for _ in range(8):
            since = orca.mark()
            orca.key("Tab")
            stops.append(since)
            # The next Tab waits until Orca has handled the focus coming to a
            # control, not just the focus leaving the last one: pressed
            # sooner, Orca drops the focus events it is behind on.
            try:
                orca.wait_for("the focus moved by Tab", lambda: FOCUS_GAINED.search(orca.log(since)), limit=5)
            except Failure:
                break  # the page's only Tab stop keeps the focus
        # What Orca said on the focus coming to a control, a Tab each.
        said = [" ".join(s.text for s in orca.speech(a, before=b)
                         if s.block.endswith("object:state-changed:focused"))
                for a, b in zip(stops, stops[1:] + [None])]
        for label, value in boxes:
            whole = rf"(?<![\w$-]){re.escape(value)}(?![\w])" if value else ""
            fits = [s for s in said if label in s and (not value or re.search(whole, s))]
            if not fits:
                session.faults.append(f"no Tab on {page} made Orca say {label!r} with {value!r}; "
                                      f"it said, a Tab each: {said}")


# The combo boxes Tab reaches: their page (and sheet), the name they are
# known by (the speed box's from its label), and the text each holds as the
# program starts.
COMBO_BOXES = [("Glyphon", None, "Char Search", "Char Search - enter char to search"),
               ("Utils", "Spinzo", "Rychlost", "Norm\u00e1ln\u00ed")]


def combo_boxes_said_before_their_text(session):
    """Tab into an editable combo box: Orca says the box by its name and role,
    then its text, once, before anything its text part's selection brings."""
    orca = session.orca
    for page, sheet, box_name, value in COMBO_BOXES:
        session.open_by_launcher(page)
        if sheet:
            session.click(find(session.window, "page tab", sheet, only_showing=True))
            orca.wait_for(f"the sheet {sheet} on show",
                          lambda: find_all(session.window, "combo box", only_showing=True))
        heard = []  # what Orca said at each press of Tab
        for _ in range(8):
            since = orca.mark()
            orca.key("Tab")
            try:
                orca.wait_for("the focus moved by Tab", lambda: FOCUS_GAINED.search(orca.log(since)), limit=5)
            except Failure:
                break  # the page's only Tab stop keeps the focus
            said = orca.speech(since)
            heard.append(said)
            if any("combo box" in s.text for s in said):
                break
        else:
            session.faults.append(f"no Tab on {page} reached a combo box; Orca said, a Tab each: {heard}")
            continue

        def after_box():
            said = orca.speech(since)
            at = next(i for i, s in enumerate(said) if "combo box" in s.text)
            return said, said[at], said[at + 1:]
        try:
            orca.wait_for(f"the text of the combo box on {page}",
                          lambda: any(value in s.text for s in after_box()[2]), limit=5)
        except Failure:
            pass  # noted below, with what was said
        said, box, rest = after_box()
        if not (box.block.endswith("focused") and box.text.startswith(f"{box_name} ") and value not in box.text):
            session.faults.append(f"Tab into the combo box on {page}: Orca said the box as {box!r}, "
                                  f"not by its name {box_name!r}; it said: {said}")
        first = next((s for s in said if value in s.text), None)
        if first is None or first not in rest or not first.block.endswith("focused"):
            session.faults.append(f"Tab into the combo box on {page}: Orca said {first!r} for its text, "
                                  f"not after the box; it said: {said}")
        told = [s for s in said if value in s.text and s.block.endswith("focused")]
        if len(told) != 1:
            session.faults.append(f"Tab into the combo box on {page}: Orca said its text {len(told)} times "
                                  f"with the focus; it said: {said}")
        # Flat review reads what the box shows, its text, not its name again.
        lines = orca.review_window()
        if not any(value in line for line in lines):
            session.faults.append(f"flat review of {page} did not read the combo box's text {value!r}; "
                                  f"it read: {lines}")


def mouse_review_names_controls(session):
    """A pointer resting on a control: Orca says that control."""
    orca = session.orca
    targets = [("push button", "Open Pixmora"), ("push button", "Close"), ("page tab", "Bitrune")]
    for role_name, control in targets:
        since = orca.mark()
        orca.pointer_to(*session.centre(find(session.window, role_name, control, only_showing=True)))
        orca.wait_speech(f"{control!r} under the pointer", since,
                         lambda s: s.block.endswith("mouse:abs") and control in s.text, limit=15)


def about_window_by_name(session):
    """The about window opened is announced by its own name, and "where am I"
    (Orca's title command) gives that name too."""
    orca = session.orca
    since = orca.mark()
    orca.click_reviewed("About Tessaro")
    spoken = orca.wait_speech("the about window announced", since,
                              lambda s: s.block.endswith(("window:activate", "object:state-changed:focused"))
                              and ("frame" in s.text or "dialog" in s.text), limit=20)
    check("Orvex Tessaro frame" not in spoken.text and "About" in spoken.text,
          f"the about window was announced as {spoken.text!r}")
    title = " ".join(orca.command("Insert+KP_Enter"))
    check("About" in title, f"the about window's title reads {title!r}")


RATING = "M\u00e1te toti\u017e"  # in every rating message
# Orca handling the main window's activation.
MAIN_ACTIVATED = re.compile(r"^vvvvv PROCESS OBJECT EVENT window:activate vvvvv\n.*\n.*name='Orvex Tessaro' role='frame'",
                            re.M)


def spinzo_game_to_rating(session):
    """A whole game through flat review: the sheet read, "Start game F5"
    pressed, eleven stops with "Stop F6", every box spoken (a triple's
    "Gratulace" among them), and the rating spoken at the end."""
    orca = session.orca
    session.open_by_launcher("Utils")
    since = orca.mark()
    session.click(find(session.window, "page tab", "Spinzo", only_showing=True))
    orca.wait_for("the Spinzo sheet on show",
                  lambda: find_all(session.window, "push button", "Start game F5", only_showing=True))
    # "Stop F6" and "Reset F8" are greyed out until a game starts.
    lines = "\n".join(orca.review_window())
    for words in ["X", "Body:", "Po\u010det pokus\u016f", "0/10", "Start game F5"]:
        check(words in lines, f"flat review of the Spinzo sheet did not read {words!r}: {lines!r}")

    reels = find_all(session.window, "label", "X", only_showing=True)
    check(len(reels) == 3, f"{len(reels)} reels")
    orca.click_reviewed("Start game F5")
    orca.wait_for("the reels turning", lambda: all(name(r).isdigit() for r in reels))
    lines = "\n".join(orca.review_window())
    for words in ["Stop F6", "Reset F8"]:
        check(words in lines, f"flat review of the game did not read {words!r}: {lines!r}")
    history = find(session.window, "list", "History")

    def boxes():
        return [w for w in session.program.windows() if role(w) in ("dialog", "alert") and showing(w)]
    for stop in range(11):
        since = orca.mark()
        # Orca's click comes after its command is done: the stop is waited for,
        # a line more in the history or a box (a triple's, the rating). A
        # stop is done before the program answers anything asked after it, so
        # a triple's box is open by the time the line is read.
        lines = history.childCount
        orca.click_reviewed_until("Stop F6", "the stop", lambda: boxes() or history.childCount > lines)
        dialogs = boxes()
        while dialogs:  # each box spoken, then answered with Enter on its OK
            box = dialogs[0]
            words = [name(l) for l in find_all(box, "label") if name(l)]
            message = max(words, key=len)
            orca.wait_said(message[:40], since, limit=20)
            since = orca.mark()
            orca.key("Return")
            orca.wait_for("the box gone", lambda: not showing(box))
            if RATING in message:
                return
            # Orca takes keys at once but the window's return in its turn:
            # a review started before then reviews the box that is gone.
            orca.wait_for("Orca back in the main window", lambda: MAIN_ACTIVATED.search(orca.log(since)))
            dialogs = boxes()
    raise Failure("no rating after eleven stops")


# Orca's handling of an event from a source of that name (a window's, or
# "[role | name]" for a control), to its end.
def handled(event, source, detail1=r"\d+"):
    return re.compile(rf"^\S+ - OBJECT EVENT: {re.escape(event)} \({detail1}, -?\d+, {re.escape(source)}\).*?"
                      rf"^\^\^\^\^\^ PROCESS OBJECT EVENT {re.escape(event)} \^\^\^\^\^$", re.M | re.S)


# Bitrune's boxes: the word length that brings one, a few words of its
# message, its title, the button it opens on and the key that answers it.
MESSAGE_BOXES = [
    ("31", "Zadali jste hodnotu mimo rozsah", "Error", "OK", "Return"),
    ("13", "Operace m\u016f\u017ee trvat v\u00edce ne\u017e 2 minuty", "Confirm", "Yes", "Escape"),
]


def message_boxes_spoken_once(session):
    """A message box opened by a click: Orca says its message once, and the
    button it opens on, both when Orca keeps up with the program (it has
    handled the click's press before the box comes) and when it is behind,
    handling the press only once the box is up."""
    orca = session.orca
    session.open_by_launcher("Bitrune")
    length = find(session.window, "text", "z", only_showing=True)
    generate = find(session.window, "push button", "Vygenerovat", only_showing=True)
    for value, words, title, button, answer in MESSAGE_BOXES:
        for behind in (False, True):
            how = "behind" if behind else "keeping up"
            # Orca has handled this click's press too before the box comes:
            # handled after, it would take the box in silently.
            orca.click_heard(*session.centre(length), lambda: True)
            orca.key("ctrl+a")
            orca.type(value)
            orca.wait_for(f"{value} in the word length box", lambda: text(length) == value)
            since = orca.mark()

            def shown():
                return next((w for w in session.program.windows() if showing(w) and name(w) == title), None)
            box = orca.click_heard(*session.centre(generate), shown, behind)
            # Either way Orca handles the box's activation and the focus
            # coming to its button.
            orca.wait_for(f"Orca handling the box {title!r}",
                          lambda: handled("window:activate", title).search(orca.log(since)))
            orca.wait_for(f"Orca handling the focus on {button!r}", lambda: handled(
                "object:state-changed:focused", f"[push button | {button}]", "1").search(orca.log(since)))
            said = " ".join(s.text for s in orca.speech(since))
            # The path Orca took: a box heard opening is said by its title.
            announced = f"alert {title}" in said
            check(announced != behind, f"the box {title!r}: Orca was not {how} ({'' if announced else 'not '}"
                                       f"announcing the box); it said: {orca.speech(since)}")
            times = said.count(words)
            if times != 1 or f"{button} push button" not in said:
                session.faults.append(f"the box {title!r}, Orca {how}: the message was said {times} times, "
                                      f"the button {button!r} {'' if button in said else 'not '}said; "
                                      f"Orca said: {orca.speech(since)}")
            since = orca.mark()
            orca.key(answer)
            orca.wait_for(f"the box {title!r} gone", lambda: not showing(box))
            orca.wait_for("Orca back in the main window", lambda: MAIN_ACTIVATED.search(orca.log(since)))


def pixmora_opens_a_picture(session):
    """"Open" pressed through flat review, the file typed into the dialog
    Orca reads, and the picture's name read back on the page."""
    from screen_reader_test import write_bitmap
    orca = session.orca
    picture = os.path.join(session.program.folder, "red.bmp")
    write_bitmap(picture)
    session.open_by_launcher("Pixmora")
    since = orca.mark()
    orca.click_reviewed("Open")
    dialog = orca.wait_for("the file dialog", lambda: next(
        (w for w in session.program.windows() if showing(w) and role(w) == "dialog"), None))
    title = name(dialog)
    # Orca has taken the dialog itself for the active window (the speech of
    # the button of the same name that opened it is no sign of that): keys
    # typed sooner go to no window Orca knows.
    active = re.compile(rf"OBJECT EVENT: window:activate \(0, 0, {re.escape(title)}\).*?"
                        rf"INFO: \[dialog \| {re.escape(title)}\] can be active window", re.S)
    orca.wait_for(f"Orca in the file dialog {title!r}", lambda: active.search(orca.log(since)), limit=20)
    orca.key("ctrl+a")
    orca.type(picture)
    since = orca.mark()
    orca.key("Return")
    box = find(session.window, "text", "Image file:", only_showing=True)
    orca.wait_for("the picture's name in the page's box", lambda: text(box) == picture)
    # Flat review reads the window Orca has: the main window again, once Orca
    # has heard it activated after the dialog.
    back = re.compile(r"OBJECT EVENT: window:activate \(0, 0, Orvex Tessaro\).*?"
                      r"INFO: \[frame \| Orvex Tessaro\] can be active window", re.S)
    orca.wait_for("Orca back in the main window", lambda: back.search(orca.log(since)), limit=20)
    lines = "\n".join(orca.review_window())
    check("red.bmp" in lines, f"flat review did not read the picture's name: {lines!r}")


def check_positions(session, acc, size, what):
    """A window's extents on screen are where the X server has it, and so are
    its controls': their place on screen less their place in the window."""
    x, y, width, height = window_origin(session.program.process.pid, size)
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check((box.x, box.y, box.width, box.height) == (x, y, width, height),
          f"{what} reads at {(box.x, box.y, box.width, box.height)}, the X server has it at {(x, y, width, height)}")
    close = find(acc, "push button", "Close", only_showing=True).queryComponent()
    on_screen = close.getExtents(pyatspi.DESKTOP_COORDS)
    in_window = close.getExtents(pyatspi.WINDOW_COORDS)
    check((on_screen.x - in_window.x, on_screen.y - in_window.y) == (x, y),
          f"{what}'s Close reads at {on_screen.x},{on_screen.y} on screen and {in_window.x},{in_window.y} in the "
          f"window, the window being at {x},{y}")


def positions_match_x_server(session, starts=4):
    """Every extent is where the X server has the window, as soon as Orca has
    the window, in start after start (under a window manager a wrong place
    came in about half the starts): the main window's and the about window's."""
    for start in range(starts):
        if start:
            session.program.close()
            since = session.orca.mark()
            session.program = Program(session.program_path)
            session.window = find_main_window(session.program)
            if not session.orca.with_window_manager:
                window_origin(session.program.process.pid)
                focus_window(session.program.process.pid)
            session.orca.wait_speech("the new window's name", since, lambda s: "Tessaro" in s.text)
        check_positions(session, session.window, (632, 497), f"the main window (start {start + 1})")
        act(find(session.window, "push button", "About Tessaro", only_showing=True))
        about = session.orca.wait_for("the about window", lambda: next(
            (w for w in session.program.windows() if w != session.window and showing(w)), None))
        check_positions(session, about, (522, 522), f"the about window (start {start + 1})")


def line_at(acc, offset):
    return acc.queryText().getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)


def shown_lines(acc):
    """The lines a multi-line box shows, as the box finds them at points of
    its top and bottom rows."""
    text = acc.queryText()
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    top = text.getOffsetAtPoint(box.x + 6, box.y + 6, pyatspi.DESKTOP_COORDS)
    bottom = text.getOffsetAtPoint(box.x + 6, box.y + box.height - 4, pyatspi.DESKTOP_COORDS)
    if not 0 <= top < bottom:
        return None
    shown, offset = [], top
    while offset <= bottom:
        line, start, end = line_at(acc, offset)
        if line.strip() and line.strip() not in shown:
            shown.append(line.strip())
        offset = max(end, offset + 1)
    return shown


# A line of the input box, and one of its translation, as flat review reads them.
LINE_OF = {"Text to translate": r"(?<!\S)[a-z]+\u00e4(?!\S)", "Translated Text": r"\|[-. |]*\|\u00e4\|"}
# Orca's count of the lines it fetched from a text to find those on screen.
LINES_FOUND = re.compile(r"FLAT REVIEW: (\d+) lines found for \[text \| ([^\]]*)\]")


def letters_of(n, width, letters="abcdefgiklmnoprstuwy"):
    """n written in `width` letters: no line of them is a part of another."""
    return "".join(letters[n // len(letters) ** i % len(letters)] for i in reversed(range(width)))


def dotlin_long_texts_reviewed(session, lines=400):
    """Dotlin's boxes holding many times more lines than they show, seen at
    their start and in their middle: flat review reads the lines each box
    shows and none it does not, and Orca fetches hardly more of a box's lines
    than it shows (to find the shown ones it searches the places of single
    characters, then fetches every line between the places it found and
    reads those inside the window: a box with no place for what it does not
    show had it fetch every line to the text's end, and read nothing at all
    of a box seen at its start). A translation of Morse
    alone Orca never reads in flat review, it holds no word; a letter the
    translation keeps as it is makes it a text Orca reads."""
    from screen_reader import set_text
    orca = session.orca
    session.open_by_launcher("DotlinProccessing")
    translate = find(session.window, "push button", "Translate", only_showing=True)
    source, target = [c for c in children(translate.parent) if role(c) == "text"]
    width = 3 if lines <= 20 ** 3 else 5
    typed = "\n".join(letters_of(n, width) + "\u00e4" for n in range(lines))
    set_text(source, typed)
    orca.wait_for("the lines in the input box", lambda: source.queryText().characterCount == len(typed))
    session.click(translate)
    output = target.queryText()
    # Its last line: the separator a translation ends with.
    orca.wait_for("the translation", lambda: output.characterCount > len(typed)
                  and output.getText(output.characterCount - 6, output.characterCount) == "-----\n")
    for where, part in [("start", 0), ("middle", 2)]:
        views = {}
        for box, what in [(source, "input"), (target, "output")]:
            # The view moved as the caret's move would move it.
            box.queryText().setCaretOffset(box.queryText().characterCount * part // 4)
            views[box.name] = orca.wait_for(f"the {where} of the {what} box in view", lambda: shown_lines(box))
        since = orca.mark()
        said = "\n".join(orca.review_window())

        def read(line):
            return re.search(rf"(?<!\S){re.escape(line)}(?!\S)", said) is not None
        fetched = {box: int(count) for count, box in LINES_FOUND.findall(orca.log(since))}
        for box, shown in views.items():
            missing = [line for line in shown if not read(line)]
            # Beyond those shown, at most a sliver of a row at the bottom.
            stray = [line for line in re.findall(LINE_OF[box], said) if line not in shown]
            if len(stray) > 1:
                session.faults.append(f"flat review of {box!r} seen at its {where}, showing {shown}, "
                                      f"read {stray} too")
            if missing:
                session.faults.append(f"flat review of {box!r} seen at its {where}, showing {shown}, "
                                      f"missed {missing}")
            # The shown lines, a row partly shown, and the one each side it
            # finds the shown ones between.
            if fetched.get(box, 0) > len(shown) + 3:
                session.faults.append(f"flat review of {box!r} seen at its {where} fetched {fetched.get(box)} lines "
                                      f"for the {len(shown)} it shows")
        if session.faults:
            session.faults.append(f"flat review of the page with the boxes seen at their {where} read: {said!r}")
            return

CASES = {
    "pages_in_any_order": pages_in_any_order,
    "review_clicks": review_clicks,
    "edit_boxes_read_whole": edit_boxes_read_whole,
    "combo_boxes_said_before_their_text": combo_boxes_said_before_their_text,
    "mouse_review_names_controls": mouse_review_names_controls,
    "about_window_by_name": about_window_by_name,
    "spinzo_game_to_rating": spinzo_game_to_rating,
    "message_boxes_spoken_once": message_boxes_spoken_once,
    "pixmora_opens_a_picture": pixmora_opens_a_picture,
    "positions_match_x_server": positions_match_x_server,
    "dotlin_long_texts_reviewed": dotlin_long_texts_reviewed,
}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM CASE; cases: {', '.join(CASES)}")
        return 2
    program_path, case = sys.argv[1], sys.argv[2]
    program = Program(program_path)
    session = None
    with program:
        try:
            session = Session(program, program_path)
            # Orca reads the window once it is active: it says its name.
            session.orca.wait_speech("the window's name", 0, lambda s: "Tessaro" in s.text)
            CASES[case](session)
            if session.faults:
                raise Failure(f"{len(session.faults)} faults:\n" + "\n".join(session.faults))
        except Failure as failure:
            print(f"FAIL: {failure}")
            return 1
        finally:
            if session is not None and session.program is not program:
                session.program.close()
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
