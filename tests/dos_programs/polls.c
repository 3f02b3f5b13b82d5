/* POLLS.C -- two clocks watched in one loop, as programs measure one by
   another. The vertical retraces (3DAh bit 3) counted until the BIOS's tick
   at 0040:006C has moved on 18 times, about a second; then the timer's
   channel 2 set to a 1 kHz square wave, its output's edges counted at port
   61h bit 5 over 18 ticks, with the input status read in the same loop.
   A VGA gives about 69 retraces in 18 ticks, and the wave about 1978 edges. */

#include <dos.h>
#include <conio.h>
#include <stdio.h>

#define TICKS (*(volatile unsigned int far *)0x0040006CL)
#define DIVISOR 1193   /* 1193182 / 1193 = 1000 Hz */

/* The tick count as it moves on. */
unsigned int next_tick(void)
{
    unsigned int now = TICKS, next;
    while ((next = TICKS) == now)
        ;
    return next;
}

/* The retraces that start within 18 ticks. */
int count_retraces(void)
{
    unsigned int start = next_tick();
    int retraces = 0;
    for (;;) {
        while (inp(0x3DA) & 8)
            ;
        while (!(inp(0x3DA) & 8))
            ;
        if (TICKS - start >= 18)
            return retraces;
        retraces++;
    }
}

void main(void)
{
    unsigned int start;
    int retraces, edges = 0, in_retrace = 0, level, last;

    printf("retraces in 18 ticks: %d\n", count_retraces());

    outp(0x43, 0xB6);           /* channel 2, low then high byte, square wave */
    outp(0x42, DIVISOR & 0xFF);
    outp(0x42, DIVISOR >> 8);
    outp(0x61, inp(0x61) | 1);  /* its gate on, the speaker off */
    retraces = 0;
    last = inp(0x61) & 0x20;
    start = next_tick();
    while (TICKS - start < 18) {
        if (inp(0x3DA) & 8) {
            if (!in_retrace) retraces++;
            in_retrace = 1;
        } else {
            in_retrace = 0;
        }
        level = inp(0x61) & 0x20;
        if (level != last) edges++;
        last = level;
    }
    outp(0x61, inp(0x61) & ~1);
    printf("channel 2 edges in 18 ticks: %d, retraces beside them: %d\n", edges, retraces);
    getch();
}
