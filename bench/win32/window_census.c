/* Counts the windows of the process that owns the top-level window TITLE, by kind: the
 * top-level windows, the child windows below them and the message-only windows. bench.sh
 * compares bare_calls.exe with the program, so that the yardstick makes the windows the
 * program makes.
 *
 *   window_census.exe TITLE [list]   prints "top-level N child N message-only N"; with
 *                                    "list", one line per window before it: kind, class */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static DWORD process;
static int listing;
static int top_level, child, message_only;

static void Note(const char* kind, HWND window) {
  char name[128] = "";
  if (listing) {
    GetClassNameA(window, name, sizeof(name));
    printf("%s %s\n", kind, name);
  }
}

static DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

static BOOL CALLBACK CountChild(HWND window, LPARAM unused) {
  (void)unused;
  ++child;
  Note("child", window);
  return TRUE;
}

static BOOL CALLBACK CountTopLevel(HWND window, LPARAM unused) {
  (void)unused;
  if (ProcessOf(window) == process) {
    ++top_level;
    Note("top-level", window);
    EnumChildWindows(window, CountChild, 0);
  }
  return TRUE;
}

int main(int argc, char** argv) {
  HWND window, after = NULL;
  if (argc < 2) {
    fprintf(stderr, "usage: window_census TITLE [list]\n");
    return 2;
  }
  listing = argc > 2 && strcmp(argv[2], "list") == 0;
  window = FindWindowA(NULL, argv[1]);
  if (window == NULL) {
    fprintf(stderr, "no window \"%s\"\n", argv[1]);
    return 1;
  }
  process = ProcessOf(window);
  EnumWindows(CountTopLevel, 0);
  while ((after = FindWindowExA(HWND_MESSAGE, after, NULL, NULL)) != NULL) {
    if (ProcessOf(after) == process) {
      ++message_only;
      Note("message-only", after);
    }
  }
  printf("top-level %d child %d message-only %d\n", top_level, child, message_only);
  return 0;
}
