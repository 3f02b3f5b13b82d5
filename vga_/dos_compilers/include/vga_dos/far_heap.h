/* The far heap: blocks of the PC's conventional memory (10000h-9FFFFh, 576
   KiB), whose addresses are those of the PC's memory, so that FP_SEG and
   FP_OFF give their real segment and offset and movedata reaches them. */
#ifndef VGA_DOS_FAR_HEAP_H
#define VGA_DOS_FAR_HEAP_H
#include <stddef.h>
#include "linkage.h"
VGA_DOS_BEGIN
void *farmalloc(unsigned long size);
void *farcalloc(unsigned long count, unsigned long size);
void *farrealloc(void *block, unsigned long size);
void farfree(void *block);
/* The free memory above the highest block. */
unsigned long farcoreleft(void);
void *_fmalloc(size_t size);
void *_fcalloc(size_t count, size_t size);
void *_frealloc(void *block, size_t size);
void _ffree(void *block);
void *halloc(long count, size_t size);
void hfree(void *block);
VGA_DOS_END
#endif
