"""Runs mkdrive on a pseudo-terminal of 80 x 25 and prints how many bytes it sent to the
terminal and how many of them were cursor moves.
  usage: terminal_bytes.py TOOL NAME SIZE"""

import fcntl
import os
import pty
import re
import struct
import sys
import termios


def main(tool, *args):
    pid, master = pty.fork()
    if pid == 0:
        # A terminal that can be driven, whatever this run was started from.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(tool, [tool, *args], {**os.environ, "TERM": "xterm"})
    sent = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        sent += chunk
    os.waitpid(pid, 0)
    # Moves along the row and carriage returns not followed by a line feed.
    moves = re.findall(rb"\x1b\[[0-9]*C|\r(?!\n)", sent)
    print(f"bytes sent to the terminal ({' '.join(args)} MiB): {len(sent)}, "
          f"{sum(len(m) for m in moves)} of them in {len(moves)} cursor moves")


if __name__ == "__main__":
    main(*sys.argv[1:])
