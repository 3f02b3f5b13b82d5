// The C library of the DOS compilers of the time, for programs written for
// them: what their headers (dos_compilers/include/) declare, with C linkage, on the
// platform's services. Each definition is weak, as each function of those
// libraries was a module of its own: a program that defines a function of the
// same name uses its own.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "dos/bios_data_area.h"
#include "dos/clocks.h"
#include "dos/far_memory.h"
#include "dos_compilers/include/vga_dos/console.h"
#include "dos_compilers/include/vga_dos/far_heap.h"
#include "dos_compilers/include/vga_dos/far_memory.h"
#include "dos_compilers/include/vga_dos/interrupts.h"
#include "dos_compilers/include/vga_dos/ports.h"
#include "dos_compilers/include/vga_dos/registers.h"
#include "dos_compilers/include/vga_dos/timing.h"
#include "dos/host.h"
#include "dos/interrupts.h"
#include "dos/low_memory.h"
#include "dos/ports.h"
#include "dos/services.h"
#include "dos/teletype.h"
#include "dos/text_window.h"
#include "dos/timer_interrupts.h"
#include "machine/address_space.h"
#include "machine/memory.h"
#include "machine/processor.h"

// The compilers' stdlib.h, time.h and bios.h, whose C library's names their
// headers give these names (see dos_compilers/include/stdlib.h and time.h).
extern "C" {
// Being inside the braces of an extern "C" block, this and the next line define the storage and do
// not merely declare it. geninterrupt passes both to the interrupt and puts the results back in
// them, so a value stays until the next assignment or interrupt.
union REGS dos_pseudo_registers;
struct SREGS dos_pseudo_segments;
int dos_rand(void);
void dos_srand(unsigned seed);
char* itoa(int value, char* text, int radix);
char* ltoa(long value, char* text, int radix);
char* ultoa(unsigned long value, char* text, int radix);
time_t dos_time(time_t* seconds);
clock_t dos_clock(void);
int bioskey(int command);
unsigned _bios_keybrd(unsigned command);
long biostime(int command, long ticks);
}

// Calls between the functions below go through the weak names as well: a program that defines its
// own getch has it used by getche too.
#define WEAK __attribute__((weak))

// MK_FP's constant form in the headers gives the addresses the views are mapped at.
static_assert([] {
  // Each segment is tried with each offset, up to FFFF:FFFF, which lies past the first megabyte
  // (FFFF0h + FFFFh = 10FFEFh), so the macro and machine::host_address have to agree there as
  // well.
  for (uint16_t segment : {0x0000, 0x0040, 0x0100, 0x1000, 0x9FFF, 0xA000, 0xB000, 0xB800, 0xC000, 0xF000, 0xFFFF}) {
    for (uint16_t offset : {0x0000, 0x006C, 0xFFFF}) {
      if (VGA_DOS_FAR_ADDRESS(segment, offset) != machine::host_address(segment, offset)) return false;
    }
  }
  return true;
}());

