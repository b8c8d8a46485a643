/* Moves the wall clock of a process by a fixed number of seconds, so that a program under
 * test sees another "today" in every way it can read the date, while the monotonic
 * clocks (which Wine's timers run on) stay untouched.
 *
 *   VM_TIME_SHIFT=<seconds> LD_PRELOAD=<dir>/'$LIB'/vm-timeshift.so wine Program.exe
 *
 * Built for both word sizes (tools/wine/build-timeshift.sh): the 32-bit Wine reads the
 * clock through __clock_gettime64, the 64-bit one through clock_gettime. No C library
 * headers: the 32-bit build needs no 32-bit development packages. */

typedef long long i64;

#define CLOCK_REALTIME 0
#define CLOCK_REALTIME_COARSE 5
#define RTLD_NEXT ((void *)-1l)

extern void *dlsym(void *handle, const char *name);
extern char *getenv(const char *name);

struct timespec_native { long tv_sec; long tv_nsec; };
struct timespec64 { i64 tv_sec; long tv_nsec; long padding_on_32_bits_only[sizeof(long) == 4]; };
struct timeval_native { long tv_sec; long tv_usec; };
struct timeval64 { i64 tv_sec; i64 tv_usec; };

static i64 shift_seconds(void) {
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

static int is_wall_clock(int clock) { return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE; }

int clock_gettime(int clock, struct timespec_native *ts) {
  static int (*real)(int, struct timespec_native *);
  if (!real) real = (int (*)(int, struct timespec_native *))dlsym(RTLD_NEXT, "clock_gettime");
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0 && is_wall_clock(clock)) ts->tv_sec += (long)shift_seconds();
  return rc;
}

int __clock_gettime64(int clock, struct timespec64 *ts) {
  static int (*real)(int, struct timespec64 *);
  if (!real) real = (int (*)(int, struct timespec64 *))dlsym(RTLD_NEXT, "__clock_gettime64");
  if (!real) return -1;
  int rc = real(clock, ts);
  if (rc == 0 && ts != 0 && is_wall_clock(clock)) ts->tv_sec += shift_seconds();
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
  if (rc == 0 && tv != 0) tv->tv_sec += (long)shift_seconds();
  return rc;
}

int __gettimeofday64(struct timeval64 *tv, void *zone) {
  static int (*real)(struct timeval64 *, void *);
  if (!real) real = (int (*)(struct timeval64 *, void *))dlsym(RTLD_NEXT, "__gettimeofday64");
  if (!real) return -1;
  int rc = real(tv, zone);
  if (rc == 0 && tv != 0) tv->tv_sec += shift_seconds();
  return rc;
}
