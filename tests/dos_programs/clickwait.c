/* CLICKWAIT.C -- a wait on a flag that the mouse's event handler sets: the
   driver reset, a handler of our own for a press of the left button (INT 33h
   AX 0Ch), then a loop that calls nothing until the handler has run. */

#include <dos.h>
#include <stdio.h>

volatile int pressed = 0;

void far on_press(void)
{
    pressed = 1;
}

int main(void)
{
    union REGS r;
    struct SREGS s;

    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    r.x.ax = 0;
    int86(0x33, &r, &r);
    r.x.ax = 0x0C;
    r.x.cx = 0x02;              /* the left button's presses */
    r.x.dx = FP_OFF(on_press);
    segread(&s);
    s.es = FP_SEG(on_press);
    int86x(0x33, &r, &r, &s);
    r.x.ax = 1;
    int86(0x33, &r, &r);
    while (!pressed)
        ;
    r.x.ax = 3;
    int86(0x10, &r, &r);
    printf("pressed\n");
    return 0;
}
