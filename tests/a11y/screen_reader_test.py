#!/usr/bin/python3
"""The real program read and worked through AT-SPI, as a screen reader does.

Run under run-with-screen-reader: screen_reader_test.py PROGRAM CASE. Each
case starts the program afresh, reads its tree over the accessibility bus and
works its controls only through their actions and their text interfaces
(the about window's logo excepted where it has no action, see below).

Given `named` after the case, a case also reads the program's own controls by
their names, roles and tables; without it, it needs only what Qt's stock
controls give. The cases that only make sense with names run only with it.
"""
import os
import struct
import subprocess
import sys
import time

from screen_reader import (Failure, Program, act, actions, check, children, describe, find, find_all, name,
                           press, request, role, set_text, showing, states, text, wait_for, walk)
import pyatspi
from gi.repository import Atspi, GLib

SEPARATOR = "-" * 37
# The launchers' hints, as the start page's tiles describe themselves.
LAUNCHERS = {
    "Glyphon": "Glyphon 2008",
    "DotlinProccessing": "Dotlin Processing 2008",
    "Pixmora": "Pixmora",
    "Utils": "Small Utilities",
    "Bitrune": "Bitrune 3",
}
DIALOG_ROLES = {"dialog", "alert"}


def main_window(program):
    """The main window: the one that holds the launchers."""
    return wait_for("the main window", lambda: next(
        (w for w in program.windows() if showing(w) and find_all(w, "push button", description=LAUNCHERS["Pixmora"])),
        None))


def open_page(program, page, named):
    """Opens a tool page through its launcher's action, as from the start page."""
    if named:
        launcher = find(program.app, "push button", f"Open {page}")
        check(launcher.description == LAUNCHERS[page], f"launcher {name(launcher)!r} described "
              f"{launcher.description!r}")
    else:
        launcher = find(program.app, "push button", description=LAUNCHERS[page])
    act(launcher)


def showing_dialog(program):
    return wait_for("a message box", lambda: next(
        (w for w in program.windows() if role(w) in DIALOG_ROLES and showing(w)), None))


def no_dialog(program):
    wait_for("the message box gone", lambda: not any(
        role(w) in DIALOG_ROLES and showing(w) for w in program.windows()))


def nothing_showing(root):
    return not any(showing(acc) for acc in find_all(root))


def close_program(program, named):
    """The main window's "Close", worked through its action, ends the program with code 0."""
    window = main_window(program)
    if named:
        close = find(window, "push button", "Close")
    else:
        # The bottom bar's button: the one push button directly in the window.
        close = next(c for c in children(window) if role(c) == "push button")
    act(close)
    code = program.exit_code()
    check(code == 0, f"the program ended with code {code}")


# Cases that need only Qt's stock controls.

def dotlin_translates_through_actions(program, named):
    open_page(program, "DotlinProccessing", named)
    translate = find(program.app, "push button", "Translate", only_showing=True)
    back = find(program.app, "check box", "Back Translate", only_showing=True)
    check(not states(back).contains(pyatspi.STATE_CHECKED), "Back Translate reads as checked")
    check(not states(back).contains(pyatspi.STATE_ENABLED), "Back Translate reads as enabled")

    # The two boxes: the input one editable, the output one not.
    page = translate.parent
    boxes = [c for c in children(page) if role(c) == "text"]
    check(len(boxes) == 2, f"expected two text boxes on the page, found {len(boxes)}")
    source, target = boxes
    check(states(source).contains(pyatspi.STATE_EDITABLE), "the input box reads as not editable")
    check(not states(target).contains(pyatspi.STATE_EDITABLE), "the output box reads as editable")
    if named:
        check(name(source) == "Text to translate", f"input box named {name(source)!r}")
        check(name(target) == "Translated Text", f"output box named {name(target)!r}")

    # Each press appends one run, closed by the separator, to what is there.
    runs = [
        ("SOS\nAhoj sv\u011bte", ["|. . .|- - -|. . .|", "|. -|. . . .|- - -|. - - -||. . .|. . . -|.|-|.|"]),
        ("E\n\nT", ["|.|", "|", "|-|"]),
    ]
    expected = []
    for typed, morse in runs:
        set_text(source, typed)
        wait_for("the typed text in the input box", lambda: text(source) == typed)
        act(translate)
        expected += morse + [SEPARATOR]
        wait_for(f"the Morse text of {typed!r} in the output box",
                 lambda: [line for line in text(target).split("\n") if line] == expected)
    close_program(program, named)


