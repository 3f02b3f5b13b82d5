/* string.h: the C library's, with the far memory functions that Microsoft's
   compilers declared here. */
#include_next <string.h>
#ifndef VGA_DOS_STRING_H
#define VGA_DOS_STRING_H
#include "vga_dos/far_memory.h"
#endif
