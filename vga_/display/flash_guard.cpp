#include "display/flash_guard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace display {

using picture::Frame;

namespace {

constexpr int pixel_count = machine::visible_bytes;
constexpr int picture_width = picture::picture_width;
constexpr int picture_height = picture::picture_height;
// WCAG's understanding document takes a 10-degree field at a desktop's viewing
// distance as 341 × 256 pixels of a 1024 × 768 screen; flashes count when they
// cover a quarter of one.
constexpr int field_screen_width = 341;
constexpr int field_screen_height = 256;
constexpr double flash_screen_area = field_screen_width * field_screen_height / 4.0;
// Fields are laid over the picture in blocks of so many pixels each way.
constexpr int block_side = 4;
constexpr int block_columns = picture_width / block_side;
constexpr int block_rows = picture_height / block_side;
constexpr int block_count = block_columns * block_rows;
constexpr int block_row_pixels = block_side * picture_width;
static_assert(block_columns * block_side == picture_width && block_rows * block_side == picture_height);
// Three flashes of two opposing transitions each.
constexpr int transitions_allowed = 6;

// Levels are whole numbers below 2^14, so that a pixel's state is one 16-bit
// word: its last peak (rising) or valley (falling) and, in bit 14, which.
constexpr int level_bits = 14;
constexpr uint16_t level_mask = (1 << level_bits) - 1;
// Relative luminance 1.0.
constexpr int luminance_scale = 10000;
// One unit of (R - G - B) × 320, whose most is 320.
constexpr int red_scale = 50;

// Each palette entry's levels: its relative luminance in the low 16 bits, its red level in the high.
using LevelTable = std::array<uint32_t, 256>;
using PixelLevels = std::array<uint16_t, pixel_count>;
// A count or a flag for each block, or for the field whose top left block it is.
using BlockCounts = std::array<int, block_count>;
using BlockFlags = std::array<uint8_t, block_count>;

// The linear light (sRGB) of each 6-bit DAC level as the screen shows it in 8 bits.
const std::array<double, 64>& linear_light() {
  static const std::array<double, 64> light = [] {
    std::array<double, 64> linear{};
    for (int level = 0; level < 64; ++level) {
      double encoded = picture::to_8_bits(static_cast<uint8_t>(level)) / 255.0;
      linear[level] = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    }
    return linear;
  }();
  return light;
}

// Each palette entry's relative luminance and red level; a text screen shows black.
void measure_palette(const Frame& frame, LevelTable& levels) {
  if (frame.mode != machine::graphics_mode) {
    levels.fill(0);
    return;
  }
  const std::array<double, 64>& light = linear_light();
  for (int index = 0; index < 256; ++index) {
    const machine::Rgb& entry = frame.palette[index];
    double r = light[entry.red & 0x3F], g = light[entry.green & 0x3F], b = light[entry.blue & 0x3F];
    auto luminance = static_cast<uint32_t>(std::lround((0.2126 * r + 0.7152 * g + 0.0722 * b) * luminance_scale));
    // A saturated red: R / (R + G + B) of at least 0.8.
    bool saturated = r > 0 && r >= 0.8 * (r + g + b);
    uint32_t red = saturated ? static_cast<uint32_t>(std::lround((r - g - b) * 320 * red_scale)) : 0;
    levels[index] = luminance | red << 16;
  }
}

struct StepCounts {
  int turned = 0;
  int busy = 0;
  bool any_level = false;
};

// The passes over every pixel run on the widest vectors the processor has,
// where the compiler can choose at run time: not under the thread sanitizer,
// whose checks the choosing would run before it is ready for them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VECTORS_AS_WIDE_AS_ABLE __attribute__((target_clones("avx2", "default")))
#else
#define VECTORS_AS_WIDE_AS_ABLE
#endif

// The levels of each pixel in a row of blocks in both channels.
VECTORS_AS_WIDE_AS_ABLE void look_up(const uint8_t* __restrict pixels, const uint32_t* __restrict table,
                                     uint16_t* __restrict luminance, uint16_t* __restrict red) {
  for (int pixel = 0; pixel < block_row_pixels; ++pixel) {
    uint32_t levels = table[pixels[pixel]];
    luminance[pixel] = static_cast<uint16_t>(levels);
    red[pixel] = static_cast<uint16_t>(levels >> 16);
  }
}

// Takes the state of each pixel in a row of blocks on to its new level: a move
// further the same way becomes the new peak or valley, a swing back of
// least_swing or more whose darker side is below darker_below is a transition
// and turns it round. Counts in each column of the row the transitions and the
// pixels left with more than allowed in the time counted. Written for the
// compiler to do eight pixels at a time.
VECTORS_AS_WIDE_AS_ABLE StepCounts step(const uint16_t* __restrict levels, const uint16_t* __restrict states,
                const uint16_t* __restrict recent_turns, uint16_t* __restrict next_states,
                uint16_t* __restrict turning, uint16_t* __restrict busy, int16_t least_swing, int16_t darker_below) {
  uint16_t turned = 0, busy_count = 0, levels_seen = 0;
  std::fill_n(turning, picture_width, 0);
  std::fill_n(busy, picture_width, 0);
  for (int row = 0; row < block_row_pixels; row += picture_width) {
    for (int column = 0; column < picture_width; ++column) {
      int pixel = row + column;
      int16_t level = static_cast<int16_t>(levels[pixel]);
      int16_t extreme = static_cast<int16_t>(states[pixel] & level_mask);
      uint16_t rising = states[pixel] >> level_bits;
      // The move from the extreme, positive when it goes on the way the pixel was heading.
      int16_t falling_mask = static_cast<int16_t>(rising - 1);
      int16_t onward = static_cast<int16_t>((static_cast<int16_t>(level - extreme) ^ falling_mask) - falling_mask);
      uint16_t further = onward > 0;
      uint16_t turn = (static_cast<int16_t>(-onward) >= least_swing) & (std::min(level, extreme) < darker_below);
      int16_t next_extreme = turn | further ? level : extreme;
      next_states[pixel] = static_cast<uint16_t>(next_extreme | (rising ^ turn) << level_bits);
      uint16_t over = static_cast<uint16_t>(recent_turns[pixel] + turn) > transitions_allowed;
      turning[column] = static_cast<uint16_t>(turning[column] + turn);
      busy[column] = static_cast<uint16_t>(busy[column] + over);
      turned = static_cast<uint16_t>(turned + turn);
      busy_count = static_cast<uint16_t>(busy_count + over);
      levels_seen |= next_extreme;
    }
  }
  return {turned, busy_count, levels_seen != 0};
}

// Marks with 1 the count pixels that a transition turned round from before to
// after, and counts them in recent_turns.
void mark_turns(int count, const uint16_t* __restrict before, const uint16_t* __restrict after,
                uint8_t* __restrict turns, uint16_t* __restrict recent_turns) {
  for (int pixel = 0; pixel < count; ++pixel) {
    uint16_t turn = static_cast<uint16_t>((before[pixel] ^ after[pixel]) >> level_bits);
    turns[pixel] = static_cast<uint8_t>(turn);
    recent_turns[pixel] = static_cast<uint16_t>(recent_turns[pixel] + turn);
  }
}

// One row of a channel's states: those shown, and those the measured frame would leave.
struct StatesRow {
  const uint16_t* before;
  uint16_t* after;
};

// What is held of one row of pixels: whether any pixel is, whether any
// transition of each channel is not, and whether any pixel held keeps a level
// above 0 in each channel.
struct RowHeld {
  bool any;
  bool luminance_shown;
  bool red_shown;
  bool luminance_kept;
  bool red_kept;
};

// Marks (with 1) in one row of held the pixels that turn in either channel
// within a block that within_blocks marks, and gives them back their states
// from before in both. Written for the compiler to do eight pixels at a time.
VECTORS_AS_WIDE_AS_ABLE RowHeld hold_row(const uint16_t* __restrict within_blocks, const uint16_t* __restrict luminance_before,
                 uint16_t* __restrict luminance_after, const uint16_t* __restrict red_before,
                 uint16_t* __restrict red_after, uint16_t* __restrict held) {
  uint16_t any = 0, luminance_shown = 0, red_shown = 0, luminance_kept = 0, red_kept = 0;
  for (int column = 0; column < picture_width; ++column) {
    uint16_t luminance_turn = static_cast<uint16_t>((luminance_before[column] ^ luminance_after[column]) >> level_bits);
    uint16_t red_turn = static_cast<uint16_t>((red_before[column] ^ red_after[column]) >> level_bits);
    uint16_t hold = static_cast<uint16_t>(within_blocks[column] & (luminance_turn | red_turn));
    uint16_t keep = static_cast<uint16_t>(-hold);
    held[column] = hold;
    luminance_after[column] = static_cast<uint16_t>((luminance_before[column] & keep) | (luminance_after[column] & ~keep));
    red_after[column] = static_cast<uint16_t>((red_before[column] & keep) | (red_after[column] & ~keep));
    any = static_cast<uint16_t>(any | hold);
    luminance_shown = static_cast<uint16_t>(luminance_shown | (luminance_turn & ~hold));
    red_shown = static_cast<uint16_t>(red_shown | (red_turn & ~hold));
    luminance_kept = static_cast<uint16_t>(luminance_kept | (luminance_before[column] & keep & level_mask));
    red_kept = static_cast<uint16_t>(red_kept | (red_before[column] & keep & level_mask));
  }
  return {any != 0, luminance_shown != 0, red_shown != 0, luminance_kept != 0, red_kept != 0};
}

// Adds up the counts of each block's columns in a row of blocks.
void count_blocks(const uint16_t* columns, int* counts) {
  for (int block = 0; block < block_columns; ++block) {
    uint64_t four;
    std::memcpy(&four, &columns[block * block_side], 8);
    // Adds the four 16-bit counts into the top one.
    counts[block] = static_cast<int>((four * 0x0001000100010001u) >> 48);
  }
}

// The sums of values over rectangles of blocks, from a table of its sums up to each block.
class BlockSums {
 public:
  template <typename Values>
  explicit BlockSums(const Values& values) {
    // Nothing above the first row or left of the first column.
    std::fill_n(sums_.begin(), block_columns + 1, 0);
    for (int row = 0; row < block_rows; ++row) {
      at(row + 1, 0) = 0;
      int across = 0;
      for (int column = 0; column < block_columns; ++column) {
        across += values[row * block_columns + column];
        at(row + 1, column + 1) = at(row, column + 1) + across;
      }
    }
  }
  // The sums over the rows above row, up to each column: a rectangle's sum is
  // that of its bottom right corner less those of the two beside it plus that
  // of its top left.
  const int* above(int row) const { return &sums_[row * (block_columns + 1)]; }

