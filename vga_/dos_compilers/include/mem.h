/* mem.h of Borland's compilers: the C library's memory functions and their
   far forms. */
#ifndef VGA_DOS_MEM_H
#define VGA_DOS_MEM_H
#include <string.h>
#include "vga_dos/far_memory.h"
#define setmem(target, size, value) ((void)memset((target), (value), (size)))
#define movmem(source, target, size) ((void)memmove((target), (source), (size)))
#endif