namespace {

// Copies just the registers that union REGS carries. BP keeps its default, and so do DS and ES
// when segments is null, as in the calls that take no SREGS.
dos::Registers registers_of(const union REGS& in, const struct SREGS* segments) {
  dos::Registers registers;
  registers.ax = in.x.ax;
  registers.bx = in.x.bx;
  registers.cx = in.x.cx;
  registers.dx = in.x.dx;
  registers.si = in.x.si;
  registers.di = in.x.di;
  if (segments) {
    registers.ds = segments->ds;
    registers.es = segments->es;
  }
  return registers;
}

// The reverse of registers_of, with the flags added. Without a segments block, the DS and ES that
// the interrupt returned are dropped.
void give_back(const dos::Registers& registers, union REGS& out, struct SREGS* segments) {
  out.x.ax = registers.ax;
  out.x.bx = registers.bx;
  out.x.cx = registers.cx;
  out.x.dx = registers.dx;
  out.x.si = registers.si;
  out.x.di = registers.di;
  out.x.cflag = registers.carry ? 1 : 0;
  // Carry is bit 0 and zero is bit 6 of the processor's flags register, so both set give 41h. The
  // other flag bits read as 0.
  out.x.flags = (registers.carry ? 0x01u : 0u) | (registers.zero ? 0x40u : 0u);
  if (segments) {
    segments->ds = registers.ds;
    segments->es = registers.es;
  }
}

// The common path of int86, intdos, int386 and their x forms. The input is copied whole before the
// output is written, so in and out may be the same union, as programs often pass it. The number is
// cut to a byte, and AX is also the return value.
int call_interrupt(int number, union REGS* in, union REGS* out, struct SREGS* segments) {
  dos::Registers registers = registers_of(*in, segments);
  dos::run_interrupt(static_cast<uint8_t>(number), registers);
  give_back(registers, *out, segments);
  return registers.ax;
}

// A character ungetch pushed back for the next getch.
std::optional<int> pushed_back;

// Writes the digits backwards into a local buffer and then copies them out in reading order. With
// 26 in base 16 the remainders are 10 ('a') and then 1, and the text is "1a". A radix outside 2 to
// 36 gives an empty text. No size is passed, so the caller's buffer has to hold the sign, the
// digits and the ending zero.
char* to_text(unsigned long long magnitude, bool negative, char* text, int radix) {
  if (radix < 2 || radix > 36) {
    *text = '\0';
    return text;
  }
  // The longest case is a 64-bit magnitude in base 2, which takes 64 digits.
  char digits[72];
  int count = 0;
  // The test comes after the first digit, so that zero is written as "0" and not as an empty text.
  do {
    unsigned digit = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  char* out = text;
  if (negative) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return text;
}

// The byte or word at segment:offset, low memory brought up to date first.
uint8_t* accessed_bytes(unsigned segment, unsigned offset) {
  // Both halves are cut to 16 bits first, so an offset past FFFFh wraps within its segment.
  uint32_t physical = machine::physical_address(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset));
  if (physical < machine::low_memory_size) dos::before_low_memory_access(physical);
  return dos::far_bytes(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset));
}

// The closing half of accessed_bytes: peek and poke call it with the same address once they have
// read or written, so that the platform can act on the finished access.
void accessed(unsigned segment, unsigned offset) {
  if (machine::physical_address(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset)) <
      machine::low_memory_size) {
    dos::after_low_memory_access();
  }
}

// A pointer that maps back to a physical address is stored through machine::store_byte, as a write
// to the PC's own memory; any other pointer takes a plain store.
void store_far_byte(uint8_t* byte, uint8_t value) {
  uint32_t physical;
  if (machine::physical_address_of(reinterpret_cast<uintptr_t>(byte), physical)) {
    machine::store_byte(physical, value);
  } else {
    *byte = value;
  }
}

}  // namespace

