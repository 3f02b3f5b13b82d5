/* KEYMOUSE.C -- the keyboard BIOS's two sets of functions side by side, and
   the mouse driver as a program finds it loaded. F11 and F12 wait in the
   buffer ahead of a letter: INT 16h AH 01h and 00h pass over them, AH 10h
   gives them. The grey keys of a 101-key keyboard through AH 10h and AH 00h.
   The pointer shown with AX 1 and no reset first, drawn through AX 0Ah's
   masks; the driver's reset (AX 0) and its software reset (AX 21h). */

#include <dos.h>
#include <conio.h>
#include <stdio.h>

unsigned bios_key(int function)
{
    union REGS r;
    r.h.ah = function;
    int86(0x16, &r, &r);
    return r.x.ax;
}

/* AH 01h or 11h until a key waits: the one it gives, still in the buffer. */
unsigned waiting_key(int function)
{
    union REGS r;
    do {
        r.h.ah = function;
        int86(0x16, &r, &r);
    } while (r.x.flags & 0x40);
    return r.x.ax;
}

void mouse(union REGS *r, unsigned ax)
{
    r->x.ax = ax;
    int86(0x33, r, r);
}

int main(void)
{
    union REGS r;
    unsigned first, second;

    r.x.ax = 3;
    int86(0x10, &r, &r);
    /* f11 f12 a, typed ahead */
    first = waiting_key(0x01);
    second = bios_key(0x00);
    printf("ah 01h %04X, ah 00h %04X\n", first, second);
    /* f11 f12 b */
    first = waiting_key(0x11);
    printf("ah 11h %04X, ah 10h %04X", first, bios_key(0x10));
    printf(" %04X %04X\n", bios_key(0x10), bios_key(0x10));
    /* grey-up grey-enter grey-slash, then the same again */
    printf("ah 10h %04X", bios_key(0x10));
    printf(" %04X", bios_key(0x10));
    printf(" %04X\n", bios_key(0x10));
    printf("ah 00h %04X", bios_key(0x00));
    printf(" %04X", bios_key(0x00));
    printf(" %04X\n", bios_key(0x00));

    /* the pointer, never reset */
    mouse(&r, 3);
    printf("loaded: at %u,%u buttons %u\n", r.x.cx, r.x.dx, r.x.bx);
    r.x.bx = 0;
    r.x.cx = 0xF000;
    r.x.dx = 0x0E18;
    mouse(&r, 0x0A);
    mouse(&r, 1);
    r.x.cx = 200;
    r.x.dx = 40;
    mouse(&r, 4);
    printf("shown at 200,40 as a yellow arrow\n");
    getch();

    mouse(&r, 0x21);
    printf("software reset: ax %04X bx %u\n", r.x.ax, r.x.bx);
    mouse(&r, 0);
    printf("reset: ax %04X bx %u", r.x.ax, r.x.bx);
    mouse(&r, 3);
    printf(" at %u,%u\n", r.x.cx, r.x.dx);
    mouse(&r, 1);
    printf("shown again with the inverted cell\n");
    getch();
    return 0;
}
