// SPDX-License-Identifier: Apache-2.0
/*
 * libwindow_marks.so: where a Qt program's start-up on X11 has got to, for
 * bench/profile-window. Preload it, with WINDOW_MARKS_T0 the CLOCK_MONOTONIC
 * time in nanoseconds just before the program was executed (timed_exec sets
 * it):
 *
 *   WINDOW_MARKS_OUT=FILE LD_PRELOAD=build/bench/libwindow_marks.so timed_exec PROGRAM...
 *
 * FILE gets lines "main MS", "map MS" and "paint MS", the milliseconds from
 * the exec to the program's main (this library's constructor runs just
 * before it), to its first window's MapWindow request (xcb_map_window) and
 * to the first picture put on a window (the backing store's first
 * xcb_shm_put_image or xcb_put_image). At the map it adds "peak KIB", the
 * peak resident set then, read while the program is held at the request
 * (the whole-process runner reads it once the MapNotify has reached it, the
 * program going on meanwhile), and "resident KIB FILE" for each file mapped.
 * The program ends at the first paint.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct {
    unsigned int sequence;
} xcb_void_cookie_t;
extern int xcb_flush(xcb_connection_t* c);

static FILE* out;

/* dlsym's answer as a function pointer, which ISO C does not convert. */
#define RESOLVE(pointer, handle, name)                                                             \
    do {                                                                                           \
        void* symbol = dlsym(handle, name);                                                        \
        memcpy(&(pointer), &symbol, sizeof(pointer));                                              \
    } while (0)

static void note(const char* what)
{
    const char* t0 = getenv("WINDOW_MARKS_T0");
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ns = (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
    if (out && t0)
        fprintf(out, "%s %.3f\n", what, (ns - strtod(t0, NULL)) / 1e6);
}

/* VmHWM, and the resident kilobytes of each file mapped, summed. */
static void noteMemory(void)
{
    char line[4096], name[4096] = "";
    FILE* status = fopen("/proc/self/status", "r");
    while (status && fgets(line, sizeof line, status)) {
        long kib;
        if (sscanf(line, "VmHWM: %ld", &kib) == 1)
            fprintf(out, "peak %ld\n", kib);
    }
    if (status)
        fclose(status);
    FILE* maps = fopen("/proc/self/smaps", "r");
    while (maps && fgets(line, sizeof line, maps)) {
        long kib;
        char permissions[5];
        if (sscanf(line, "%*x-%*x %4s", permissions) == 1) { /* a mapping's first line */
            name[0] = '\0';
            if (sscanf(line, "%*x-%*x %*s %*x %*s %*d %4095s", name) != 1 || name[0] != '/')
                name[0] = '\0';
        } else if (sscanf(line, "Rss: %ld", &kib) == 1 && name[0] && kib > 0) {
            fprintf(out, "resident %ld %s\n", kib, name);
        }
    }
    if (maps)
        fclose(maps);
}

__attribute__((constructor)) static void start(void)
{
    const char* path = getenv("WINDOW_MARKS_OUT");
    /* Not in timed_exec itself, which is preloaded too. */
    out = path && getenv("WINDOW_MARKS_T0") ? fopen(path, "w") : NULL;
    if (out)
        setvbuf(out, NULL, _IOLBF, 0);
    note("main");
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, uint32_t window)
{
    static xcb_void_cookie_t (*real)(xcb_connection_t*, uint32_t);
    static int mapped;
    if (!real)
        RESOLVE(real, RTLD_NEXT, "xcb_map_window");
    xcb_void_cookie_t cookie = real(c, window);
    if (!mapped++ && out) {
        note("map");
        noteMemory();
    }
    return cookie;
}

static void painted(xcb_connection_t* c)
{
    xcb_flush(c);
    note("paint");
    if (out)
        fclose(out);
    _exit(0);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, uint32_t drawable, uint32_t gc,
                                uint16_t width, uint16_t height, int16_t x, int16_t y, uint8_t pad,
                                uint8_t depth, uint32_t length, const uint8_t* data)
{
    xcb_void_cookie_t (*real)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t,
                              int16_t, int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    RESOLVE(real, RTLD_NEXT, "xcb_put_image");
    xcb_void_cookie_t cookie =
        real(c, format, drawable, gc, width, height, x, y, pad, depth, length, data);
    painted(c);
    return cookie;
}

/* libxcb-shm comes in with Qt's platform plugin, whose libraries are not in
 * the global scope: looked up in it by name. */
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t srcX,
                                    uint16_t srcY, uint16_t srcWidth, uint16_t srcHeight,
                                    int16_t dstX, int16_t dstY, uint8_t depth, uint8_t format,
                                    uint8_t sendEvent, uint32_t segment, uint32_t offset)
{
    xcb_void_cookie_t (*real)(xcb_connection_t*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t,
                              uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t,
                              uint8_t, uint32_t, uint32_t);
    RESOLVE(real, dlopen("libxcb-shm.so.0", RTLD_LAZY | RTLD_NOLOAD), "xcb_shm_put_image");
    xcb_void_cookie_t cookie =
        real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY,
             depth, format, sendEvent, segment, offset);
    painted(c);
    return cookie;
}
