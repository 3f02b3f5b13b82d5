/* malloc.h of Microsoft's and Watcom's compilers: the C library's heap and
   the far heap. */
#ifndef VGA_DOS_MALLOC_H
#define VGA_DOS_MALLOC_H
#include_next <malloc.h>
#include "vga_dos/far_heap.h"
#endif
