// SPDX-License-Identifier: Apache-2.0
/* timed_exec PROGRAM [ARGS...]: runs PROGRAM with WINDOW_MARKS_T0 set to the
 * CLOCK_MONOTONIC time of its exec, in nanoseconds (see WindowMarks.c). */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("usage: timed_exec PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char t0[32];
    snprintf(t0, sizeof t0, "%lld", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    setenv("WINDOW_MARKS_T0", t0, 1);
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
