"""A slow link between a terminal and a command, as ssh over a distant line is: the command runs
on a pseudo-terminal of its own, what it writes reaches the terminal at once, and every byte
typed (the terminal's answers included) reaches the command only DELAY seconds later.

    python3 slow_link.py DELAY COMMAND [ARGUMENT...]

DELAY is a number of seconds, or a file that holds one, read again for each key so that a test
can slow the link down during a run; "lost" there makes the link lose what is typed until the
file says otherwise.
"""

import fcntl
import os
import pty
import select
import signal
import sys
import termios
import time
import tty


def delay_now(delay):
    """The link's delay in seconds, or None where it loses what is typed."""
    if not os.path.isfile(delay):
        return float(delay)
    with open(delay) as f:
        text = f.read().strip()
    return None if text == "lost" else float(text)


def main():
    delay, command = sys.argv[1], sys.argv[2:]
    pid, link = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    # The window of the terminal it runs in, and each change of it, as ssh hands them on.
    def hand_on_window(*_):
        fcntl.ioctl(link, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))

    hand_on_window()
    signal.signal(signal.SIGWINCH, hand_on_window)
    tty.setraw(0)
    on_the_way = []  # (when it arrives, bytes)
    while True:
        now = time.monotonic()
        while on_the_way and on_the_way[0][0] <= now:
            os.write(link, on_the_way.pop(0)[1])
        wait = max(on_the_way[0][0] - now, 0) if on_the_way else None
        ready = select.select([0, link], [], [], wait)[0]
        if 0 in ready:
            typed = os.read(0, 4096)
            seconds = delay_now(delay)
            if seconds is not None:
                on_the_way.append((time.monotonic() + seconds, typed))
        if link in ready:
            try:
                shown = os.read(link, 4096)
            except OSError:  # the command ended and its terminal closed
                break
            if not shown:
                break
            os.write(1, shown)
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
