/* DEEP.C -- counts down a tree of calls that has no bottom, as a recursion
   with its ending case left out does: each call keeps a row of its own on
   the stack until the stack runs out. A key starts it. */

#include <conio.h>
#include <dos.h>
#include <stdio.h>

int depth(int level)
{
    char row[256];

    row[level % 256] = (char)level;
    return depth(level + 1) + row[0];
}

int main(void)
{
    _AX = 0x03;
    geninterrupt(0x10);
    printf("A key to go down...");
    getch();
    return depth(0);
}