def message_boxes_read_as_dialogs(program, named):
    """Bitrune's questions and refusals read with their text and buttons, and
    a button's action answers them."""
    open_page(program, "Bitrune", named)
    if named:
        length = find(program.app, "text", "z", only_showing=True)
        generate = find(program.app, "push button", "Vygenerovat", only_showing=True)
    else:
        length = wait_for("the word length box", lambda: next(
            (t for t in find_all(program.app, "text", only_showing=True) if text(t) == "8"), None))
        # The page's first push button.
        generate = next(c for c in children(length.parent) if role(c) == "push button")

    cases = [
        # word length, box title, start of its text, its buttons, the one pressed
        ("13", "Confirm", "Operace m\u016f\u017ee trvat v\u00edce ne\u017e 2 minuty", ["Yes", "No"], "No"),
        ("31", "Error", "Zadali jste hodnotu mimo rozsah", ["OK"], "OK"),
    ]

    def related(acc):
        return [(r.getRelationType().value_nick, name(r.getTarget(i)))
                for r in acc.getRelationSet() for i in range(r.getNTargets())]
    for value, title, words, buttons, answer in cases:
        set_text(length, value)
        wait_for(f"{value} in the word length box", lambda: text(length) == value)
        act(generate)
        box = showing_dialog(program)
        check(name(box) == title, f"box titled {name(box)!r}, expected {title!r}\n" + "\n".join(describe(box)))
        labels = [name(l) for l in find_all(box, "label", only_showing=True)]
        check(any(l.startswith(words) for l in labels), f"no label reads {words!r}: {labels}")
        found = [name(b) for b in find_all(box, "push button", only_showing=True)]
        check(found == buttons, f"buttons {found}, expected {buttons}")
        # The message labels the button the box opens on (its first), and
        # nothing else in the box is related to anything.
        message = next(l for l in labels if l.startswith(words))
        relations = sorted((name(acc), *r) for acc in walk(box) for r in related(acc))
        expected = sorted([(message, "label-for", buttons[0]), (buttons[0], "labelled-by", message)])
        check(relations == expected, f"relations in the box {relations}, expected {expected}")
        press(box, "push button", answer)
        no_dialog(program)
    close_program(program, named)


def about_window_shows_only_when_open(program, named):
    """The logo opens the about window; its "Close" hides it, and then none of
    it reads as showing."""
    window = main_window(program)
    if named:
        act(find(window, name_is="About Tessaro"))
    else:
        # Without an action on the logo, a click on it, as a sighted user does.
        x, y = window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + 595), str(y + 86), "click", "1"], check=True)

    def about():
        return next((w for w in program.windows() if showing(w) and w != window
                     and role(w) not in DIALOG_ROLES), None)
    frame = wait_for("the about window", about)
    if named:
        check(name(frame) == "About Tessaro", f"the about window is named {name(frame)!r}")
        # A value may read twice ("Tessaro" is also in the window's corner).
        for caption, value in [("Manufacturer", "ORVEX"), ("Product name", "Tessaro"), ("Licence", "MIT License")]:
            find(frame, "label", caption, only_showing=True)
            wait_for(f"a label {value!r}", lambda: find_all(frame, "label", value, only_showing=True))
        close = find(frame, "push button", "Close")
    else:
        close = next(b for b in find_all(frame, "push button"))
    act(close)
    wait_for("the about window hidden", lambda: not showing(frame))
    check(nothing_showing(frame), "parts of the hidden about window read as showing:\n" + "\n".join(describe(frame)))
    close_program(program, named)


def closed_lists_do_not_show(program, named):
    """No item of a closed pop-up list reads as showing: neither the Glyphon
    lookup box's, on the page on show, nor the Spinzo speed box's, on the
    hidden Utils page."""
    open_page(program, "Glyphon", named)
    boxes = wait_for("the pages' combo boxes", lambda: (lambda found: found if len(found) == 2 else None)(
        find_all(program.app, "combo box")))
    for box in boxes:
        items = [i for i in find_all(box, "list item")]
        check(items, f"combo box {name(box)!r} lists no items")
        shown = [name(i) for i in items if showing(i)]
        check(not shown, f"items of the closed list of {name(box)!r} read as showing: {shown}")
    close_program(program, named)


# Cases that read the program's own controls by name.