extern "C" {

WEAK int int86(int number, union REGS* in, union REGS* out) { return call_interrupt(number, in, out, nullptr); }
WEAK int int86x(int number, union REGS* in, union REGS* out, struct SREGS* segments) {
  return call_interrupt(number, in, out, segments);
}
WEAK int intdos(union REGS* in, union REGS* out) { return call_interrupt(0x21, in, out, nullptr); }
WEAK int intdosx(union REGS* in, union REGS* out, struct SREGS* segments) {
  return call_interrupt(0x21, in, out, segments);
}
WEAK int int386(int number, union REGS* in, union REGS* out) { return call_interrupt(number, in, out, nullptr); }
WEAK int int386x(int number, union REGS* in, union REGS* out, struct SREGS* segments) {
  return call_interrupt(number, in, out, segments);
}

// Copies the registers itself instead of using call_interrupt, because a REGPACK also carries BP,
// which that path leaves out. Every register goes back into the same block, so the input values
// are overwritten.
WEAK void intr(int number, struct REGPACK* pack) {
  dos::Registers registers;
  registers.ax = pack->r_ax;
  registers.bx = pack->r_bx;
  registers.cx = pack->r_cx;
  registers.dx = pack->r_dx;
  registers.bp = pack->r_bp;
  registers.si = pack->r_si;
  registers.di = pack->r_di;
  registers.ds = pack->r_ds;
  registers.es = pack->r_es;
  dos::run_interrupt(static_cast<uint8_t>(number), registers);
  pack->r_ax = registers.ax;
  pack->r_bx = registers.bx;
  pack->r_cx = registers.cx;
  pack->r_dx = registers.dx;
  pack->r_bp = registers.bp;
  pack->r_si = registers.si;
  pack->r_di = registers.di;
  pack->r_ds = registers.ds;
  pack->r_es = registers.es;
  pack->r_flags = static_cast<unsigned short>((registers.carry ? 0x01 : 0) | (registers.zero ? 0x40 : 0));
}

// The pseudo-registers are input and output at once: what the program put in them goes in, and it
// finds the results in the same place afterwards.
WEAK void geninterrupt(int number) {
  call_interrupt(number, &dos_pseudo_registers, &dos_pseudo_registers, &dos_pseudo_segments);
}

// The segment registers of a program that has no segments of its own.
WEAK void segread(struct SREGS* segments) { *segments = SREGS{}; }

// These four pass a plain on or off. No count of nested calls is kept here, so a routine that
// disables and then enables leaves interrupts on even if its caller had them off.
WEAK void disable(void) { dos::set_interrupt_flag(false); }
WEAK void enable(void) { dos::set_interrupt_flag(true); }
WEAK void _disable(void) { dos::set_interrupt_flag(false); }
WEAK void _enable(void) { dos::set_interrupt_flag(true); }

WEAK dos_vector_handler dos_get_vector(int number) {
  dos::service_called();
  return dos::vector(static_cast<uint8_t>(number));
}
WEAK void dos_set_vector(int number, dos_vector_handler handler) {
  dos::service_called();
  dos::set_vector(static_cast<uint8_t>(number), handler);
}

WEAK int inp(unsigned port) { return dos::read_port(static_cast<uint16_t>(port)); }
// The low byte is read in a statement of its own, because the operands of | have no fixed order
// and a port read can change the device's state. The second port is cut to 16 bits, so FFFFh is
// followed by 0.
WEAK unsigned inpw(unsigned port) {
  unsigned low = dos::read_port(static_cast<uint16_t>(port));
  return low | unsigned{dos::read_port(static_cast<uint16_t>(port + 1))} << 8;
}
WEAK int outp(unsigned port, int value) {
  dos::write_port(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  return value;
}
// Low byte to the port, then high byte to the next one. VGA code relies on this order to set an
// index and its data in one call: outpw(0x3C4, 0x0F02) writes 02h to 3C4h, selecting the register,
// and then 0Fh to 3C5h.
WEAK unsigned outpw(unsigned port, unsigned value) {
  dos::write_port(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  dos::write_port(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  return value;
}
WEAK int _inp(unsigned port) { return inp(port); }
WEAK unsigned _inpw(unsigned port) { return inpw(port); }
WEAK int _outp(unsigned port, int value) { return outp(port, value); }
WEAK unsigned _outpw(unsigned port, unsigned value) { return outpw(port, value); }
WEAK unsigned char inportb(int port) { return static_cast<unsigned char>(inp(static_cast<unsigned>(port))); }
// Reads a word, where inportb reads a byte. The result is not sign-extended: FFFFh comes back as
// 65535, not -1.
WEAK int inport(int port) { return static_cast<int>(inpw(static_cast<unsigned>(port))); }
WEAK void outportb(int port, unsigned char value) { outp(static_cast<unsigned>(port), value); }
WEAK void outport(int port, int value) { outpw(static_cast<unsigned>(port), static_cast<unsigned>(value)); }

WEAK void* dos_far_pointer(unsigned segment, unsigned offset) {
  return dos::program_pointer(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset));
}
WEAK unsigned dos_segment_of(const volatile void* pointer) { return dos::segment_of(pointer); }
WEAK unsigned dos_offset_of(const volatile void* pointer) { return dos::offset_of(pointer); }

// Reads the low byte first and joins the two: 34h and 12h give 1234h. The cast to 16 bits with
// sign makes FFFFh come back as -1, as a 16-bit int would have been.
WEAK int peek(unsigned segment, unsigned offset) {
  machine::spend_cycles(machine::cost::poke);
  uint8_t* low = accessed_bytes(segment, offset);
  // The offset wraps, so the word at offset FFFFh takes its high byte from offset 0 of the same
  // segment.
  uint8_t* high = dos::far_bytes(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset + 1));
  int value = static_cast<int16_t>(*low | *high << 8);
  accessed(segment, offset);
  return value;
}
WEAK char peekb(unsigned segment, unsigned offset) {
  machine::spend_cycles(machine::cost::poke);
  char value = static_cast<char>(*accessed_bytes(segment, offset));
  accessed(segment, offset);
  return value;
}
// Both bytes are stored before accessed is called, so the platform is told of the word once and
// not while it is half written.
WEAK void poke(unsigned segment, unsigned offset, int value) {
  machine::spend_cycles(machine::cost::poke);
  store_far_byte(accessed_bytes(segment, offset), static_cast<uint8_t>(value));
  store_far_byte(dos::far_bytes(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset + 1)),
                 static_cast<uint8_t>(value >> 8));
  accessed(segment, offset);
}
WEAK void pokeb(unsigned segment, unsigned offset, char value) {
  machine::spend_cycles(machine::cost::poke);
  store_far_byte(accessed_bytes(segment, offset), static_cast<uint8_t>(value));
  accessed(segment, offset);
}

WEAK void movedata(unsigned source_segment, unsigned source_offset, unsigned target_segment, unsigned target_offset,
                   size_t size) {
  dos::service_called();
  // The parameters name the source first, while copy_far takes the target first.
  dos::copy_far(dos::program_pointer(static_cast<uint16_t>(target_segment), static_cast<uint16_t>(target_offset)),
                dos::program_pointer(static_cast<uint16_t>(source_segment), static_cast<uint16_t>(source_offset)),
                size);
}
WEAK void* _fmemset(void* target, int value, size_t size) {
  dos::service_called();
  dos::fill_far(target, static_cast<uint8_t>(value), size);
  return target;
}
WEAK void* _fmemcpy(void* target, const void* source, size_t size) {
  dos::service_called();
  dos::copy_far(target, source, size);
  return target;
}
WEAK void* _fmemmove(void* target, const void* source, size_t size) {
  dos::service_called();
  dos::copy_far(target, source, size);
  return target;
}
// Compares unsigned bytes, so 80h ranks above 7Fh, and stops at the first difference. A size of 0
// gives 0.
WEAK int _fmemcmp(const void* first, const void* second, size_t size) {
  dos::service_called();
  // Volatile makes each comparison a real byte read in order, which the compiler may not replace
  // with a wider or reordered one; in video memory a read can have effects of its own.
  const auto* a = static_cast<const volatile uint8_t*>(first);
  const auto* b = static_cast<const volatile uint8_t*>(second);
  for (size_t index = 0; index < size; ++index) {
    if (a[index] != b[index]) return a[index] < b[index] ? -1 : 1;
  }
  return 0;
}

WEAK void* farmalloc(unsigned long size) { return dos::far_allocate(size); }
// Allocates and then clears the block. When the allocation gives null, the clearing is skipped and
// null goes back to the caller. _fcalloc and halloc come through here, so their blocks are zeroed
// too.
WEAK void* farcalloc(unsigned long count, unsigned long size) {
  void* block = dos::far_allocate(uint64_t{count} * size);
  if (block) dos::fill_far(block, 0, count * size);
  return block;
}
WEAK void* farrealloc(void* block, unsigned long size) { return dos::far_reallocate(block, size); }
WEAK void farfree(void* block) { dos::far_free(block); }
WEAK unsigned long farcoreleft(void) { return dos::far_memory_left(); }
WEAK void* _fmalloc(size_t size) { return dos::far_allocate(size); }
WEAK void* _fcalloc(size_t count, size_t size) { return farcalloc(count, size); }
WEAK void* _frealloc(void* block, size_t size) { return dos::far_reallocate(block, size); }
WEAK void _ffree(void* block) { dos::far_free(block); }
WEAK void* halloc(long count, size_t size) { return farcalloc(static_cast<unsigned long>(count), size); }
WEAK void hfree(void* block) { dos::far_free(block); }

WEAK void delay(unsigned milliseconds) { dos::pass_milliseconds(milliseconds); }
WEAK void sound(unsigned frequency) {
  dos::service_called();
  dos::sound(static_cast<uint16_t>(frequency));
}
WEAK void nosound(void) {
  dos::service_called();
  dos::nosound();
}

// A pushed-back character goes out before any key from the platform, and the slot is emptied first
// so that it is given once.
WEAK int getch(void) {
  if (pushed_back) {
    int character = *pushed_back;
    pushed_back.reset();
    return character;
  }
  return dos::getch();
}
WEAK int getche(void) {
  int character = getch();
  putch(character);
  return character;
}
// A pushed-back character counts as a waiting key; otherwise a loop that polls kbhit before getch
// would not see it.
WEAK int kbhit(void) { return pushed_back ? 1 : dos::kbhit(); }
// There is one slot: a second ungetch before the next getch returns EOF and leaves the first
// character in place. The low byte is what is kept, though the argument is returned as given.
WEAK int ungetch(int character) {
  if (pushed_back) return EOF;
  pushed_back = character & 0xFF;
  return character;
}
WEAK int putch(int character) {
  char byte = static_cast<char>(character);
  dos::text_window::write(std::string_view(&byte, 1));
  return character & 0xFF;
}
// Returns the last character written, as an unsigned value so that those from 80h up are not
// negative, or 0 for an empty text.
WEAK int cputs(const char* text) {
  size_t length = std::strlen(text);
  dos::text_window::write(std::string_view(text, length));
  return length ? static_cast<unsigned char>(text[length - 1]) : 0;
}
// Formats twice: once with no buffer to learn the length, then into a string of that size. A
// format error is returned as the negative length, and nothing is written.
WEAK int cprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The measuring pass uses up its argument list, so the second pass needs a copy made before it.
  va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length < 0) {
    va_end(again);
    return length;
  }
  std::string text(static_cast<size_t>(length), '\0');
  // The size passed includes the ending zero, which lands on the terminator that std::string keeps
  // past its last character.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  dos::text_window::write(text);
  return length;
}

