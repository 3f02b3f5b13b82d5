/* time.h: the C library's, with the DOS compilers' clocks on the PC's time:
   time() the calendar (VGA_TIME's, or the host's) and clock() the BIOS's
   ticks since the program started, CLK_TCK (18.2) a second. */
#if defined(__cplusplus) && !defined(VGA_DOS_IN_CTIME)
/* First, so that a later <ctime> is already in; it includes this header in turn. */
#define VGA_DOS_IN_CTIME
#include <ctime>
#undef VGA_DOS_IN_CTIME
#endif
#include_next <time.h>
#ifndef VGA_DOS_TIME_H
#define VGA_DOS_TIME_H
#include "vga_dos/linkage.h"
VGA_DOS_BEGIN
time_t dos_time(time_t *seconds);
clock_t dos_clock(void);
VGA_DOS_END
#ifdef __cplusplus
namespace std {
using ::dos_time;
using ::dos_clock;
}
#endif
#endif
/* Outside the guard: <ctime> takes the C library's macros back after its own inclusion of this header. */
#undef time
#define time(seconds) dos_time(seconds)
#undef clock
#define clock() dos_clock()
#undef CLOCKS_PER_SEC
#define CLOCKS_PER_SEC 18.2
#undef CLK_TCK
#define CLK_TCK 18.2
