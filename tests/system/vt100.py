"""A VT100-like terminal of the tests' own, fed the bytes that reached a pseudo-terminal: unlike
tmux it is no terminal that a program can ask anything, so it shows what a terminal that never
answers would show."""

import codecs
import re

# "ESC [ n C / D" (n may be left out), "ESC [ J / K" (to the end of the screen or row) and
# "ESC [ 0 m" (default colours): all that the tool may send besides text and \r \n \b.
KNOWN = re.compile(r"\[(\d*)([CD])|\[([JK])|\[0?m")


class Vt100:
    """Cells and a cursor. A line feed goes down a row (the pseudo-terminal's onlcr has already
    made the tool's line ends carriage return and line feed) and scrolls at the bottom row; a
    character in a row's last column leaves the cursor there until the next character, which
    wraps. Whatever else comes is kept in `unknown`."""

    def __init__(self, columns, rows, lines=()):
        self.columns, self.rows = columns, rows
        self.cells = [[" "] * columns for _ in range(rows)]
        self.x, self.y = 0, 0
        self.wrap_pending = False
        self.unknown = []
        self.escape = None
        self.decoder = codecs.getincrementaldecoder("utf-8")()
        for line in lines:
            self.feed(line.encode() + b"\r\n")

    def screen(self):
        return ["".join(row).rstrip() for row in self.cells]

    def cursor(self):
        return self.x, self.y

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self.take(ch)

    def take(self, ch):
        if self.escape is not None:
            self.escape += ch
            if len(self.escape) > 1 and "@" <= ch <= "~":
                self.run_escape(self.escape)
                self.escape = None
            return
        if ch == "\x1b":
            self.escape = ""
        elif ch == "\r":
            self.x, self.wrap_pending = 0, False
        elif ch == "\n":
            self.line_feed()
        elif ch == "\b":
            self.x, self.wrap_pending = max(self.x - 1, 0), False
        elif ch >= " " and ch != "\x7f":
            if self.wrap_pending:
                self.x = 0
                self.line_feed()
            self.cells[self.y][self.x] = ch
            if self.x + 1 < self.columns:
                self.x += 1
            else:
                self.wrap_pending = True
        else:
            self.unknown.append(ch)

    def line_feed(self):
        self.wrap_pending = False
        if self.y + 1 < self.rows:
            self.y += 1
        else:
            del self.cells[0]
            self.cells.append([" "] * self.columns)

    def run_escape(self, sequence):
        self.wrap_pending = False
        known = KNOWN.fullmatch(sequence)
        if not known:
            self.unknown.append("\x1b" + sequence)
            return
        count, move, clear = known.groups()
        if move == "C":
            self.x = min(self.x + int(count or 1), self.columns - 1)
        elif move == "D":
            self.x = max(self.x - int(count or 1), 0)
        elif clear:
            self.cells[self.y][self.x:] = [" "] * (self.columns - self.x)
            if clear == "J":
                for row in self.cells[self.y + 1:]:
                    row[:] = [" "] * self.columns
