/* Interrupt calls and interrupt vectors. An interrupt the PC's BIOS, DOS or
   mouse driver lacks, or one of their functions it lacks, is a trace line
   ("unsupported int 10 ax=4f02") and does nothing. A handler set for the
   timer (08h) or its user hook (1Ch) runs on the program's thread at the
   timer's rate, whenever the program calls the platform. */
#ifndef VGA_DOS_INTERRUPTS_H
#define VGA_DOS_INTERRUPTS_H
#include "linkage.h"
#include "registers.h"
VGA_DOS_BEGIN
int int86(int number, union REGS *in, union REGS *out);
int int86x(int number, union REGS *in, union REGS *out, struct SREGS *segments);
int intdos(union REGS *in, union REGS *out);
int intdosx(union REGS *in, union REGS *out, struct SREGS *segments);
int int386(int number, union REGS *in, union REGS *out);
int int386x(int number, union REGS *in, union REGS *out, struct SREGS *segments);
void intr(int number, struct REGPACK *registers);
/* Calls the interrupt with the pseudo-registers _AX to _DL, _ES and _DS. */
void geninterrupt(int number);
void segread(struct SREGS *segments);
/* The interrupt flag, as CLI and STI set it: timer handlers wait while it is clear. */
void disable(void);
void enable(void);
void _disable(void);
void _enable(void);

typedef void (*dos_vector_handler)(void);
dos_vector_handler dos_get_vector(int number);
void dos_set_vector(int number, dos_vector_handler handler);
VGA_DOS_END

#ifdef __cplusplus
/* Handlers in C++ were declared either way, with (...) or with (). */
struct dos_vector {
  dos_vector_handler handler;
  operator dos_vector_handler() const { return handler; }
  typedef void (*with_arguments)(...);
  operator with_arguments() const { return reinterpret_cast<with_arguments>(handler); }
};
inline dos_vector getvect(int number) { dos_vector vector = {dos_get_vector(number)}; return vector; }
inline void setvect(int number, void (*handler)()) { dos_set_vector(number, handler); }
inline void setvect(int number, void (*handler)(...)) {
  dos_set_vector(number, reinterpret_cast<dos_vector_handler>(handler));
}
inline dos_vector _dos_getvect(unsigned number) { return getvect(static_cast<int>(number)); }
inline void _dos_setvect(unsigned number, void (*handler)()) { setvect(static_cast<int>(number), handler); }
inline void _dos_setvect(unsigned number, void (*handler)(...)) { setvect(static_cast<int>(number), handler); }
inline void _chain_intr(void (*handler)()) { handler(); }
inline void _chain_intr(void (*handler)(...)) { handler(); }
#else
#define getvect(number) ((void (*)())dos_get_vector(number))
#define setvect(number, handler) dos_set_vector((number), (dos_vector_handler)(handler))
#define _dos_getvect(number) ((void (*)())dos_get_vector(number))
#define _dos_setvect(number, handler) dos_set_vector((number), (dos_vector_handler)(handler))
#define _chain_intr(handler) ((void (*)(void))(handler))()
#endif
#endif
