/* READS.C -- what is typed, read back in capitals: a line a character at a
   time through getchar, then a block of up to 8 bytes through fread. */

#include <ctype.h>
#include <dos.h>
#include <stdio.h>

int main(void)
{
    char block[8];
    size_t count, i;
    int c;

    _AX = 0x03;
    geninterrupt(0x10);
    printf("A line? ");
    while ((c = getchar()) != EOF && c != '\n')
        putchar(toupper(c));
    printf("\nA block? ");
    count = fread(block, 1, sizeof block, stdin);
    for (i = 0; i < count; i++)
        putchar(toupper(block[i]));
    return 0;
}
