/* Moves the clocks of a process, so that a program under test sees another "today" in
 * every way it can read the date, and a timer of an hour can fall due now.
 *
 *   VM_TIME_SHIFT=<seconds> LD_PRELOAD=<dir>/'$LIB'/vm-timeshift.so wine Program.exe
 *
 * VM_TIME_SHIFT moves the wall clock by a fixed number of seconds, read once. The
 * monotonic clocks (which Wine's timers run on) stay untouched, unless
 * VM_MONOTONIC_SHIFT_FILE names a file: they are moved forward by the decimal number at
 * its start, read at every call from a page mapped once (0 while the file is missing or
 * empty), so that a test can move a running wineserver's timers on.
 *
 * Built for both word sizes (tools/wine/build-timeshift.sh): the 32-bit Wine reads the
 * clock through __clock_gettime64, the 64-bit one through clock_gettime. No C library
 * headers: the 32-bit build needs no 32-bit development packages. */

typedef long long i64;
typedef unsigned long size_t_;

#define CLOCK_REALTIME 0
#define CLOCK_MONOTONIC 1
#define CLOCK_MONOTONIC_RAW 4
#define CLOCK_REALTIME_COARSE 5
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
struct timeval_native { long tv_sec; long tv_usec; };
struct timeval64 { i64 tv_sec; i64 tv_usec; };

static i64 wall_shift(void) {
  static int known;
  static i64 shift;
  if (!known) {
    const char *text = getenv("VM_TIME_SHIFT");
    i64 value = 0;
    int negative = 0;
    if (text != 0 && *text == '-') {
      negative = 1;
      ++text;
    }
    while (text != 0 && *text >= '0' && *text <= '9') {
      value = value * 10 + (*text++ - '0');
    }
    shift = negative ? -value : value;
    known = 1;
  }
  return shift;
}

static i64 monotonic_shift(void) {
  static int tried;
  static const volatile char *page;
  if (!tried) {
    tried = 1;
    const char *path = getenv("VM_MONOTONIC_SHIFT_FILE");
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

static i64 shift_of(int clock) {
  switch (clock) {
    case CLOCK_REALTIME:
    case CLOCK_REALTIME_COARSE:
      return wall_shift();
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_MONOTONIC_COARSE:
    case CLOCK_BOOTTIME:
      return monotonic_shift();
    default:
      return 0;
  }
}

int clock_gettime(int clock, struct timespec_native *ts) {
  static int (*real)(int, struct timespec_native *);
  if (!real) real = (int (*)(int, struct timespec_native *))dlsym(RTLD_NEXT, "clock_gettime");
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0) ts->tv_sec += (long)shift_of(clock);
  return rc;
}

int __clock_gettime64(int clock, struct timespec64 *ts) {
  static int (*real)(int, struct timespec64 *);
  if (!real) real = (int (*)(int, struct timespec64 *))dlsym(RTLD_NEXT, "__clock_gettime64");
  if (!real) return -1;
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0) ts->tv_sec += shift_of(clock);
  return rc;
}

long time(long *out) {
  struct timespec_native now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  if (out != 0) *out = now.tv_sec;
  return now.tv_sec;
}

int gettimeofday(struct timeval_native *tv, void *zone) {
  static int (*real)(struct timeval_native *, void *);
  if (!real) real = (int (*)(struct timeval_native *, void *))dlsym(RTLD_NEXT, "gettimeofday");
  int rc = real(tv, zone);
  if (rc == 0 && tv != 0) tv->tv_sec += (long)wall_shift();
  return rc;
}

int __gettimeofday64(struct timeval64 *tv, void *zone) {
  static int (*real)(struct timeval64 *, void *);
  if (!real) real = (int (*)(struct timeval64 *, void *))dlsym(RTLD_NEXT, "__gettimeofday64");
  if (!real) return -1;
  int rc = real(tv, zone);
  if (rc == 0 && tv != 0) tv->tv_sec += wall_shift();
  return rc;
}
