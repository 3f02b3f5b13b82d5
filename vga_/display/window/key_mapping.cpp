#include "display/window/key_mapping.h"

#include <array>

namespace display {
namespace {

using machine::Keystroke;

struct ScanCode {
  SDL_Scancode key;
  uint8_t pc;
};

// The scan codes of a PC keyboard (set 1) for the keys that the host reports by position.
constexpr ScanCode scan_codes[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43},  {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},            {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},            {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},        {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},        {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},         {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},      {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},         {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_KP_ENTER, 28}, {SDL_SCANCODE_KP_DIVIDE, 53},
};

uint8_t pc_scan(SDL_Scancode key) {
  for (const ScanCode& code : scan_codes) {
    if (code.key == key) return code.pc;
  }
  return 0;
}

// Keys that give 0 and then a scan code, which Shift, Ctrl and Alt change as
// the BIOS of an enhanced keyboard changes them.
struct ExtendedKey {
  SDL_Scancode key;
  uint8_t plain, shifted, with_ctrl, with_alt;
};

constexpr ExtendedKey extended_keys[] = {
    {SDL_SCANCODE_F1, 59, 84, 94, 104},     {SDL_SCANCODE_F2, 60, 85, 95, 105},
    {SDL_SCANCODE_F3, 61, 86, 96, 106},     {SDL_SCANCODE_F4, 62, 87, 97, 107},
    {SDL_SCANCODE_F5, 63, 88, 98, 108},     {SDL_SCANCODE_F6, 64, 89, 99, 109},
    {SDL_SCANCODE_F7, 65, 90, 100, 110},    {SDL_SCANCODE_F8, 66, 91, 101, 111},
    {SDL_SCANCODE_F9, 67, 92, 102, 112},    {SDL_SCANCODE_F10, 68, 93, 103, 113},
    {SDL_SCANCODE_F11, 133, 135, 137, 139}, {SDL_SCANCODE_F12, 134, 136, 138, 140},
    {SDL_SCANCODE_HOME, 71, 71, 119, 151},  {SDL_SCANCODE_UP, 72, 72, 141, 152},
    {SDL_SCANCODE_PAGEUP, 73, 73, 132, 153}, {SDL_SCANCODE_LEFT, 75, 75, 115, 155},
    {SDL_SCANCODE_RIGHT, 77, 77, 116, 157}, {SDL_SCANCODE_END, 79, 79, 117, 159},
    {SDL_SCANCODE_DOWN, 80, 80, 145, 154},  {SDL_SCANCODE_PAGEDOWN, 81, 81, 118, 161},
    {SDL_SCANCODE_INSERT, 82, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 83, 147, 163},
};

// The keypad's keys with Num Lock off: the keys printed under the digits.
struct KeypadKey {
  SDL_Scancode key;
  SDL_Scancode moving_key;
  int digit;
};

constexpr KeypadKey keypad_keys[] = {
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME, 7},     {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP, 8},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP, 9},   {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT, 4},
    {SDL_SCANCODE_KP_5, SDL_SCANCODE_UNKNOWN, 5},  {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT, 6},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END, 1},      {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN, 2},
    {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN, 3}, {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT, 0},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE, -1},
};

template <typename Entry, std::size_t size>
const Entry* find_key(const Entry (&entries)[size], SDL_Scancode key) {
  for (const Entry& entry : entries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The letter a key means in the host's layout, falling back on its position
// for layouts without Latin letters.
std::optional<char> letter_of(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<char>(key.sym);
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
  }
  return std::nullopt;
}

// The upper half of code page 437, as Unicode.
constexpr std::array<char16_t, 128> code_page_437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code points of UTF-8 text; a broken sequence stands for no character.
std::vector<char32_t> code_points(std::string_view utf8) {
  std::vector<char32_t> points;
  for (size_t position = 0; position < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[position]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || position + length > utf8.size()) break;
    char32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (int next = 1; next < length; ++next) {
      point = point << 6 | (static_cast<unsigned char>(utf8[position + next]) & 0x3F);
    }
    points.push_back(point);
    position += length;
  }
  return points;
}

}  // namespace