def start_page_reads_by_name(program, named):
    window = main_window(program)
    for page, hint in LAUNCHERS.items():
        launcher = find(window, "push button", f"Open {page}", only_showing=True)
        check(launcher.description == hint, f"{name(launcher)!r} described {launcher.description!r}")
        check(actions(launcher), f"{name(launcher)!r} has no action")
    find(window, name_is="About Tessaro", only_showing=True)
    find(window, "push button", "Close", only_showing=True)
    find(window, "label", "Choise progam:", only_showing=True)

    strip = find(window, "page tab list")
    tabs = [c for c in children(strip) if role(c) == "page tab"]
    check([name(t) for t in tabs] == ["Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"],
          f"page tabs {[name(t) for t in tabs]}")
    selected = [name(t) for t in tabs if states(t).contains(pyatspi.STATE_SELECTED)]
    check(selected == ["Start"], f"selected tabs {selected}")

    # A tab's action selects it and shows its page; the start page goes.
    act(tabs[2])
    wait_for("DotlinProccessing selected", lambda: [name(t) for t in children(strip)
                                                     if states(t).contains(pyatspi.STATE_SELECTED)]
             == ["DotlinProccessing"])
    find(window, "push button", "Translate", only_showing=True)
    wait_for("the launchers hidden", lambda: not find_all(window, "push button", "Open Pixmora", only_showing=True))
    close_program(program, named)


def cell_text(grid, row, column):
    cell = grid.getAccessibleAt(row, column)
    check(cell is not None, f"no cell at {row},{column}")
    if name(cell):
        return name(cell)
    try:
        return text(cell)
    except NotImplementedError:
        return ""


def glyphon_table_reads(program, named):
    open_page(program, "Glyphon", named)
    table = find(program.app, "table", only_showing=True)
    grid = table.queryTable()
    # 256 codes under a header row, which a table may count among its rows or not.
    check(grid.nColumns == 2 and grid.nRows in (256, 257), f"code table is {grid.nRows} x {grid.nColumns}")
    first = grid.nRows - 256
    # A control character reads as its abbreviation.
    for code, column, expected in [(1, 0, "1"), (65, 0, "65"), (65, 1, "A"), (256, 0, "256"),
                                   (1, 1, "SOH"), (27, 1, "ESC"), (256, 1, "NUL")]:
        got = cell_text(grid, first + code - 1, column)
        check(got == expected, f"code {code}, column {column} reads {got!r}, expected {expected!r}")
    find(program.app, "push button", "Delete History", only_showing=True)
    close_program(program, named)