 private:
  int& at(int row, int column) { return sums_[row * (block_columns + 1) + column]; }
  std::array<int, (block_columns + 1) * (block_rows + 1)> sums_;
};

// Marks with 1 in fields, and says whether it marked any, each field of
// columns × rows blocks within the picture whose blocks' sums add up to at
// least area; leaves the other marks as they are.
VECTORS_AS_WIDE_AS_ABLE bool mark_fields(const BlockSums& sums, int columns, int rows, int area, uint8_t* fields) {
  uint8_t any = 0;
  for (int row = 0; row + rows <= block_rows; ++row) {
    const int* top = sums.above(row);
    const int* bottom = sums.above(row + rows);
    uint8_t* marks = &fields[row * block_columns];
    for (int column = 0; column + columns <= block_columns; ++column) {
      uint8_t over = (bottom[column + columns] - top[column + columns] - bottom[column] + top[column]) >= area;
      marks[column] = static_cast<uint8_t>(marks[column] | over);
      any = static_cast<uint8_t>(any | over);
    }
  }
  return any != 0;
}

// Marks with 1 in blocks those that a field of columns × rows blocks covers
// where sums counts the fields by their top left block, the rest with 0.
VECTORS_AS_WIDE_AS_ABLE void mark_covered(const BlockSums& sums, int columns, int rows, uint8_t* blocks) {
  // The columns of blocks that fields from beyond the left edge would cover.
  int edge = std::min(columns - 1, block_columns);
  for (int row = 0; row < block_rows; ++row) {
    const int* top = sums.above(std::max(row - rows + 1, 0));
    const int* bottom = sums.above(row + 1);
    uint8_t* marks = &blocks[row * block_columns];
    for (int column = 0; column < edge; ++column) {
      marks[column] = bottom[column + 1] - top[column + 1] - bottom[0] + top[0] > 0;
    }
    for (int column = edge; column < block_columns; ++column) {
      int left = column - columns + 1;
      marks[column] = bottom[column + 1] - top[column + 1] - bottom[left] + top[left] > 0;
    }
  }
}

// For each word of 64 flags, one bit each, the first flag's lowest.
template <size_t count>
std::vector<uint64_t> flag_bits(const std::array<uint8_t, count>& flags) {
  std::vector<uint64_t> words((count + 63) / 64);
  for (size_t flag = 0; flag < count; ++flag) words[flag / 64] |= uint64_t{flags[flag] != 0} << (flag % 64);
  return words;
}

}  // namespace

