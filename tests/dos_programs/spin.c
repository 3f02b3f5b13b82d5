/* SPIN.C -- a program that never ends by itself: mode 13h, a bar drawn,
   one look at the keyboard (where a key script takes its first step), then
   a loop that calls nothing and spins for ever. Only the person's controls
   stop it: a pause, or the run's end. */

#include <dos.h>
#include <conio.h>

int main(void)
{
    unsigned char far *vga = (unsigned char far *)MK_FP(0xA000, 0);
    unsigned int x;

    _AX = 0x13;
    geninterrupt(0x10);
    for (x = 0; x < 320 * 20; x++)
        vga[x] = 40;
    kbhit();
    for (;;)
        ;
}
