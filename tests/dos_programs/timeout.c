/* TIMEOUT.C -- a question that must be answered in time: the PIT at its
   fastest and a handler on the BIOS's user hook, INT 1Ch, that counts its
   ticks and ends the program with exit(4) once they reach the limit, even
   while scanf waits for the answer. */

#include <dos.h>
#include <stdio.h>
#include <stdlib.h>

#define LIMIT 2

volatile unsigned int ticks = 0;

void interrupt tick_handler()
{
    if (++ticks >= LIMIT)
        exit(4);
}

int main(void)
{
    int answer = 0;

    _AX = 0x03;
    geninterrupt(0x10);
    setvect(0x1C, tick_handler);
    disable();
    outportb(0x43, 0x36);
    outportb(0x40, 2);          /* 1193182 / 2: a tick every 1.7 us */
    outportb(0x40, 0);
    enable();
    printf("Quick, a number? ");
    scanf("%d", &answer);
    printf("\n%d, in time\n", answer);
    return 0;
}