// A 10-degree field as the picture shows at its size on the screen: the
// blocks that a field anywhere may touch, and a quarter of its area in the
// picture's pixels. Fields are named by their top left block.
struct FlashGuard::Field {
  int columns = 0;
  int rows = 0;
  int flash_area = 0;
  // The fields that object to the frame measured last.
  BlockFlags objecting{};

  void show_at(int width, int height) {
    double across = double(width) / picture_width, down = double(height) / picture_height;
    int pixels_across = std::min(picture_width, static_cast<int>(std::ceil(field_screen_width / across)));
    int pixels_down = std::min(picture_height, static_cast<int>(std::ceil(field_screen_height / down)));
    // A run of n pixels starting anywhere touches at most this many blocks.
    columns = std::min(block_columns, (pixels_across + block_side - 2) / block_side + 1);
    rows = std::min(block_rows, (pixels_down + block_side - 2) / block_side + 1);
    flash_area = static_cast<int>(std::ceil(flash_screen_area / (across * down)));
  }
};

// One quantity followed pixel by pixel through the shown frames, with the
// transitions shown within the time counted.
struct FlashGuard::Channel {
  // A swing back from the last peak or valley of at least least_swing, whose
  // darker side is below darker_below, is a transition.
  Channel(int least_swing, int darker_below)
      : least_swing(static_cast<int16_t>(least_swing)), darker_below(static_cast<int16_t>(darker_below)) {}

