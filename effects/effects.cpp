// Seven full-screen effects, one after another; Esc ends each and, in the last,
// the show.

#include <cstdint>

#include "dos/conio.h"
#include "dos/stdlib.h"
#include "vga_.h"

int main() {
  int16_t x;
  int16_t y;
  uint16_t color;
  int16_t key;
  int16_t n;
  uint16_t off;
  int16_t i;

  vga_setmode(0x13);
  color = 0;
  key = 0;

  // Colour cycle: whole-screen fills in 0..254, then round again.
  while (key != 27) {
    x = 0;
    y = 0;
    while (x <= 200) {
      vga_setcolor(color);
      vga_drawpixel(x, y);
      if (y == 320) {
        y = 0;
        x++;
      }
      y++;
    }
    color++;
    if (kbhit()) key = getch();
    if (color == 255) color = 0;
  }

  // Alternating stripes, vertical then horizontal, each held for a counted wait.
  key = 0;
  while (key != 27) {
    color = 1;
    x = 0;
    y = 0;
    while (y <= 320) {
      vga_setcolor(color);
      vga_drawpixel(x, y);
      if (x == 200) {
        x = 0;
        y++;
        color++;
      }
      x++;
    }
    delay(0, 50000000);
    color = 1;
    x = 0;
    y = 0;
    while (x <= 200) {
      vga_setcolor(color);
      vga_drawpixel(x, y);
      if (y == 320) {
        y = 0;
        x++;
        color++;
      }
      y++;
    }
    delay(0, 50000000);
    if (kbhit()) key = getch();
  }

  // Palette play over vertical stripes on a cleared screen.
  key = 0;
  off = 0;
  while (off <= 64000) {
    poke(0xA000, off, 0);
    off++;
  }
  color = 1;
  x = 0;
  y = 0;
  while (y <= 320) {
    vga_setcolor(color);
    vga_drawpixel(x, y);
    if (x == 200) {
      x = 0;
      y++;
      color++;
    }
    x++;
  }
  while (key != 27) {
    // The levels are drawn green, blue, red and the index last; y, x and color
    // hold them so the order does not rest on how the call's arguments are evaluated.
    y = rand() % 255;
    x = rand() % 255;
    color = rand() % 255;
    vga_setpallet(rand() % 255, color, x, y);
    if (kbhit()) key = getch();
  }

  // Palette play over horizontal stripes, drawn over the vertical ones.
  key = 0;
  color = 1;
  x = 0;
  y = 0;
  while (x <= 200) {
    vga_setcolor(color);
    vga_drawpixel(x, y);
    if (y == 320) {
      y = 0;
      x++;
      color++;
    }
    y++;
  }
  while (key != 27) {
    y = rand() % 255;
    x = rand() % 255;
    color = rand() % 255;
    vga_setpallet(rand() % 255, color, x, y);
    if (kbhit()) key = getch();
  }

  // Random pixels with palette play; the keyboard is polled every tenth pixel.
  key = 0;
  off = 0;
  while (off <= 64000) {
    poke(0xA000, off, 0);
    off++;
  }
  n = 0;
  while (key != 27) {
    vga_setcolor(rand() % 255);
    y = rand() % 320;
    x = rand() % 200;
    vga_drawpixel(x, y);
    y = rand() % 255;
    x = rand() % 255;
    color = rand() % 255;
    vga_setpallet(rand() % 255, color, x, y);
    if (n == 10) {
      if (kbhit()) key = getch();
      n = 0;
    }
    n++;
  }

  // Random pixels under the palette the previous effect left.
  key = 0;
  off = 0;
  while (off <= 64000) {
    poke(0xA000, off, 0);
    off++;
  }
  n = 0;
  while (key != 27) {
    vga_setcolor(rand() % 255);
    y = rand() % 320;
    x = rand() % 200;
    vga_drawpixel(x, y);
    if (n == 10) {
      if (kbhit()) key = getch();
      n = 0;
    }
    n++;
  }

  // Colour bands a quarter of the screen high, top to bottom and round again.
  key = 0;
  color = 0;
  off = 0;
  while (key != 27) {
    if (off == 64000) off = 0;
    i = 0;
    while (i <= 15999) {
      poke(0xA000, off, color);
      i++;
      off++;
    }
    color += 10;
    // After 250 the bands start again at 0, as the colour cycle does, rather than run on in 4, 14, 24...
    if (color > 250) color = 0;
    delay(0, 2000000);
    if (kbhit()) key = getch();
  }
  vga_setmode(3);
  exit(0);
}
