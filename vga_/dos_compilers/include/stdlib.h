/* stdlib.h: the C library's, with the DOS compilers' generator (the
   platform's, 15 bits: RAND_MAX is 32767), Borland's random(n), randomize(),
   min and max, and itoa, ltoa and ultoa. */
#if defined(__cplusplus) && !defined(VGA_DOS_IN_CSTDLIB)
/* First, so that a later <cstdlib> is already in; it includes this header in turn. */
#define VGA_DOS_IN_CSTDLIB
#include <cstdlib>
#undef VGA_DOS_IN_CSTDLIB
#endif
#include_next <stdlib.h>
#ifndef VGA_DOS_STDLIB_H
#define VGA_DOS_STDLIB_H
#include "vga_dos/linkage.h"
#include <time.h>
VGA_DOS_BEGIN
int dos_rand(void);
void dos_srand(unsigned seed);
char *itoa(int value, char *text, int radix);
char *ltoa(long value, char *text, int radix);
char *ultoa(unsigned long value, char *text, int radix);
VGA_DOS_END
#ifdef __cplusplus
namespace std {
using ::dos_rand;
using ::dos_srand;
}
#else
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif
#endif
/* Outside the guard: <cstdlib> takes the C library's macros back after its own inclusion of this header. */
#undef RAND_MAX
#define RAND_MAX 32767
#undef rand
#define rand() dos_rand()
#undef srand
#define srand(seed) dos_srand(seed)
/* A number from 0 to n - 1, as Borland's library made it. */
#define random(n) ((int)(((long)dos_rand() * (n)) / (RAND_MAX + 1)))
#define randomize() dos_srand((unsigned)time(NULL))
