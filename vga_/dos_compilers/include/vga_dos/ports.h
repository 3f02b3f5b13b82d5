/* The I/O ports, by the names each compiler gave them: the byte and the
   16-bit word at a port (a word's high byte at the next port). */
#ifndef VGA_DOS_PORTS_H
#define VGA_DOS_PORTS_H
#include "linkage.h"
VGA_DOS_BEGIN
int inp(unsigned port);
unsigned inpw(unsigned port);
int outp(unsigned port, int value);
unsigned outpw(unsigned port, unsigned value);
int _inp(unsigned port);
unsigned _inpw(unsigned port);
int _outp(unsigned port, int value);
unsigned _outpw(unsigned port, unsigned value);
unsigned char inportb(int port);
int inport(int port);
void outportb(int port, unsigned char value);
void outport(int port, int value);
VGA_DOS_END
#endif
