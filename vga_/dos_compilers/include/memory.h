/* memory.h of Microsoft's compilers: the C library's memory functions and
   their far forms. */
#ifndef VGA_DOS_MEMORY_H
#define VGA_DOS_MEMORY_H
#include <string.h>
#include "vga_dos/far_memory.h"
#endif
