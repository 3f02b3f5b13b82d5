// Two faces on a dark red screen: the arrows move the first, D, U, L and R the
// second, 30 pixels a key. Every key code erases both, moves at most one and
// draws both again; Esc and one more key end the program.

#include <cstdint>

#include "dos/conio.h"
#include "vga_.h"

#include "faces.h"

int main() {
  uint16_t key = 0;
  int16_t sx1 = 20;
  int16_t sy1 = 20;
  int16_t sx2 = 57;
  // Past the right edge: the second face lands 141 columns into the next row.
  int16_t sy2 = 461;
  int16_t xx1;
  int16_t yy1;
  int16_t xx2;
  int16_t yy2;
  int16_t x;
  uint16_t y;
  uint16_t off;

  vga_setmode(0x13);
  // Red, blue, green: 236 dark yellow, 255 and 0 dark red, 185 dark green.
  vga_setpallet(236, 16, 0, 16);
  vga_setpallet(255, 16, 0, 0);
  vga_setpallet(0, 16, 0, 0);
  vga_setpallet(185, 0, 0, 16);

  yy1 = sy1;
  x = 0;
  off = 0;
  y = 0;
  xx1 = sx1;
  while (x <= 66) {
    if (y == 63) {
      x++;
      y = 0;
      xx1++;
      yy1 = sy1;
    }
    vga_setcolor(sprite1[off]);
    off++;
    vga_drawpixel(xx1, yy1);
    y++;
    yy1++;
  }

  yy2 = sy2;
  x = 0;
  off = 0;
  y = 0;
  xx2 = sx2;
  while (x <= 66) {
    if (y == 63) {
      x++;
      y = 0;
      xx2++;
      yy2 = sy2;
    }
    vga_setcolor(sprite2[off]);
    off++;
    vga_drawpixel(xx2, yy2);
    y++;
    yy2++;
  }

  while (key != 27) {
    key = getch();

    yy1 = sy1;
    x = 0;
    off = 0;
    y = 0;
    xx1 = sx1;
    while (x <= 66) {
      if (y == 63) {
        x++;
        y = 0;
        xx1++;
        yy1 = sy1;
      }
      vga_setcolor(0);
      vga_drawpixel(xx1, yy1);
      y++;
      yy1++;
    }

    yy2 = sy2;
    x = 0;
    off = 0;
    y = 0;
    xx2 = sx2;
    while (x <= 66) {
      if (y == 63) {
        x++;
        y = 0;
        xx2++;
        yy2 = sy2;
      }
      vga_setcolor(0);
      vga_drawpixel(xx2, yy2);
      y++;
      yy2++;
    }

    // Each binding clears key, so at most one fires in a pass.
    if (key == 80) {
      sx1 += 30;
      key = 0;
    }
    if (key == 72) {
      sx1 -= 30;
      key = 0;
    }
    if (key == 75) {
      sy1 -= 30;
      key = 0;
    }
    if (key == 77) {
      sy1 += 30;
      key = 0;
    }
    if (key == 68) {
      sx2 += 30;
      key = 0;
    }
    if (key == 85) {
      sx2 -= 30;
      key = 0;
    }
    if (key == 76) {
      sy2 -= 30;
      key = 0;
    }
    if (key == 82) {
      sy2 += 30;
      key = 0;
    }

    yy1 = sy1;
    x = 0;
    off = 0;
    y = 0;
    xx1 = sx1;
    while (x <= 66) {
      if (y == 63) {
        x++;
        y = 0;
        xx1++;
        yy1 = sy1;
      }
      vga_setcolor(sprite1[off]);
      off++;
      vga_drawpixel(xx1, yy1);
      y++;
      yy1++;
    }

    yy2 = sy2;
    x = 0;
    off = 0;
    y = 0;
    xx2 = sx2;
    while (x <= 66) {
      if (y == 63) {
        x++;
        y = 0;
        xx2++;
        yy2 = sy2;
      }
      vga_setcolor(sprite2[off]);
      off++;
      vga_drawpixel(xx2, yy2);
      y++;
      yy2++;
    }
  }

  getch();
  vga_setmode(3);
  return 0;
}
