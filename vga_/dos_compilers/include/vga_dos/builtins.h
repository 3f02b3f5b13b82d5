/* What the DOS compilers of the time had built in, for programs written for
   them: the memory-model keywords (a pointer here reaches any address, so
   they say nothing), the interrupt keyword, the calling-convention keywords,
   and the pseudo-registers _AX to _DL that geninterrupt hands over. tools/dos-cc
   puts this before every source. */
#ifndef VGA_DOS_BUILTINS_H
#define VGA_DOS_BUILTINS_H

#define far
#define near
#define huge
#define _far
#define _near
#define _huge
#define __far
#define __near
#define __huge
#define interrupt
#define _interrupt
#define __interrupt
#define cdecl
#define _cdecl
#define _Cdecl
#define pascal
#define _pascal
#define _loadds
#define _saveregs
#define _export

#define __MSDOS__ 1

#include "registers.h"

#define _AX (dos_pseudo_registers.x.ax)
#define _BX (dos_pseudo_registers.x.bx)
#define _CX (dos_pseudo_registers.x.cx)
#define _DX (dos_pseudo_registers.x.dx)
#define _SI (dos_pseudo_registers.x.si)
#define _DI (dos_pseudo_registers.x.di)
#define _FLAGS (dos_pseudo_registers.x.flags)
#define _AL (dos_pseudo_registers.h.al)
#define _AH (dos_pseudo_registers.h.ah)
#define _BL (dos_pseudo_registers.h.bl)
#define _BH (dos_pseudo_registers.h.bh)
#define _CL (dos_pseudo_registers.h.cl)
#define _CH (dos_pseudo_registers.h.ch)
#define _DL (dos_pseudo_registers.h.dl)
#define _DH (dos_pseudo_registers.h.dh)
#define _ES (dos_pseudo_segments.es)
#define _DS (dos_pseudo_segments.ds)

#endif
