/* The register sets that interrupt calls hand over: union REGS as the
   compilers of the time had it, with x and w holding the 16-bit registers
   (and x.eax the 32-bit ones of a DOS extender's compiler) and h their
   bytes; struct SREGS with the segments; struct REGPACK for intr. */
#ifndef VGA_DOS_REGISTERS_H
#define VGA_DOS_REGISTERS_H

struct WORDREGS {
  union { unsigned int eax; unsigned short ax; };
  union { unsigned int ebx; unsigned short bx; };
  union { unsigned int ecx; unsigned short cx; };
  union { unsigned int edx; unsigned short dx; };
  union { unsigned int esi; unsigned short si; };
  union { unsigned int edi; unsigned short di; };
  /* Nonzero when the call set the carry flag (an error). */
  unsigned int cflag;
  unsigned int flags;
};

struct BYTEREGS {
  unsigned char al, ah, al_upper[2];
  unsigned char bl, bh, bl_upper[2];
  unsigned char cl, ch, cl_upper[2];
  unsigned char dl, dh, dl_upper[2];
};

union REGS {
  struct WORDREGS x;
  struct WORDREGS w;
  struct BYTEREGS h;
};

struct SREGS {
  unsigned short es, cs, ss, ds, fs, gs;
};

struct REGPACK {
  unsigned short r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};

/* The pseudo-registers _AX to _DL, _ES and _DS (builtins.h): what
   geninterrupt hands over, and what a handler the mouse driver calls finds. */
#ifdef __cplusplus
extern "C" {
#endif
extern union REGS dos_pseudo_registers;
extern struct SREGS dos_pseudo_segments;
#ifdef __cplusplus
}
#endif

#endif
