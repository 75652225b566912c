/* Runs a command with a pseudo-terminal of 80 x 25 as its controlling terminal and reads all
   that it shows; with --no-terminal, runs it with no terminal at all, its standard output
   discarded. Both go through this one small wrapper, so that both pay the same start. Exits
   with the command's status.
     usage: pty_wrapper [--no-terminal] COMMAND [ARGUMENT...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const int no_terminal = strcmp(argv[1], "--no-terminal") == 0;
  char** command = argv + 1 + no_terminal;
  const int master = no_terminal ? -1 : posix_openpt(O_RDWR | O_NOCTTY);
  if (!no_terminal && (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)) {
    return 2;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (no_terminal) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
    } else {
      /* A session leader's first terminal is its own. */
      const int tty = open(ptsname(master), O_RDWR);
      const struct winsize size = {25, 80, 0, 0};
      ioctl(tty, TIOCSWINSZ, &size);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      close(master);
      setenv("TERM", "xterm", 1);
    }
    execvp(command[0], command);
    _exit(127);
  }
  if (!no_terminal) {
    char shown[65536];
    /* Until the terminal's other side is closed, once the command has ended. */
    while (read(master, shown, sizeof shown) > 0) {
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
