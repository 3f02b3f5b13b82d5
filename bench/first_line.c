/* FIRST_LINE.C -- a line on standard output as soon as it runs, then a wait
   for a key. Beside a display the program runs once the display has opened,
   and the display shows its first frame at once: the time to the line is the
   time to that frame. */

#include <stdio.h>
#include <conio.h>

void main(void)
{
    printf("running\n");
    getch();
}
