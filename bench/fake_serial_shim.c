/* A benchmark instrument: under LD_PRELOAD every open of /dev/ttyFAKE<N>
 * gives a descriptor on /dev/null that acts as a serial port (tcgetattr and
 * isatty succeed, modem lines and break are kept per port). Each change of
 * a port's modem lines or break is logged to $FAKE_SERIAL_LOG as
 * "CLOCK_MONOTONIC-ns PORT MSET bits" or "... PORT BRK 0|1", so two keyers
 * can be watched the same way without a UART. Linux, glibc. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>

#define MAX_FDS 1024
static int port_of[MAX_FDS]; /* 0: not fake, else port number + 1 */
static int modem[64];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static FILE *log_file;

static void note(int port, const char *what, int value) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  pthread_mutex_lock(&lock);
  if (!log_file) {
    const char *path = getenv("FAKE_SERIAL_LOG");
    log_file = fopen(path ? path : "fake_serial.log", "a");
    setvbuf(log_file, NULL, _IOLBF, 0);
  }
  fprintf(log_file, "%lld %d %s %d\n",
          (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec, port, what, value);
  pthread_mutex_unlock(&lock);
}

static int fake_port(int fd) {
  return fd >= 0 && fd < MAX_FDS ? port_of[fd] - 1 : -1;
}

int openat(int dir, const char *path, int flags, ...) {
  static int (*real)(int, const char *, int, ...);
  if (!real) real = dlsym(RTLD_NEXT, "openat");
  va_list args;
  va_start(args, flags);
  int mode = va_arg(args, int);
  va_end(args);
  if (!strncmp(path, "/dev/ttyFAKE", 12)) {
    int port = atoi(path + 12) % 64;
    int fd = real(dir, "/dev/null", O_RDWR | (flags & O_CLOEXEC));
    if (fd >= 0 && fd < MAX_FDS) port_of[fd] = port + 1;
    note(port, "open", fd);
    return fd;
  }
  return real(dir, path, flags, mode);
}
int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  int mode = va_arg(args, int);
  va_end(args);
  return openat(AT_FDCWD, path, flags, mode);
}
int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  int mode = va_arg(args, int);
  va_end(args);
  return openat(AT_FDCWD, path, flags, mode);
}
int close(int fd) {
  static int (*real)(int);
  if (!real) real = dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd < MAX_FDS) port_of[fd] = 0;
  return real(fd);
}
int fcntl(int fd, int command, ...) {
  static int (*real)(int, int, ...);
  if (!real) real = dlsym(RTLD_NEXT, "fcntl");
  va_list args;
  va_start(args, command);
  long arg = va_arg(args, long);
  va_end(args);
  int result = real(fd, command, arg);
  /* A duplicate of a fake port is the same port. */
  if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC) && result >= 0 &&
      result < MAX_FDS && fake_port(fd) >= 0) {
    port_of[result] = port_of[fd];
  }
  return result;
}
int isatty(int fd) {
  static int (*real)(int);
  if (!real) real = dlsym(RTLD_NEXT, "isatty");
  return fake_port(fd) >= 0 ? 1 : real(fd);
}
int tcgetattr(int fd, struct termios *t) {
  static int (*real)(int, struct termios *);
  if (!real) real = dlsym(RTLD_NEXT, "tcgetattr");
  if (fake_port(fd) < 0) return real(fd, t);
  memset(t, 0, sizeof *t);
  t->c_cflag = CS8 | CREAD | CLOCAL | B9600;
  return 0;
}
int tcsetattr(int fd, int when, const struct termios *t) {
  static int (*real)(int, int, const struct termios *);
  if (!real) real = dlsym(RTLD_NEXT, "tcsetattr");
  return fake_port(fd) >= 0 ? 0 : real(fd, when, t);
}
int ioctl(int fd, unsigned long request, ...) {
  static int (*real)(int, unsigned long, ...);
  if (!real) real = dlsym(RTLD_NEXT, "ioctl");
  va_list args;
  va_start(args, request);
  void *arg = va_arg(args, void *);
  va_end(args);
  int port = fake_port(fd);
  if (port < 0) return real(fd, request, arg);
  int *bits = arg;
  switch (request) {
    case TIOCMGET: *bits = modem[port]; return 0;
    case TIOCMSET: modem[port] = *bits; note(port, "MSET", modem[port]); return 0;
    case TIOCMBIS: modem[port] |= *bits; note(port, "MSET", modem[port]); return 0;
    case TIOCMBIC: modem[port] &= ~*bits; note(port, "MSET", modem[port]); return 0;
    case TIOCSBRK: note(port, "BRK", 1); return 0;
    case TIOCCBRK: note(port, "BRK", 0); return 0;
    default: return 0;
  }
}
