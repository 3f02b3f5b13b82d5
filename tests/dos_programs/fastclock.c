/* FASTCLOCK.C -- the timer at 1000 interrupts a second: the PIT's channel 0
   loaded with 1193, a handler of our own on INT 08h that counts each
   interrupt and passes one in every 65536/1193 to the BIOS's, so that the
   BIOS's tick keeps its 18.2 a second. The program waits, in a loop that
   calls nothing, for its handler to count 1000, then says how many of the
   BIOS's ticks at 0040:006C passed meanwhile: a second's 18. */

#include <dos.h>
#include <stdio.h>

#define DIVISOR 1193
#define BIOS_TICKS (*(volatile unsigned long far *)0x0040006CL)

void interrupt (*old_timer)();
volatile unsigned long interrupts = 0;
unsigned long owed = 0;   /* PIT counts since the BIOS's last tick */

void interrupt timer_handler()
{
    interrupts++;
    owed += DIVISOR;
    if (owed >= 65536L) {
        owed -= 65536L;
        old_timer();
    } else
        outportb(0x20, 0x20);   /* end of interrupt */
}

void set_timer_divisor(unsigned int divisor)
{
    disable();
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
    enable();
}

int main(void)
{
    unsigned long start, passed;

    old_timer = getvect(0x08);
    setvect(0x08, timer_handler);
    set_timer_divisor(DIVISOR);
    start = BIOS_TICKS;
    while (interrupts < 1000)
        ;
    passed = BIOS_TICKS - start;
    set_timer_divisor(0);
    setvect(0x08, old_timer);
    printf("%lu interrupts in %lu BIOS ticks\n", interrupts, passed);
    return 0;
}