std::optional<uint8_t> pc_character(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
  for (size_t index = 0; index < code_page_437.size(); ++index) {
    if (code_page_437[index] == character) return static_cast<uint8_t>(0x80 + index);
  }
  return std::nullopt;
}

std::optional<Keystroke> KeyMapping::key_down(const SDL_Keysym& key) {
  last_scan_ = pc_scan(key.scancode);
  text_typed_ = false;
  bool shift = (key.mod & KMOD_SHIFT) != 0;
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  bool alt = (key.mod & KMOD_LALT) != 0;
  // Ctrl with Alt is AltGr on some hosts: its characters come as text.
  if (ctrl && alt) return std::nullopt;
  auto types = [this](Keystroke keystroke) {
    text_typed_ = true;
    return std::optional<Keystroke>(keystroke);
  };
  auto types_nothing = [this] {
    text_typed_ = true;
    return std::optional<Keystroke>();
  };

  SDL_Scancode position = key.scancode;
  if (const KeypadKey* keypad = find_key(keypad_keys, position)) {
    if (alt) {
      // Alt and digits on the keypad key in a character code, typed when Alt is let go.
      if (keypad->digit >= 0) alt_keyed_code_ = static_cast<uint8_t>(alt_keyed_code_.value_or(0) * 10 + keypad->digit);
      return types_nothing();
    }
    // Shift turns Num Lock over, as on a PC; hosts differ there, so the digit is not left to their text.
    bool digits = ((key.mod & KMOD_NUM) != 0) != shift;
    if (digits && !ctrl) {
      return types({static_cast<uint8_t>(keypad->digit >= 0 ? '0' + keypad->digit : '.'), last_scan_});
    }
    if (keypad->moving_key == SDL_SCANCODE_UNKNOWN) return types_nothing();
    position = keypad->moving_key;
    shift = false;
  }
  if (const ExtendedKey* extended = find_key(extended_keys, position)) {
    uint8_t scan = ctrl ? extended->with_ctrl : alt ? extended->with_alt : shift ? extended->shifted : extended->plain;
    return types({0, scan});
  }
  switch (position) {
    case SDL_SCANCODE_ESCAPE:
      return types({27, 1});
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return types({static_cast<uint8_t>(ctrl ? 10 : 13), 28});
    case SDL_SCANCODE_BACKSPACE:
      return types({static_cast<uint8_t>(ctrl ? 127 : 8), 14});
    case SDL_SCANCODE_TAB:
      return types({static_cast<uint8_t>(shift ? 0 : 9), 15});
    default:
      break;
  }
  if (ctrl) {
    if (std::optional<char> letter = letter_of(key)) {
      return types({static_cast<uint8_t>(*letter - 'a' + 1), last_scan_});
    }
    return types_nothing();
  }
  if (alt) {
    if (letter_of(key)) return types({0, last_scan_});
    // Alt with the top row's 1…0, - and = gives 120…131.
    if (last_scan_ >= 2 && last_scan_ <= 13) return types({0, static_cast<uint8_t>(last_scan_ + 118)});
    return types_nothing();
  }
  return std::nullopt;
}

std::optional<Keystroke> KeyMapping::key_up(const SDL_Keysym& key) {
  if (key.scancode != SDL_SCANCODE_LALT || !alt_keyed_code_) return std::nullopt;
  Keystroke keystroke{*alt_keyed_code_, 0};
  alt_keyed_code_.reset();
  return keystroke;
}

std::vector<Keystroke> KeyMapping::text(std::string_view utf8) {
  std::vector<Keystroke> keystrokes;
  if (text_typed_) return keystrokes;
  for (char32_t point : code_points(utf8)) {
    if (std::optional<uint8_t> character = pc_character(point)) keystrokes.push_back({*character, last_scan_});
  }
  return keystrokes;
}

}  // namespace display
