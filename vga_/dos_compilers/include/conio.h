/* conio.h of the DOS compilers of the time: the console, and the ports as
   Microsoft's and Watcom's compilers declared them here. */
#ifndef VGA_DOS_CONIO_H
#define VGA_DOS_CONIO_H
#include "vga_dos/console.h"
#include "vga_dos/ports.h"
#endif
