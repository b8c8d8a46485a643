/* Moves the monotonic clocks of the wineserver forward while it runs, so that a program's
 * one-hour timer falls due now: Wine's window timers expire in the server, on its
 * monotonic clock. The shift in seconds is the decimal number at the start of the file
 * VM_HOUR_SHIFT_FILE (a page of it is mapped once and read at every clock call; 0 when the
 * file is missing or empty).
 *
 *   VM_HOUR_SHIFT_FILE=<file> LD_PRELOAD=<dir>/'$LIB'/vm-hourshift.so wineserver -f -p
 *
 * Built like tools/wine/timeshift.c, for both word sizes, without C library headers. */

typedef long long i64;
typedef unsigned long size_t_;

#define CLOCK_MONOTONIC 1
#define CLOCK_MONOTONIC_RAW 4
#define CLOCK_MONOTONIC_COARSE 6
#define CLOCK_BOOTTIME 7
#define RTLD_NEXT ((void *)-1l)
#define PROT_READ 1
#define MAP_SHARED 1
#define O_RDONLY 0

extern void *dlsym(void *handle, const char *name);
extern char *getenv(const char *name);
extern int open(const char *path, int flags, ...);
extern void *mmap(void *addr, size_t_ length, int prot, int flags, int fd, long offset);
extern int close(int fd);

struct timespec_native { long tv_sec; long tv_nsec; };
struct timespec64 { i64 tv_sec; long tv_nsec; long padding_on_32_bits_only[sizeof(long) == 4]; };

static i64 shift_seconds(void) {
  static int tried;
  static const volatile char *page;
  if (!tried) {
    tried = 1;
    const char *path = getenv("VM_HOUR_SHIFT_FILE");
    int fd = path != 0 ? open(path, O_RDONLY) : -1;
    if (fd >= 0) {
      void *p = mmap(0, 4096, PROT_READ, MAP_SHARED, fd, 0);
      if (p != (void *)-1l) page = (const volatile char *)p;
      close(fd);
    }
  }
  i64 value = 0;
  for (int i = 0; page != 0 && i < 20 && page[i] >= '0' && page[i] <= '9'; ++i) {
    value = value * 10 + (page[i] - '0');
  }
  return value;
}

static int is_monotonic(int clock) {
  return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW ||
         clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_BOOTTIME;
}

int clock_gettime(int clock, struct timespec_native *ts) {
  static int (*real)(int, struct timespec_native *);
  if (!real) real = (int (*)(int, struct timespec_native *))dlsym(RTLD_NEXT, "clock_gettime");
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0 && is_monotonic(clock)) ts->tv_sec += (long)shift_seconds();
  return rc;
}

int __clock_gettime64(int clock, struct timespec64 *ts) {
  static int (*real)(int, struct timespec64 *);
  if (!real) real = (int (*)(int, struct timespec64 *))dlsym(RTLD_NEXT, "__clock_gettime64");
  if (!real) return -1;
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0 && is_monotonic(clock)) ts->tv_sec += shift_seconds();
  return rc;
}
