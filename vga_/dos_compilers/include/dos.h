/* dos.h of the DOS compilers of the time: interrupt calls and vectors, far
   pointers and memory, the ports, the speaker and delay, DOS's file calls. */
#ifndef VGA_DOS_DOS_H
#define VGA_DOS_DOS_H
#include "vga_dos/far_memory.h"
#include "vga_dos/files.h"
#include "vga_dos/interrupts.h"
#include "vga_dos/ports.h"
#include "vga_dos/registers.h"
#include "vga_dos/timing.h"
#endif
