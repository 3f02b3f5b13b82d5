/* Far pointers and far memory. A far pointer here is a plain pointer that
   reaches any address: MK_FP gives the address at which a segment:offset of
   the PC's memory shows (video memory at A000:0000 is the far literal
   0xA0000000L), FP_SEG and FP_OFF take one apart again, and the far heap is
   the PC's conventional memory. */
#ifndef VGA_DOS_FAR_MEMORY_H
#define VGA_DOS_FAR_MEMORY_H
#include <stddef.h>
#include "linkage.h"
VGA_DOS_BEGIN
void *dos_far_pointer(unsigned segment, unsigned offset);
unsigned dos_segment_of(const volatile void *pointer);
unsigned dos_offset_of(const volatile void *pointer);
int peek(unsigned segment, unsigned offset);
char peekb(unsigned segment, unsigned offset);
void poke(unsigned segment, unsigned offset, int value);
void pokeb(unsigned segment, unsigned offset, char value);
void movedata(unsigned source_segment, unsigned source_offset, unsigned target_segment, unsigned target_offset,
              size_t size);
void *_fmemset(void *target, int value, size_t size);
void *_fmemcpy(void *target, const void *source, size_t size);
void *_fmemmove(void *target, const void *source, size_t size);
int _fmemcmp(const void *first, const void *second, size_t size);
VGA_DOS_END

/* Where a constant segment:offset shows, as a constant expression so that it
   can initialise a pointer at file scope (a far literal for the segments with
   one, the low-memory copy below 10000h, the flat address above); the
   platform's dos_far_pointer gives the same for any other, and for the
   segments D000h-EFFFh that FP_SEG gives the program's own memory. */
#define VGA_DOS_SEGMENT_HAS_FAR_LITERAL(segment)                                                  \
  ((segment) == 0xA000 || (segment) == 0xB000 || (segment) == 0xB800 || (segment) == 0xC000 || \
   (segment) == 0xF000)
#define VGA_DOS_PHYSICAL(segment, offset) ((((unsigned long)(segment) << 4) + (unsigned short)(offset)) & 0xFFFFFUL)
#define VGA_DOS_FAR_ADDRESS(segment, offset)                                  \
  (VGA_DOS_SEGMENT_HAS_FAR_LITERAL(segment)                                   \
       ? ((unsigned long)(segment) << 16 | (unsigned short)(offset))          \
       : VGA_DOS_PHYSICAL(segment, offset) < 0x10000UL                        \
             ? 0x3FFC00UL + VGA_DOS_PHYSICAL(segment, offset)                 \
             : VGA_DOS_PHYSICAL(segment, offset))
#define MK_FP(segment, offset)                                                                \
  (__builtin_constant_p(segment) && __builtin_constant_p(offset) &&                           \
           ((segment) < 0xD000 || (segment) >= 0xF000)                                        \
       ? (void *)VGA_DOS_FAR_ADDRESS(segment, offset)                                         \
       : dos_far_pointer(segment, offset))
#define FP_SEG(pointer) dos_segment_of(pointer)
#define FP_OFF(pointer) dos_offset_of(pointer)
#endif
