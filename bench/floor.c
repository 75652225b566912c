/* The floor for the drive file's cost: the same 64-byte record written once per system call,
   16,384 times per MiB, with nothing checked. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const char record[64] = "123456789012345678901234567890123456789012345678901234567890123";
  if (argc != 3) {
    return 2;
  }
  const long records = atol(argv[2]) * 16384L;
  const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  for (long i = 0; i < records; ++i) {
    (void)!write(fd, record, sizeof record);
  }
  close(fd);
  return 0;
}
