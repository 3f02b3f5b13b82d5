/* FARPOKE.C -- what a program written for a VESA card does on a plain VGA
   here: it asks for mode 101h (INT 10h AX 4F02h), which this PC lacks, and
   then stores through a far literal of a segment that names no memory here. */

#include <dos.h>

int main(void)
{
    union REGS r;
    unsigned char far *bank = (unsigned char far *)0x12340000L;

    r.x.ax = 0x4F02;
    r.x.bx = 0x101;
    int86(0x10, &r, &r);
    *bank = 15;
    return 0;
}