def write_bitmap(path, width=4, height=2):
    """A small 24-bit bitmap, red."""
    row = b"\x00\x00\xff" * width + b"\x00" * ((4 - width * 3 % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def pixmora_opens_a_picture(program, named):
    """"Open" and the file dialog, worked through actions and text, show a
    picture; the page's box reads its full name."""
    picture = os.path.join(program.folder, "red.bmp")
    write_bitmap(picture)
    open_page(program, "Pixmora", named)
    if named:
        find(program.app, "label", "Image file:", only_showing=True)
        file_name = find(program.app, "text", "Image file:", only_showing=True)
        open_button = find(program.app, "push button", "Open", only_showing=True)
    else:
        file_name = find(program.app, "text", only_showing=True)
        open_button = next(c for c in children(file_name.parent) if role(c) == "push button")
    act(open_button)
    dialog = wait_for("the file dialog", lambda: next(
        (w for w in program.windows() if showing(w) and role(w) == "dialog"), None))
    set_text(find(dialog, "text", "File name:", only_showing=True), picture)
    press(dialog, "push button", "Open")
    wait_for("the picture's name in the page's box", lambda: text(file_name) == picture)
    if named:
        wait_for("the picture area named by the file", lambda: [
            i for i in find_all(program.app, "image", only_showing=True) if name(i) in ("red.bmp", "red")])
    close_program(program, named)


def utils_reads_and_works(program, named):
    open_page(program, "Utils", named)
    for caption in ["Background Color Integer:", "Font Color Integer:"]:
        find(program.app, "label", caption, only_showing=True)
        find(program.app, "text", caption, only_showing=True)
    background = find(program.app, "radio button", "BACKGROUND", only_showing=True)
    font = find(program.app, "radio button", "FONT", only_showing=True)
    check(states(background).contains(pyatspi.STATE_CHECKED), "BACKGROUND not checked at first")
    act(font)
    wait_for("FONT checked", lambda: states(font).contains(pyatspi.STATE_CHECKED)
             and not states(background).contains(pyatspi.STATE_CHECKED))

    # The game's sheet is hidden: nothing of it shows, its speed list least of all.
    speeds = find(program.app, "combo box", "Rychlost")
    check(nothing_showing(speeds), "the hidden speed box's items read as showing:\n" + "\n".join(describe(speeds)))
    act(find(program.app, "page tab", "Spinzo", only_showing=True))
    find(program.app, "label", "Body:", only_showing=True)
    find(program.app, "label", "Po\u010det pokus\u016f", only_showing=True)
    reels = wait_for("three reels", lambda: (lambda found: found if len(found) == 3 else None)(
        find_all(program.app, "label", "X", only_showing=True)))
    check(nothing_showing(find(speeds, "list")), "the closed speed list reads as showing")

    # A started game turns the reels: their names change from "X" to digits.
    act(find(program.app, "push button", "Start game F5", only_showing=True))
    wait_for("the reels turning", lambda: all(name(r).isdigit() for r in reels))
    # The count reads one less than the stops made (the eleventh ends the
    # game), so it first moves on the second stop. A stop is done before the
    # program answers anything asked after it: equal digits are congratulated
    # in a box, which is open by the time it is looked for.
    stop = find(program.app, "push button", "Stop F6", only_showing=True)
    for count in ["0/10", "1/10"]:
        act(stop)
        for box in [w for w in program.windows() if role(w) in DIALOG_ROLES and showing(w)]:
            press(box, "push button", "OK")
        no_dialog(program)
        wait_for(f"the attempts reading {count}",
                 lambda: find_all(program.app, "label", count, only_showing=True))
    close_program(program, named)


def bitrune_table_reads(program, named):
    open_page(program, "Bitrune", named)
    code = find(program.app, "text", "k\u00f3d", only_showing=True)
    length = find(program.app, "text", "z", only_showing=True)
    check((text(code), text(length)) == ("4", "8"), f"boxes read {text(code)!r}, {text(length)!r}")
    find(program.app, "label", "k\u00f3d", only_showing=True)
    generate = find(program.app, "push button", "Vygenerovat", only_showing=True)

    act(generate)
    table = find(program.app, "table", only_showing=True)
    grid = table.queryTable()
    wait_for("the 8-bit words", lambda: (grid.nRows, grid.nColumns) == (256, 9))
    # Row r holds r's binary digits, most significant first.
    for row in [0, 5, 255]:
        digits = [cell_text(grid, row, c) for c in range(8)]
        check("".join(digits) == format(row, "08b"), f"row {row} reads {digits}")

    # 2^30 rows: the counts still fit AT-SPI's int and answer at once.
    set_text(length, "30")
    act(generate)
    box = showing_dialog(program)
    press(box, "push button", "Yes")
    wait_for("the 30-bit words", lambda: (grid.nRows, grid.nColumns) == (1 << 30, 31), limit=120)
    last = [cell_text(grid, (1 << 30) - 1, c) for c in (0, 29)]
    check(last == ["1", "1"], f"the last row reads {last}")

    # All its children in one request, as an inspector expanding the table
    # asks: the cells in view, not all 2^30 x 31 of them.
    cells = request(table, "Accessible", "GetChildren")[0]
    check(0 < len(cells) <= 2048 and len(cells) == table.childCount,
          f"{len(cells)} children given, {table.childCount} counted")
    first = table.getChildAtIndex(0)
    check(showing(first) and cell_text(grid, 0, 0) == "0" and name(first) == "0",
          f"the first child reads {name(first)!r}")
    # Rows and columns outside the table are answered, and the program goes on.
    for method, signature, args in [("GetRowColumnExtentsAtIndex", "(i)", (-1,)),
                                    ("GetColumnExtentAt", "(ii)", (-1, 0)),
                                    ("GetRowExtentAt", "(ii)", (1 << 30, 0)),
                                    ("IsSelected", "(ii)", (0, 31))]:
        request(table, "Table", method, signature, args)
        check(program.process.poll() is None, f"{method}{args} ended the program")
    close_program(program, named)


def pages_read_hidden_read_once_shown(program, named):
    """A screen reader keeps the states it has read, and changes them only as
    events tell it: a page read while hidden must say it is showing and
    visible once it is shown, and the page left must say it is neither."""
    open_page(program, "Glyphon", named)  # builds every page
    window = main_window(program)
    strip = next(c for c in children(window) if role(c) == "page tab list")
    act([c for c in children(strip) if role(c) == "page tab"][0])
    find(window, "push button", "Open Pixmora", only_showing=True)

    # From here on the states read are kept, as a screen reader keeps them,
    # and the events that change them are listened to.
    program.app.setCacheMask(Atspi.Cache.DEFAULT)
    listener = Atspi.EventListener.new(lambda event: None)
    listener.register("object:state-changed")
    pages = [c for c in children(window) if role(c) == "filler"]
    check(len(pages) == 6, f"{len(pages)} pages in the window")
    for page in pages:
        for acc in [page] + children(page):
            states(acc)  # read, and so kept

    def on_show(page):
        seen = states(page)
        return seen.contains(pyatspi.STATE_SHOWING) and seen.contains(pyatspi.STATE_VISIBLE)

    for target, control in [("Pixmora", "Open"), ("Bitrune", "Vygenerovat"), ("Glyphon", "Delete History")]:
        tabs = {name(c): c for c in children(strip) if role(c) == "page tab"}
        act(tabs[target])
        button = next(b for b in find_all(window, "push button", control))
        page = button.parent
        wait_for(f"the {target} page showing and visible", lambda: on_show(page) and on_show(button))
        shown = [i for i, p in enumerate(pages) if on_show(p)]
        check(len(shown) == 1, f"after {target}, pages {shown} read as showing and visible")
    program.app.setCacheMask(Atspi.Cache.NONE)
    close_program(program, named)


def centre(acc):
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x + w // 2, y + h // 2


def first_showing_at(acc, x, y):
    """The object under a point as Orca's mouse review finds it: the first
    child on show, in the children's order, that holds the point."""
    seen = states(acc)
    if not (seen.contains(pyatspi.STATE_SHOWING) and seen.contains(pyatspi.STATE_VISIBLE)):
        return None
    if role(acc) != "table":
        for child in children(acc):
            found = first_showing_at(child, x, y)
            if found is not None:
                return found
    if (role(acc) == "table" or not acc.childCount) and acc.queryComponent().contains(x, y, pyatspi.DESKTOP_COORDS):
        return acc
    return None


def point_finds_the_control_drawn_there(program, named):
    """The object at the centre of a control is that control, found by the
    toolkit's hit test and by walking the children, on every page."""
    window = main_window(program)
    cases = [("push button", "Close"), ("label", "Welcome to Tessaro"), ("push button", "About Tessaro"),
             ("push button", "Open Glyphon"), ("page tab", "Utils")]
    for page, targets in [(None, cases),
                          ("Utils", [("push button", "Apply"), ("text", "Background Color Integer:")]),
                          ("Bitrune", [("push button", "Vygenerovat"), ("text", "z"), ("push button", "Close")])]:
        if page:
            act(find(window, "page tab", page))
        for role_name, target in targets:
            acc = find(window, role_name, target, only_showing=True)
            x, y = centre(acc)
            hit = window.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
            walked = first_showing_at(window, x, y)
            for how, got in [("hit test", hit), ("walk", walked)]:
                got_as = (role(got), name(got)) if got is not None else None
                check(got_as == (role_name, target), f"{how} at the centre of {target!r} finds {got_as}")
    close_program(program, named)


def attribute_runs_end(text_iface):
    """Where a screen reader that gathers the runs of text attributes ends the
    text: from each run's end to the next, to the last one's end."""
    offset, end = 0, 0
    while offset < text_iface.characterCount:
        _, _, run_end = text_iface.getAttributeRun(offset, False)
        end = max(run_end, offset)
        offset = max(run_end, offset + 1)
    return end


def edit_boxes_read_whole(program, named):
    """Every edit box of the pages reads its whole value, the empty one too:
    by its runs of attributes, by its line and by its words."""
    boxes = {"Utils": [("Background Color Integer:", None), ("Font Color Integer:", None)],
             "Bitrune": [("k\u00f3d", "4"), ("z", "8")],
             "Pixmora": [("Image file:", "")]}
    for page, expected in boxes.items():
        open_page(program, page, named)
        for box_name, value in expected:
            box = find(program.app, "text", box_name, only_showing=True)
            t = box.queryText()
            whole = t.getText(0, -1)
            if value is not None:
                check(whole == value, f"{box_name!r} holds {whole!r}, expected {value!r}")
            check(attribute_runs_end(t) == len(whole), f"{box_name!r} ({whole!r}) is read to offset "
                  f"{attribute_runs_end(t)} of {len(whole)}")
            for offset in range(len(whole) + 1):
                line = t.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
                check(line[0] == whole, f"{box_name!r} line at {offset} reads {line}")
            words = t.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START)  # answered at all
            check(whole.startswith(words[0]), f"{box_name!r} first word reads {words}")
        act(find(main_window(program), "page tab", "Start"))
    close_program(program, named)


# The most characters a text box answers one request for text with.
TEXT_WINDOW = 64 * 1024


def czech_lines(total, seed=5):
    """Lines of Czech words, up to 120 characters each, `total` characters in all."""
    words = ["P\u0159\u00edli\u0161", "\u017elu\u0165ou\u010dk\u00fd", "k\u016f\u0148", "\u00fap\u011bl",
             "Ahoj", "sv\u011bte", "republika", "Brno", "(pozn.)", "1234", "a/b", "13:45", "konec.", "-", ","]
    state = seed
    lines, size = [], 0
    while size < total:
        state = (state * 1103515245 + 12345) % (1 << 31)
        length = state % 121
        line = ""
        while len(line) < length:
            state = (state * 1103515245 + 12345) % (1 << 31)
            line += (" " if line else "") + words[state % len(words)]
        lines.append(line)
        size += len(line) + 1
    return "\n".join(lines)


def memory_kb(pid):
    """The process's resident size now and at its peak since the peak was last reset."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0])
    return fields["VmRSS"], fields["VmHWM"]


def measured(program, what, call):
    """Runs one request through the bus; returns its answer, and prints how long
    the program took to give it and how much it grew for it (the figures are
    for reading; a request that freezes the program fails by the bus's own
    timeout)."""
    with open(f"/proc/{program.process.pid}/clear_refs", "w") as refs:
        refs.write("5")  # the peak starts again from here
    before, _ = memory_kb(program.process.pid)
    start = time.monotonic()
    try:
        answer = call()
    except GLib.Error as error:
        answer = error
    took = time.monotonic() - start
    _, peak = memory_kb(program.process.pid)
    grew = (peak - before) / 1024
    print(f"  {what}: {took * 1000:.1f} ms, grew {grew:.1f} MB")
    return answer


def measured_until_shown(program, what, call, shown, limit=300):
    """Runs one request as measured does, then asks whether its effect shows
    until it does: a request the program answers at once may leave work to be
    done after its answer. Prints how long it took to show, the longest any of
    those questions waited for its answer (the longest the program was busy
    meanwhile) and how much the program grew from the request on."""
    with open(f"/proc/{program.process.pid}/clear_refs", "w") as refs:
        refs.write("5")
    before, _ = memory_kb(program.process.pid)
    start = time.monotonic()
    answer = call()
    took = time.monotonic() - start
    _, peak = memory_kb(program.process.pid)
    print(f"  {what}: {took * 1000:.1f} ms, grew {(peak - before) / 1024:.1f} MB")
    longest = 0
    while True:
        asked = time.monotonic()
        done = shown()
        longest = max(longest, time.monotonic() - asked)
        if done:
            break
        check(time.monotonic() - start < limit, f"{what}: not shown after {limit} s")
        time.sleep(0.01)
    total = time.monotonic() - start
    _, peak = memory_kb(program.process.pid)
    print(f"  {what} until shown: {total * 1000:.1f} ms, longest answer meanwhile {longest * 1000:.1f} ms, "
          f"grew {(peak - before) / 1024:.1f} MB")
    return answer


def united(rectangles):
    """The places of characters united as Qt's bridge unites them: a place of
    no size is no place; (0, 0, 0, 0) when none has one."""
    places = [(x, y, x + w, y + h) for x, y, w, h in rectangles if w or h]
    if not places:
        return (0, 0, 0, 0)
    left, top = min(p[0] for p in places), min(p[1] for p in places)
    right, bottom = max(p[2] for p in places), max(p[3] for p in places)
    return (left, top, right - left, bottom - top)


def inside(inner, outer):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def range_extents_in_bounds(box, label, program):
    """The place of a range of a large box's characters, within the bound: the
    whole text and a range in the middle, on the screen and in the window. The
    whole text's place holds every character's: across no more than the box's
    width, and holding the place of each character the box shows (a
    multi-line box places those it does not show above and below its window,
    in order: the whole text's place reaches that far)."""
    text_of = box.queryText()
    middle = text_of.characterCount // 2
    first = None
    for coords, kind in [(pyatspi.DESKTOP_COORDS, "screen"), (pyatspi.WINDOW_COORDS, "window")]:
        whole = measured(program, f"GetRangeExtents(0, -1) in {kind} coordinates",
                         lambda: text_of.getRangeExtents(0, -1, coords))
        measured(program, f"GetRangeExtents(middle, middle + 1000) in {kind} coordinates",
                 lambda: text_of.getRangeExtents(middle, middle + 1000, coords))
        extents = box.queryComponent().getExtents(coords)
        check(whole[2] > 0 and whole[3] > 0, f"the {label} box's shown characters have no place: {whole}")
        check(extents.x <= whole[0] and whole[0] + whole[2] <= extents.x + extents.width,
              f"the {label} box's text lies at {whole}, wider than the box at {extents}")
        if first is None:
            first = text_of.getOffsetAtPoint(extents.x + 4, extents.y + 4, coords)
            check(first >= 0, f"no character of the {label} box lies at the top left of the box {extents}")
        shown = united(text_of.getCharacterExtents(i, coords) for i in range(first, first + 400))
        check(inside(shown, whole), f"characters {first}..{first + 400} of the {label} box lie at {shown}, "
              f"outside its text's place {whole}")


def read_large_box(program, box, label):
    """Every text request a screen reader makes, on a box holding megabytes:
    each answered from the block it concerns, the whole text up to a window."""
    text_of = box.queryText()
    count = text_of.characterCount
    print(f"{label} box: {count} characters")
    whole = measured(program, "GetText(0, -1)", lambda: text_of.getText(0, -1))
    check(len(whole) == TEXT_WINDOW, f"the {label} box answered {len(whole)} characters for its whole text")
    check(whole == text_of.getText(0, 100) + text_of.getText(100, TEXT_WINDOW),
          f"the {label} box's first window reads otherwise in pieces")
    middle = count // 2
    for offset in (0, middle, count - 1):
        for boundary, kind in [(pyatspi.TEXT_BOUNDARY_CHAR, "char"), (pyatspi.TEXT_BOUNDARY_WORD_START, "word"),
                               (pyatspi.TEXT_BOUNDARY_SENTENCE_START, "sentence"),
                               (pyatspi.TEXT_BOUNDARY_LINE_START, "line")]:
            got = measured(program, f"GetTextAtOffset({offset}, {kind})",
                           lambda: text_of.getTextAtOffset(offset, boundary))
            piece, start, end = got[0], got[1], got[2]
            check(start <= offset <= end and len(piece) == end - start,
                  f"{kind} at {offset} of the {label} box reads {piece!r} as {start}..{end}")
            check(piece == text_of.getText(start, end), f"{kind} at {offset} of the {label} box is not its text")
    line = text_of.getTextAtOffset(middle, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(0 < len(line[0]) < 200 and "\n" not in line[0].rstrip("\n"),
          f"the line in the middle of the {label} box reads {line[0][:80]!r}")
    measured(program, "GetCharacterExtents(0)", lambda: text_of.getCharacterExtents(0, pyatspi.DESKTOP_COORDS))
    measured(program, "GetCharacterExtents(middle)",
             lambda: text_of.getCharacterExtents(middle, pyatspi.DESKTOP_COORDS))
    # The character under a point of the box is placed where that point is.
    x, y = box.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    x, y = x + 10, y + 8
    at = measured(program, "GetOffsetAtPoint", lambda: text_of.getOffsetAtPoint(x, y, pyatspi.DESKTOP_COORDS))
    check(0 <= at < count, f"the point {x},{y} of the {label} box finds offset {at}")
    left, top, width, height = text_of.getCharacterExtents(at, pyatspi.DESKTOP_COORDS)
    check(left <= x < left + width + 1 and top <= y < top + height,
          f"offset {at} of the {label} box, found at {x},{y}, is placed at {left},{top} {width}x{height}")
    range_extents_in_bounds(box, label, program)
    measured(program, "GetBoundedRanges(the box)",
             lambda: text_of.getBoundedRanges(x - 10, y - 8, 400, 100, pyatspi.DESKTOP_COORDS,
                                              pyatspi.TEXT_CLIP_BOTH, pyatspi.TEXT_CLIP_BOTH))
    measured(program, "GetSelection(0)", lambda: text_of.getSelection(0))
    measured(program, "GetAttributeRun(middle)", lambda: text_of.getAttributeRun(middle, True))
    measured(program, "GetStringAtOffset(middle, line)",
             lambda: Atspi.Text.get_string_at_offset(getattr(text_of, "obj", text_of), middle,
                                                     Atspi.TextGranularity.LINE))
    measured(program, "Name", lambda: name(box))
    measured(program, "GetCaretOffset", lambda: text_of.caretOffset)
    measured(program, "GetCharacterCount", lambda: text_of.characterCount)


def dotlin_large_text_reads_in_bounds(program, named):
    """After "Translate" on 10 MB, both boxes answer every text request a
    screen reader makes from the block it concerns: the whole text up to a
    window from its start, the units around an offset whole; and so does the
    input box given the 10 MB as one paragraph. Each request's time and the
    program's growth for it are printed."""
    open_page(program, "DotlinProccessing", named)
    translate = find(program.app, "push button", "Translate", only_showing=True)
    page = translate.parent
    source, target = [c for c in children(page) if role(c) == "text"]
    typed = czech_lines(10 << 20)
    source_text = source.queryText()
    measured_until_shown(program, "SetTextContents(10 MB)", lambda: set_text(source, typed),
                         lambda: source_text.characterCount == len(typed))
    act(translate)
    target_text = target.queryText()

    def translated():
        count = target_text.characterCount
        return count > len(typed) and target_text.getText(count - 38, count) == SEPARATOR + "\n"
    wait_for("the translation of 10 MB", translated, limit=300)

    for box, label in [(target, "output"), (source, "input")]:
        read_large_box(program, box, label)
    # The same 10 MB pasted as one paragraph, with no line break.
    pasted = typed.replace("\n", " ")
    # The lines of the text before end as the paragraph does: its start tells them apart.
    measured_until_shown(program, "SetTextContents(10 MB in one paragraph)", lambda: set_text(source, pasted),
                         lambda: source_text.getText(0, 4096) == pasted[:4096]
                         and source_text.getText(len(pasted) - 20, len(pasted)) == pasted[-20:])
    read_large_box(program, source, "pasted paragraph")
    close_program(program, named)


def long_edit_box_reads_in_bounds(program, named):
    """An edit box holding as much as it takes (32767 characters), scrolled to
    its end: the place of its whole text is found within the bound, inside
    the box, as are the places of single characters and the one at a point."""
    open_page(program, "Pixmora", named)
    box = find(program.app, "text", "Image file:", only_showing=True)
    typed = ("Ahoj světe " * 3000)[:32767]
    measured(program, "SetTextContents(32767 characters)", lambda: set_text(box, typed))
    text_of = box.queryText()
    wait_for("the long text in the box", lambda: text_of.characterCount == len(typed))
    range_extents_in_bounds(box, "edit", program)
    for offset in (0, len(typed) // 2, len(typed) - 1):
        measured(program, f"GetCharacterExtents({offset})",
                 lambda: text_of.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))
    x, y = box.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    measured(program, "GetOffsetAtPoint", lambda: text_of.getOffsetAtPoint(x + 20, y + 8, pyatspi.DESKTOP_COORDS))
    close_program(program, named)


CASES = {
    "dotlin_translates_through_actions": dotlin_translates_through_actions,
    "message_boxes_read_as_dialogs": message_boxes_read_as_dialogs,
    "about_window_shows_only_when_open": about_window_shows_only_when_open,
    "closed_lists_do_not_show": closed_lists_do_not_show,
    "start_page_reads_by_name": start_page_reads_by_name,
    "glyphon_table_reads": glyphon_table_reads,
    "pixmora_opens_a_picture": pixmora_opens_a_picture,
    "utils_reads_and_works": utils_reads_and_works,
    "bitrune_table_reads": bitrune_table_reads,
    "pages_read_hidden_read_once_shown": pages_read_hidden_read_once_shown,
    "point_finds_the_control_drawn_there": point_finds_the_control_drawn_there,
    "edit_boxes_read_whole": edit_boxes_read_whole,
    "dotlin_large_text_reads_in_bounds": dotlin_large_text_reads_in_bounds,
    "long_edit_box_reads_in_bounds": long_edit_box_reads_in_bounds,
}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM CASE [named|stock]; cases: {', '.join(CASES)}")
        return 2
    program_path, case = sys.argv[1], sys.argv[2]
    named = len(sys.argv) > 3 and sys.argv[3] == "named"
    with Program(program_path) as program:
        try:
            CASES[case](program, named)
        except Failure as failure:
            print(f"FAIL: {failure}")
            try:
                print("\n".join(line for w in program.windows() for line in describe(w)))
            except Exception:  # the program may be gone
                pass
            return 1
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