  // Starts to measure what showing a frame would do, one whose levels are all
  // 0 when dark.
  void start_measuring(bool dark);
  // Measures a row of blocks of it with these levels.
  void measure(int block_row, const uint16_t* levels);
  // Marks in field.objecting the fields in which the measured frame would
  // flash too much, and says whether there are any.
  bool object(Field& field);
  // One row of states, from the pixel at start, to hold the measured frame's
  // pixels back with; all at level 0 and unchanged when the channel is.
  StatesRow row(int start, uint16_t* unchanged_row);
  // Whether the measured frame turns any pixel in a row of blocks.
  bool turns_in(int block_row) const;
  // The measured frame is shown at now, but for what was held in the fields that object.
  void show(Clock::time_point now, const Field& field);
  // Drops the transitions shown at start or before.
  void forget_until(Clock::time_point start);

  const int16_t least_swing;
  const int16_t darker_below;

  // Every state starts falling at level 0: the screen starts black.
  std::array<PixelLevels, 2> states{};
  int shown = 0;
  // Every pixel's last peak or valley is level 0: a frame all at level 0 changes nothing.
  bool all_at_zero = true;

  // The measured frame: the states it would leave (in states[1 - shown]), the
  // pixels of each block it turns and those it leaves with too many
  // transitions, and their counts, or nothing when it was all at level 0 over
  // all_at_zero.
  bool unchanged = true;
  BlockCounts turning{};
  BlockCounts busy{};
  StepCounts measured;
  // The fields in which its transitions cover the flash area, when any do.
  BlockFlags wide{};
  bool any_wide = false;

