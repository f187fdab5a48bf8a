#!/usr/bin/env python3
"""Draws the screen files of data/ in code page 437.

Each screen is a canvas of the text window it is printed into; texts are
placed at (column, row) positions counted from 1 inside that window. A line
never reaches the window's last column and the last row gets no line end,
so printing a screen never scrolls it. Run from the source tree:
    python3 scripts/make-screens.py [outdir]
"""
import os
import sys

V, H = 0xB3, 0xC4            # single vertical and horizontal line
TL, TR, BL, BR = 0xDA, 0xBF, 0xC0, 0xD9
LT, RT = 0xC3, 0xB4          # tees: line going right, line going left
DH = 0xCD                    # double horizontal line


class Canvas:
    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.cells = [[0x20] * cols for _ in range(rows)]

    def put(self, x, y, text):
        data = text.encode("cp437") if isinstance(text, str) else bytes(text)
        for i, b in enumerate(data):
            assert 1 <= x + i < self.cols, (x, y, text)  # never the last column
            assert 1 <= y <= self.rows, (x, y, text)
            self.cells[y - 1][x - 1 + i] = b

    def hline(self, x1, x2, y, left=H, right=H, fill=H, caption=""):
        self.put(x1, y, bytes([left]) + bytes([fill]) * (x2 - x1 - 1) + bytes([right]))
        if caption:
            self.put(x1 + 2, y, " " + caption + " ")

    def vline(self, x, y1, y2, ch=V):
        for y in range(y1, y2 + 1):
            self.put(x, y, bytes([ch]))

    def render(self):
        lines = [bytes(r).rstrip(b" ") for r in self.cells]
        while lines and not lines[-1]:
            lines.pop()
        out = b""
        for i, line in enumerate(lines):
            out += line
            # A line end on the window's last row would scroll it.
            if i + 1 < self.rows:
                out += b"\r\n"
        return out


def main_screen(name, title):
    """Background of the main screen, printed over the whole 80x25 screen.
    Written over it: the menu on row 1, the captions on row 2, the device ID
    and file name on row 3, the lists in (1,5)-(30,25) and (51,5)-(80,25),
    SELECT, COPY and MORE at column 37, the display box (32,11)-(49,14), the
    RAM bar (32,15), PC memory (32,18), MIDI status (32,20), revision (32,24)."""
    c = Canvas(80, 25)
    c.put(54, 2, name + "  " + title)
    c.hline(1, 30, 4, caption="DEVICE OBJECTS")
    c.hline(51, 79, 4, caption="MEMORY OBJECTS")
    c.vline(31, 4, 24)
    c.vline(50, 4, 24)
    c.hline(31, 50, 10, left=LT, right=RT, caption="DISPLAY")
    c.put(34, 12, "EXPD/KBD opens")
    c.put(34, 13, "the instrument")
    c.hline(31, 50, 16, left=LT, right=RT, caption="FREE RAM")
    c.hline(31, 50, 19, left=LT, right=RT)
    c.hline(31, 50, 21, left=LT, right=RT)
    c.put(33, 22, "Tessaly Midiware")
    c.put(32, 23, "Ormeland 1000/1200")
    c.hline(31, 50, 25, left=BL, right=BR)
    c.put(4, 14, "Instrument not open")
    c.put(55, 14, "No objects in memory")
    c.put(55, 15, "(GET loads a file)")
    return c.render()


UTILITY_ITEMS = [
    ("Upd Dis", "Read the instrument's display again"),
    ("Req Dir", "List the instrument's objects of one type"),
    ("Load Ob", "Read one object from the instrument into the buffer"),
    ("Save Ob", "Write the buffer's object into the instrument"),
    ("Del Obj", "Delete one object in the instrument"),
    ("MID-DPF", "Capture MIDI input, then display, print or save it"),
    ("FIL-DPM", "Load a SysEx file, then display, print or send it"),
    ("Chg Prg", "Send a program change"),
    ("Put Fil", "Save the buffer's object to an object file"),
    ("Get Fil", "Load one object from an object file into the buffer"),
    ("Int Trc", "Trace incoming MIDI as text"),
    ("Exp Con", "Open an instrument with another SysEx ID"),
    ("Bld Sng", "Build a song object file from a MIDI file (MADRIGO)"),
    ("Quit", "Back to the main screen"),
]


def utility_screen(name):
    """Background of the utility screen, printed into the inner area of a
    framed window over the whole screen (78x23). Written over it: the display
    text and ID on rows 2 and 3 from column 1, memory and buffer status from
    column 50, the 14 labels in column 4 on rows 6 to 19."""
    c = Canvas(78, 23)
    c.put(28, 1, name + " UTILITY SCREEN")
    c.hline(1, 77, 4)
    c.put(3, 5, "Item")
    c.put(17, 5, "What it does")
    c.vline(14, 6, 19)
    for i, (_, text) in enumerate(UTILITY_ITEMS):
        c.put(17, 6 + i, text)
    c.hline(1, 77, 20)
    c.put(3, 21, "Arrows move the cursor; Enter or the first letter chooses.")
    c.put(3, 22, "Items that need the instrument ask for its ID when none is open.")
    return c.render()


def panel_screen(play_keys):
    """Drawing of the instrument's front panel, printed into the inner area of
    the panel window (63x17). Written over it: the display on rows 1 and 2,
    the play status on row 3, the 48 button labels on rows 4 to 7, 12 and 14,
    and the play hint on row 17. The 'P' at column 2 of line 8 tells the panel
    that its drawing is still standing."""
    c = Canvas(63, 17)
    c.put(50, 4, "digit keys")
    c.put(1, 5, "symbols")
    c.put(1, 8, bytes([H]) + b"PANEL BUTTONS " + bytes([H]) * 47)
    c.put(2, 10, "Mode")
    c.put(13, 10, "Bank")
    c.put(21, 10, "Page < >")
    c.put(32, 10, "Value - +")
    c.put(43, 10, "Answer")
    c.put(56, 10, "Quit")
    c.hline(1, 61, 11)
    c.put(2, 14, "Ctrl+letter:")
    if play_keys:
        c.put(2, 16, "Esc or Q returns to the main screen")
    else:
        c.put(2, 16, "Esc or Q returns to the main screen; no audition here")
    return c.render()


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    files = {
        "tavrom.scr": main_screen("TAVRO", "Librarian/Editor"),
        "tavrou.scr": utility_screen("TAVRO"),
        "tavrop.scr": panel_screen(True),
        "bristanm.scr": main_screen("BRISTAN", "Librarian"),
        "bristanu.scr": utility_screen("BRISTAN"),
        "bristanp.scr": panel_screen(False),
    }
    for fname, data in files.items():
        with open(os.path.join(out, fname), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
