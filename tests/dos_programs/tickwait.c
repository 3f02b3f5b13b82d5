/* TICKWAIT.C -- a wait on a flag that a timer handler changes: a handler on
   the BIOS's user hook (INT 1Ch) counts the ticks, and the program spins in
   a loop that calls nothing until two seconds (36 ticks) have passed, then
   says how many turns the loop made meanwhile. */

#include <dos.h>
#include <stdio.h>

void interrupt (*old_user_hook)();
volatile unsigned int ticks = 0;

void interrupt tick_handler()
{
    ticks++;
    old_user_hook();
}

int main(void)
{
    unsigned long turns = 0;

    old_user_hook = getvect(0x1C);
    setvect(0x1C, tick_handler);
    while (ticks < 36)
        turns++;
    setvect(0x1C, old_user_hook);
    printf("%u ticks after %lu turns\n", ticks, turns);
    return 0;
}