  // Each pixel's transitions shown within the time counted, and the frames that made them.
  PixelLevels recent_turns{};
  // For each field, the frames shown within the time counted whose transitions covered the flash area in it.
  std::array<uint16_t, block_count> recent_wide{};
  struct ShownTurns {
    Clock::time_point time;
    std::vector<uint64_t> pixels;  // a bit a pixel
    std::vector<uint64_t> fields;  // a bit a field, or none
  };
  std::deque<ShownTurns> shown_turns;
  // The bits of a frame forgotten, for the next frame shown to fill.
  std::vector<uint64_t> spare_pixels;
};

void FlashGuard::Channel::start_measuring(bool dark) {
  measured = StepCounts{};
  any_wide = false;
  unchanged = all_at_zero && dark;
}

void FlashGuard::Channel::measure(int block_row, const uint16_t* levels) {
  int start = block_row * block_row_pixels;
  std::array<uint16_t, picture_width> turning_columns, busy_columns;
  StepCounts counts = step(levels, &states[shown][start], &recent_turns[start], &states[1 - shown][start],
                           turning_columns.data(), busy_columns.data(), least_swing, darker_below);
  count_blocks(turning_columns.data(), &turning[block_row * block_columns]);
  count_blocks(busy_columns.data(), &busy[block_row * block_columns]);
  measured.turned += counts.turned;
  measured.busy += counts.busy;
  measured.any_level = measured.any_level || counts.any_level;
}

StatesRow FlashGuard::Channel::row(int start, uint16_t* unchanged_row) {
  static const std::array<uint16_t, picture_width> at_zero{};
  if (unchanged) return {at_zero.data(), unchanged_row};
  return {&states[shown][start], &states[1 - shown][start]};
}

bool FlashGuard::Channel::turns_in(int block_row) const {
  if (unchanged) return false;
  const int* counts = &turning[block_row * block_columns];
  return std::any_of(counts, counts + block_columns, [](int count) { return count > 0; });
}

bool FlashGuard::Channel::object(Field& field) {
  if (measured.turned == 0) return false;
  bool objects = false;
  // No field can hold more of the pixels than the picture does.
  if (measured.busy >= field.flash_area) {
    objects = mark_fields(BlockSums(busy), field.columns, field.rows, field.flash_area, field.objecting.data());
  }
  if (measured.turned >= field.flash_area) {
    wide.fill(0);
    any_wide = mark_fields(BlockSums(turning), field.columns, field.rows, field.flash_area, wide.data());
    uint8_t held_again = 0;
    for (int place = 0; place < block_count; ++place) {
      uint8_t objecting = wide[place] & (recent_wide[place] >= transitions_allowed);
      field.objecting[place] = static_cast<uint8_t>(field.objecting[place] | objecting);
      held_again = static_cast<uint8_t>(held_again | objecting);
    }
    objects = objects || held_again != 0;
  }
  return objects;
}

