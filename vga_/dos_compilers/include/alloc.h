/* alloc.h of Borland's compilers: the C library's heap and the far heap. */
#ifndef VGA_DOS_ALLOC_H
#define VGA_DOS_ALLOC_H
#include <stdlib.h>
#include "vga_dos/far_heap.h"
#endif
