/* VGASTATE.C -- what the video BIOS leaves in the VGA's registers: the CRTC's
   cursor lines (0Ah, 0Bh) for shapes given in a CGA's 8 lines, as INT 10h
   AH 01h moves them onto text mode's 16, and in mode 13h; the DAC's index at
   3C8h after the blocks of AX 1012h and 1017h; and DAC registers past 63,
   which a switch from mode 13h to mode 3 leaves as mode 13h had them. The
   last shape given shows. Any key quits. */

#include <dos.h>
#include <conio.h>
#include <stdio.h>

unsigned char levels[4 * 3];

unsigned crtc(int index)
{
    outp(0x3D4, index);
    return inp(0x3D5);
}

void set_mode(int mode)
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

void show_dac(int index)
{
    int red, green, blue;
    outp(0x3C7, index);
    red = inp(0x3C9);
    green = inp(0x3C9);
    blue = inp(0x3C9);
    printf(" %u:%02X%02X%02X", index, red, green, blue);
}

/* Four registers from first set or read through AX 1012h or 1017h, and the DAC's index and state after. */
void dac_block(unsigned function, unsigned first)
{
    union REGS r;
    struct SREGS s;
    r.x.ax = function;
    r.x.bx = first;
    r.x.cx = 4;
    s.es = FP_SEG(levels);
    r.x.dx = FP_OFF(levels);
    int86x(0x10, &r, &r, &s);
    printf("after %04Xh from %u, 4 registers: 3C8h %u 3C7h %u\n", function, first, inp(0x3C8), inp(0x3C7) & 3);
}

int main(void)
{
    static unsigned shapes[] = {0x0607, 0x0007, 0x0307, 0x0407, 0x0105, 0x0E0F, 0x0F0F, 0x0E0D, 0x2000, 0x0007};
    union REGS r;
    unsigned i, start, end, shape;

    set_mode(0x13);
    start = crtc(0x0A);
    end = crtc(0x0B);
    shape = *(unsigned short far *)MK_FP(0x40, 0x60);
    set_mode(3);
    printf("mode 13h: 0Ah %02X 0Bh %02X 0040:0060 %04X\n", start, end, shape);
    printf("after mode 13h, DAC");
    show_dac(64);
    show_dac(100);
    show_dac(200);
    show_dac(255);
    printf("\n");

    for (i = 0; i < sizeof shapes / sizeof shapes[0]; i++) {
        r.h.ah = 0x01;
        r.x.cx = shapes[i];
        int86(0x10, &r, &r);
        r.h.ah = 0x03;
        r.h.bh = 0;
        int86(0x10, &r, &r);
        printf("shape %04X: 0Ah %02X 0Bh %02X, ah 03h %04X\n", shapes[i], crtc(0x0A), crtc(0x0B), r.x.cx);
    }

    for (i = 0; i < sizeof levels; i++)
        levels[i] = i;
    dac_block(0x1012, 10);
    dac_block(0x1017, 20);
    getch();
    return 0;
}