WEAK void window(int left, int top, int right, int bottom) { dos::text_window::set(left, top, right, bottom); }
WEAK void clrscr(void) { dos::text_window::clear(); }
WEAK void clreol(void) { dos::text_window::clear_to_end_of_line(); }
WEAK void gotoxy(int x, int y) { dos::text_window::go_to(x, y); }
WEAK int wherex(void) { return dos::text_window::cursor_x(); }
WEAK int wherey(void) { return dos::text_window::cursor_y(); }
// In a text attribute bits 0 to 3 are the foreground, 4 to 6 the background and 7 the blinking.
// The background is kept and the rest replaced: 1Fh with colour 14 becomes 1Eh. Adding 128 to the
// colour turns blinking on, and a colour without it turns blinking off.
WEAK void textcolor(int color) {
  uint8_t attribute = dos::text_window::attribute();
  dos::text_window::set_attribute(static_cast<uint8_t>((attribute & 0x70) | (color & 0x8F)));
}
// Keeps the foreground and the blinking bit and replaces bits 4 to 6: 1Eh with background 4
// becomes 4Eh. Colours above 7 lose their high bit, which would otherwise land on the blinking
// bit.
WEAK void textbackground(int color) {
  uint8_t attribute = dos::text_window::attribute();
  dos::text_window::set_attribute(static_cast<uint8_t>((attribute & 0x8F) | (color & 0x07) << 4));
}
WEAK void textattr(int attribute) { dos::text_window::set_attribute(static_cast<uint8_t>(attribute)); }
// Bit 3 is the foreground's intensity, so high video turns colour 7 into 15 and low video turns it
// back. The background and blinking stay.
WEAK void highvideo(void) { dos::text_window::set_attribute(dos::text_window::attribute() | 0x08); }
WEAK void lowvideo(void) { dos::text_window::set_attribute(dos::text_window::attribute() & 0xF7); }
WEAK void normvideo(void) { dos::text_window::set_attribute(0x07); }
WEAK void _setcursortype(int type) {
  // No cursor, a block over the whole cell, the underline.
  constexpr uint16_t shapes[] = {0x2000, 0x0007, 0x0607};
  // The type is the index into shapes, so it is checked first; an unknown type leaves the cursor
  // as it is.
  if (type < _NOCURSOR || type > _NORMALCURSOR) return;
  dos::Registers registers;
  registers.ax = 0x0100;
  registers.cx = shapes[type];
  dos::run_interrupt(0x10, registers);
}

