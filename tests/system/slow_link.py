"""A slow link between a terminal and a command, as ssh over a distant line is: the command runs
on a pseudo-terminal of its own, what it writes reaches the terminal at once, and every byte
typed (the terminal's answers included) reaches the command only DELAY seconds later.

    python3 slow_link.py DELAY COMMAND [ARGUMENT...]
"""

import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty


def main():
    delay, command = float(sys.argv[1]), sys.argv[2:]
    pid, link = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    # The window of the terminal it runs in, as ssh hands it on.
    fcntl.ioctl(link, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))
    tty.setraw(0)
    on_the_way = []  # (when it arrives, bytes)
    while True:
        now = time.monotonic()
        while on_the_way and on_the_way[0][0] <= now:
            os.write(link, on_the_way.pop(0)[1])
        wait = max(on_the_way[0][0] - now, 0) if on_the_way else None
        ready = select.select([0, link], [], [], wait)[0]
        if 0 in ready:
            on_the_way.append((time.monotonic() + delay, os.read(0, 4096)))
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
