/* COMPUTE.C -- a computation that calls nothing, timed by the BIOS's tick:
   the numbers below 50000 summed into a long, as many rounds as the command
   line says (2 without), then the sum and the ticks it took, in columns of
   a fixed width. */

#include <stdio.h>
#include <stdlib.h>
#include <dos.h>

#define BIOS_TICKS (*(volatile unsigned long far *)0x0040006CL)

int main(int argc, char *argv[])
{
    unsigned long start;
    unsigned int i, count = 50000u;
    long sum = 0;
    int round, rounds = argc > 1 ? atoi(argv[1]) : 2;

    start = BIOS_TICKS;
    for (round = 0; round < rounds; round++)
        for (i = 0; i < count; i++)
            sum += i;
    printf("sum %11ld in %5lu ticks\n", sum, BIOS_TICKS - start);
    return 0;
}