// The command goes to INT 16h as the function number in AH. For a key the result is AX, with the
// scan code in the high byte and the character in the low one.
WEAK int bioskey(int command) {
  dos::Registers registers;
  registers.set_ah(static_cast<uint8_t>(command));
  dos::run_interrupt(0x16, registers);
  // Functions 01h and 11h look without taking the key and set the zero flag when none waits. The
  // mask lets the enhanced keyboard's 10h to 12h follow the same rules as 00h to 02h.
  if ((command & 0x0F) == 1 && registers.zero) return 0;
  // The shift functions answer in AL, so the rest of AX is left out of the result.
  if ((command & 0x0F) == 2) return registers.al();
  return registers.ax;
}
WEAK unsigned _bios_keybrd(unsigned command) { return static_cast<unsigned>(bioskey(static_cast<int>(command))); }
// Command 1 sets the tick count directly; any other command reads it through INT 1Ah.
WEAK long biostime(int command, long ticks) {
  if (command == 1) {
    dos::service_called();
    dos::bios_data::set_ticks(static_cast<uint32_t>(ticks));
    return 0;
  }
  dos::Registers registers;
  dos::run_interrupt(0x1A, registers);
  // The count comes as a high word in CX and a low word in DX: 0018h and 00B0h make 1800B0h, or
  // 1573040. CX is widened before the shift.
  return long{registers.cx} << 16 | registers.dx;
}

