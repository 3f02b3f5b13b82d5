/* bios.h of the DOS compilers of the time: the keyboard BIOS (INT 16h) and
   the BIOS clock (INT 1Ah). bioskey(0) waits for a key and gives its scan
   code and character, bioskey(1) the same without taking it or 0 when none
   waits, bioskey(2) the shift keys; 10h-12h ask the enhanced keyboard's
   functions. biostime(0, 0) gives the ticks since midnight, 18.2 a second. */
#ifndef VGA_DOS_BIOS_H
#define VGA_DOS_BIOS_H
#include "vga_dos/linkage.h"
VGA_DOS_BEGIN
int bioskey(int command);
unsigned _bios_keybrd(unsigned command);
long biostime(int command, long ticks);
VGA_DOS_END
#define _KEYBRD_READ 0
#define _KEYBRD_READY 1
#define _KEYBRD_SHIFTSTATUS 2
#define _NKEYBRD_READ 0x10
#define _NKEYBRD_READY 0x11
#define _NKEYBRD_SHIFTSTATUS 0x12
#endif