void FlashGuard::Channel::show(Clock::time_point now, const Field& field) {
  if (unchanged) return;
  shown = 1 - shown;
  all_at_zero = !measured.any_level;
  if (measured.turned == 0) return;
  ShownTurns shown_now{now, std::move(spare_pixels), {}};
  shown_now.pixels.resize(pixel_count / 64);
  for (int word = 0; word < pixel_count / 64; ++word) {
    std::array<uint8_t, 64> turns;
    mark_turns(64, &states[1 - shown][word * 64], &states[shown][word * 64], turns.data(), &recent_turns[word * 64]);
    uint64_t bits = 0;
    for (int byte = 0; byte < 8; ++byte) {
      uint64_t eight;
      std::memcpy(&eight, &turns[byte * 8], 8);
      // Gathers the low bit of each of the eight bytes, the first byte's lowest.
      bits |= (eight * 0x0102040810204080u) >> 56 << (byte * 8);
    }
    shown_now.pixels[word] = bits;
  }
  if (any_wide) {
    // Within a field that objected every transition was held back.
    for (int place = 0; place < block_count; ++place) {
      wide[place] = wide[place] && !field.objecting[place];
      recent_wide[place] = static_cast<uint16_t>(recent_wide[place] + wide[place]);
    }
    shown_now.fields = flag_bits(wide);
  }
  shown_turns.push_back(std::move(shown_now));
}

void FlashGuard::Channel::forget_until(Clock::time_point start) {
  // For each byte of a frame's bits, the eight counts to take off.
  static const std::array<std::array<uint16_t, 8>, 256> counts_of_byte = [] {
    std::array<std::array<uint16_t, 8>, 256> counts{};
    for (int byte = 0; byte < 256; ++byte) {
      for (int bit = 0; bit < 8; ++bit) counts[byte][bit] = byte >> bit & 1;
    }
    return counts;
  }();
  while (!shown_turns.empty() && shown_turns.front().time <= start) {
    const std::vector<uint64_t>& words = shown_turns.front().pixels;
    for (int word = 0; word < static_cast<int>(words.size()); ++word) {
      if (words[word] == 0) continue;
      for (int byte = 0; byte < 8; ++byte) {
        const std::array<uint16_t, 8>& counts = counts_of_byte[words[word] >> (byte * 8) & 0xFF];
        uint16_t* eight = &recent_turns[word * 64 + byte * 8];
        for (int pixel = 0; pixel < 8; ++pixel) eight[pixel] = static_cast<uint16_t>(eight[pixel] - counts[pixel]);
      }
    }
    const std::vector<uint64_t>& fields = shown_turns.front().fields;
    for (int place = 0; place < static_cast<int>(fields.size() * 64) && place < block_count; ++place) {
      recent_wide[place] = static_cast<uint16_t>(recent_wide[place] - (fields[place / 64] >> (place % 64) & 1));
    }
    spare_pixels = std::move(shown_turns.front().pixels);
    shown_turns.pop_front();
  }
}

FlashGuard::FlashGuard(bool enabled)
    : field_(std::make_unique<Field>()), held_(std::make_unique<std::array<uint16_t, pixel_count>>()) {
  set_shown_size(1024, 768);
  start(enabled);
}

FlashGuard::~FlashGuard() = default;

void FlashGuard::set_shown_size(int width, int height) {
  if (width > 0 && height > 0) field_->show_at(width, height);
}

void FlashGuard::start(bool enabled) {
  enabled_ = enabled;
  latest_ = Clock::time_point::min();
  luminance_.reset();
  red_.reset();
  holding_ = false;
  if (!enabled_) return;
  // A tenth of the most luminance, with the darker side below 0.8.
  luminance_ = std::make_unique<Channel>(luminance_scale / 10, luminance_scale * 8 / 10);
  // More than 20 in (R - G - B) × 320, at any level.
  red_ = std::make_unique<Channel>(20 * red_scale + 1, level_mask + 1);
}

void FlashGuard::restart(bool enabled, const Frame& shown, Clock::time_point now) {
  bool was_holding = holding_;
  start(enabled);
  admit(shown, now);
  holding_ = was_holding;
  held_->fill(0);
}