WEAK int dos_rand(void) { return dos::rand(); }
// The seed is cut to 16 bits, so 65537 starts the same sequence as 1.
WEAK void dos_srand(unsigned seed) { dos::srand(static_cast<uint16_t>(seed)); }
WEAK char* itoa(int value, char* text, int radix) {
  // Borland's itoa writes a negative number with its sign in base 10 only.
  if (radix == 10 && value < 0) return to_text(0ull - static_cast<unsigned long long>(value), true, text, radix);
  // In other bases a negative number shows its bit pattern at the width of this platform's int: -1
  // in base 16 is "ffffffff". The base 10 case above subtracts in unsigned arithmetic, so that the
  // lowest int, whose positive does not fit an int, still gets its right magnitude.
  return to_text(static_cast<unsigned>(value), false, text, radix);
}
// Follows itoa's sign rule, but in bases other than 10 the pattern is as wide as the host's long,
// so the text can be longer than a program written for a 32-bit long expects.
WEAK char* ltoa(long value, char* text, int radix) {
  if (radix == 10 && value < 0) return to_text(0ull - static_cast<unsigned long long>(value), true, text, radix);
  return to_text(static_cast<unsigned long>(value), false, text, radix);
}
WEAK char* ultoa(unsigned long value, char* text, int radix) { return to_text(value, false, text, radix); }

WEAK time_t dos_time(time_t* seconds) {
  dos::service_called();
  time_t now = static_cast<time_t>(dos::calendar_time().seconds);
  dos::trace("time %lld", static_cast<long long>(now));
  // The pointer may be null, as in time(NULL); the return value is the same either way.
  if (seconds) *seconds = now;
  return now;
}

// Counts timer ticks since power-on, modulo one day, so it starts again from 0 after a full day.
WEAK clock_t dos_clock(void) {
  // Timer interrupts that are due run first, so a program that loops on clock() sees the count
  // move.
  dos::safe_point();
  // A wait on clock(), told apart from one on INT 1Ah or the tick count in memory.
  constexpr uint32_t clock_source = 0xC10C;
  uint32_t ticks = dos::ticks_read_by(clock_source);
  // The day is added before the subtraction to keep the unsigned sum from going below zero once
  // the tick count has restarted at midnight. Powered on 100 ticks before midnight and read at
  // tick 50, it gives 50 + day - (day - 100) = 150.
  uint32_t since_start = ticks + dos::bios_data::ticks_per_day - dos::bios_data::ticks_at_power_on();
  return static_cast<clock_t>(since_start % dos::bios_data::ticks_per_day);
}

}  // extern "C"
