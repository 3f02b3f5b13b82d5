/* i86.h of Watcom's compilers: interrupt calls, far pointers, the interrupt
   flag, the speaker and delay. */
#ifndef VGA_DOS_I86_H
#define VGA_DOS_I86_H
#include "vga_dos/far_memory.h"
#include "vga_dos/interrupts.h"
#include "vga_dos/registers.h"
#include "vga_dos/timing.h"
#endif
