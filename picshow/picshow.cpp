// Shows a greyscale picture under a grey palette. The arrows move it, c clears
// the screen, a key still waiting after the frame's read beeps, and every fifth
// frame from the sixth on sets 2001 palette registers at random. Esc ends it.

#include <array>
#include <cstdint>

#include "dos/conio.h"
#include "dos/dos.h"
#include "dos/stdlib.h"
#include "dos/time.h"
#include "vga_.h"

// 256 grey triples: triple i holds i >> 2 three times.
static constexpr std::array<int16_t, 768> pal = [] {
  std::array<int16_t, 768> levels{};
  for (int i = 0; i < 768; ++i) levels[i] = static_cast<int16_t>((i / 3) >> 2);
  return levels;
}();

// 124 rows of 114 grey levels, then two zero bytes.
static const unsigned char image[14138] = {
#include "image.inc"
};

static void clear() {
  int16_t x = 0;
  int16_t y = 0;
  while (x <= 200) {
    if (y == 320) {
      x++;
      y = 0;
    }
    vga_setcolor(0);
    vga_drawpixel(x, y);
    y++;
  }
}

int main() {
  int16_t sx, sy, xx, yy, x, y, o, c, r, g, b, key;
  uint16_t off, color;

  sy = 1;
  sx = 1;
  srand(static_cast<uint16_t>(time(nullptr)));
  vga_setmode(0x13);

  o = 0;
  for (c = 0; c <= 255; c++) {
    r = pal[o];
    g = pal[o + 1];
    b = pal[o + 2];
    o += 3;
    vga_setpallet(c, r, g, b);
  }

  yy = sy;
  x = 0;
  off = 0;
  y = 0;
  xx = sx;
  while (x <= 114) {
    if (y == 114) {
      x++;
      y = 0;
      xx++;
      yy = sy;
    }
    vga_setcolor(image[off]);
    off++;
    vga_drawpixel(xx, yy);
    y++;
    yy++;
  }

  getch();
  key = 0;
  color = 0;

  while (key != 27) {
    yy = sy;
    x = 0;
    off = 0;
    y = 0;
    xx = sx;
    while (x <= 114) {
      if (y == 114) {
        x++;
        y = 0;
        xx++;
        yy = sy;
      }
      vga_setcolor(image[off]);
      off++;
      vga_drawpixel(xx, yy);
      y++;
      yy++;
    }

    if (color == 5) {
      for (color = 0; color <= 2000; color++) {
        r = rand() % 64;
        g = rand() % 64;
        b = rand() % 64;
        c = rand() % 256;
        vga_setpallet(c, r, g, b);
      }
      color = 0;
    }

    if (kbhit()) key = getch();
    if (key == 99) {
      clear();
      key = 0;
    }
    if (kbhit()) {
      sound(500);
      delay(100);
      nosound();
    }

    if (key == 80 && xx < 196) {
      sx += 10;
      key = 0;
    }
    if (key == 72 && xx > 116) {
      sx -= 10;
      key = 0;
    }
    if (key == 75 && yy > 2) {
      sy -= 10;
      key = 0;
    }
    if (key == 77 && yy < 202) {
      sy += 10;
      key = 0;
    }

    color++;
  }

  getch();
  vga_setmode(3);
  return 0;
}
