/* Starts a program and reports how long it takes until a new icon-sized window is mapped
 * inside another window (trays embed icons in windows of their own, which need not lie
 * below the owner of _NET_SYSTEM_TRAY_S0): the time from exec to a docked icon. Call it
 * with a notification area running and no other program starting. The program is left
 * running; its pid is printed.
 *
 * The time is that of the map (or reparent) that made the icon viewable, as it reached us:
 * every window's children are watched, and the tree is walked again only after such an
 * event. Walking the tree in a loop instead would stamp the icon with the end of a walk,
 * and a walk's many round trips take longest while the X server is busy with what the
 * program does next (a window manager taking a new window on, say): a program that went
 * on working after docking would look slower to dock than one that stopped.
 *
 *   dock_timer PROGRAM [ARGS...]      prints "pid N" and "docked_ms X.XX"
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

enum { kMaxWindows = 4096 };

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Changes among the window's children (a child created, mapped, reparented) reach us. */
static void Watch(xcb_connection_t* c, xcb_window_t window) {
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

/* The viewable icon-sized windows below the children of `top` (breadth first); returns
 * their number. */
static int Viewable(xcb_connection_t* c, xcb_window_t top, xcb_window_t* out) {
  xcb_window_t queue[kMaxWindows];
  int head = 0, tail = 0, found = 0;
  queue[tail++] = top;
  while (head < tail) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, queue[head++]), NULL);
    if (tree == NULL) {
      continue;
    }
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && tail < kMaxWindows; ++i) {
      queue[tail++] = kids[i];
      Watch(c, kids[i]);
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), NULL);
      if (a != NULL && a->map_state == XCB_MAP_STATE_VIEWABLE && queue[head - 1] != top &&
          found < kMaxWindows) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), NULL);
        if (g != NULL && g->width <= 64 && g->height <= 64) {
          out[found++] = kids[i];
        }
        free(g);
      }
      free(a);
    }
    free(tree);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: dock_timer PROGRAM [ARGS...]\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "dock_timer: no display\n");
    return 1;
  }
  const char* name = "_NET_SYSTEM_TRAY_S0";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), NULL);
  const xcb_window_t tray = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const int present = owner->owner != XCB_NONE;
  free(atom);
  free(owner);
  if (!present) {
    fprintf(stderr, "dock_timer: no notification area\n");
    return 1;
  }
  static xcb_window_t before[kMaxWindows], now[kMaxWindows];
  const int nbefore = Viewable(c, tray, before);

  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    /* Not our output: a caller reading it would otherwise wait for the program's end. */
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  Watch(c, tray);
  xcb_flush(c);
  /* The time of the event after which a walk found the icon; a walk every 50 ms besides,
   * for a window that was mapped before we watched its parent. */
  double event_at = Now();
  for (;;) {
    const int n = Viewable(c, tray, now);
    for (int i = 0; i < n; ++i) {
      int seen = 0;
      for (int j = 0; j < nbefore && !seen; ++j) {
        seen = now[i] == before[j];
      }
      if (!seen) {
        printf("pid %d\ndocked_ms %.2f\n", (int)pid, event_at - start);
        xcb_disconnect(c);
        return 0;
      }
    }
    xcb_flush(c);
    int walk = 0;
    while (!walk) {
      if (Now() - start > 20000) {
        printf("pid %d\n", (int)pid);
        fprintf(stderr, "dock_timer: nothing docked within 20 s\n");
        return 1;
      }
      xcb_generic_event_t* event = xcb_poll_for_event(c);
      if (event == NULL) {
        struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&fd, 1, 50) == 0) {
          event_at = Now();
          walk = 1;
        } else if (xcb_connection_has_error(c)) {
          fprintf(stderr, "dock_timer: the X connection broke\n");
          return 1;
        }
        continue;
      }
      event_at = Now();
      switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY:
          Watch(c, ((xcb_create_notify_event_t*)event)->window);
          xcb_flush(c);
          break;
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
          walk = 1;
          break;
        default:
          break;
      }
      free(event);
    }
  }
}