bool FlashGuard::admit(const Frame& candidate, Clock::time_point now) {
  first_hold_ = false;
  holding_ = false;
  if (!enabled_) return true;
  latest_ = std::max(latest_, now);
  luminance_->forget_until(latest_ - FlashGuard::counted_over);
  red_->forget_until(latest_ - FlashGuard::counted_over);

  measure(candidate);
  field_->objecting.fill(0);
  bool luminance_objects = luminance_->object(*field_);
  bool red_objects = red_->object(*field_);
  if (luminance_objects || red_objects) {
    // A switch of mode is held whole, anything else where it flashes.
    holding_ = candidate.text() != shown_text_ || hold_objecting_fields();
    first_hold_ = holding_ && !held_once_;
    held_once_ = held_once_ || holding_;
    if (candidate.text() != shown_text_) return false;
  }
  luminance_->show(latest_, *field_);
  red_->show(latest_, *field_);
  shown_text_ = candidate.text();
  return true;
}

void FlashGuard::measure(const Frame& candidate) {
  LevelTable table;
  measure_palette(candidate, table);
  luminance_->start_measuring(std::none_of(table.begin(), table.end(), [](uint32_t levels) { return levels & 0xFFFF; }));
  red_->start_measuring(std::none_of(table.begin(), table.end(), [](uint32_t levels) { return levels >> 16; }));
  if (luminance_->unchanged && red_->unchanged) return;
  // A row of blocks at a time, so that its levels stay in the cache.
  std::array<uint16_t, block_row_pixels> luminance_levels, red_levels;
  for (int block_row = 0; block_row < block_rows; ++block_row) {
    look_up(&candidate.pixels[block_row * block_row_pixels], table.data(), luminance_levels.data(), red_levels.data());
    if (!luminance_->unchanged) luminance_->measure(block_row, luminance_levels.data());
    if (!red_->unchanged) red_->measure(block_row, red_levels.data());
  }
}

bool FlashGuard::hold_objecting_fields() {
  // The blocks within a field that objects.
  BlockFlags within;
  mark_covered(BlockSums(field_->objecting), field_->columns, field_->rows, within.data());
  RowHeld all{false, false, false, false, false};
  // Rows for a channel all at level 0 to leave so.
  std::array<uint16_t, picture_width> blocks_held, luminance_unchanged{}, red_unchanged{};
  for (int block_row = 0; block_row < block_rows; ++block_row) {
    const uint8_t* blocks = &within[block_row * block_columns];
    int start = block_row * block_row_pixels;
    if (std::none_of(blocks, blocks + block_columns, [](uint8_t block) { return block != 0; })) {
      // Nothing held here: every transition shows.
      std::fill_n(&(*held_)[start], block_row_pixels, 0);
      all.luminance_shown = all.luminance_shown || luminance_->turns_in(block_row);
      all.red_shown = all.red_shown || red_->turns_in(block_row);
      continue;
    }
    for (int block = 0; block < block_columns; ++block) {
      std::fill_n(&blocks_held[block * block_side], block_side, blocks[block]);
    }
    for (int row = start; row < start + block_row_pixels; row += picture_width) {
      StatesRow luminance = luminance_->row(row, luminance_unchanged.data());
      StatesRow red = red_->row(row, red_unchanged.data());
      RowHeld row_held = hold_row(blocks_held.data(), luminance.before, luminance.after, red.before, red.after,
                                  &(*held_)[row]);
      all = {all.any || row_held.any, all.luminance_shown || row_held.luminance_shown,
             all.red_shown || row_held.red_shown, all.luminance_kept || row_held.luminance_kept,
             all.red_kept || row_held.red_kept};
    }
  }
  luminance_->measured.any_level = luminance_->measured.any_level || all.luminance_kept;
  red_->measured.any_level = red_->measured.any_level || all.red_kept;
  // A channel whose every transition was held back shows none.
  if (!all.luminance_shown) luminance_->measured.turned = 0;
  if (!all.red_shown) red_->measured.turned = 0;
  return all.any;
}

void FlashGuard::keep_held(const picture::RgbPicture& shown, picture::RgbPicture& picture) const {
  if (!holding_ || shown.size() != pixel_count || picture.size() != pixel_count) return;
  for (int pixel = 0; pixel < pixel_count; ++pixel) {
    if ((*held_)[pixel]) picture[pixel] = shown[pixel];
  }
}

}  // namespace display
