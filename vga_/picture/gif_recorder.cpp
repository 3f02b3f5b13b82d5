#include "picture/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <span>
#include <utility>
#include <vector>

#include "machine/video_modes.h"
#include "picture/frame.h"
#include "picture/output_file.h"

namespace picture {
namespace {

using std::chrono::microseconds;

constexpr microseconds step{20000};
// One step as a GIF delay, in hundredths of a second.
constexpr int step_delay = 2;
// The most steps one frame's delay holds; a picture still for longer goes on in
// further frames.
constexpr int64_t longest_steps = 65535 / step_delay;

// A picture as the GIF shows it: colour indices, rows top first, and the
// 0xRRGGBB colours they stand for, and the step it begins in. As the screen
// showed it, text mode's 720 × 400 dots or mode 13h's 320 × 200 pixels, or as
// the recording's canvas holds it.
struct Picture {
  int width = picture_width;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(machine::visible_bytes);
  std::array<uint32_t, 256> colours{};
  int64_t start = 0;
  // A text screen with no character on it, as the PC starts and a mode switch leaves it.
  bool blank_text = false;

  int height() const { return static_cast<int>(pixels.size()) / width; }
  void resize(int new_width, int new_height) {
    width = new_width;
    pixels.resize(static_cast<size_t>(new_width) * new_height);
  }
};

struct Rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The step whose middle is the first after time.
int64_t step_of(microseconds time) { return (time + step / 2) / step; }

// Whether no cell shows a glyph and every cell's paper is black, the cursor aside.
bool blank_text(const Frame& frame) {
  std::array<uint32_t, 16> colours = attribute_screen_colours(frame);
  for (size_t cell = 0; cell < frame.cells.size(); cell += 2) {
    uint8_t character = frame.cells[cell];
    CellColours shown = cell_colours(frame, frame.cells[cell + 1]);
    bool no_glyph = character == 0x00 || character == ' ' || character == 0xFF || colours[shown.ink] == colours[shown.paper];
    if (!no_glyph || colours[shown.paper] != 0) return false;
  }
  return true;
}

void take(const Frame& frame, Picture& picture) {
  picture.blank_text = frame.text() && blank_text(frame);
  if (frame.text()) {
    picture.resize(text_picture_width, text_picture_height);
    to_text_registers(frame, std::span<uint8_t, text_picture_width * text_picture_height>(picture.pixels));
  } else {
    picture.resize(picture_width, picture_height);
    // Other modes show black.
    if (frame.mode != machine::graphics_mode) {
      std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
      picture.colours.fill(0);
      return;
    }
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.pixels.begin());
  }
  for (int index = 0; index < 256; ++index) picture.colours[index] = screen_colour(frame.palette[index]);
}

// An index that shows black in colours beside the picture's pixels: one that
// does, else one no pixel uses, made black, else the darkest.
uint8_t black_index(const std::vector<uint8_t>& pixels, std::array<uint32_t, 256>& colours) {
  auto black = std::find(colours.begin(), colours.end(), 0u);
  if (black != colours.end()) return static_cast<uint8_t>(black - colours.begin());
  std::array<bool, 256> used{};
  for (uint8_t pixel : pixels) used[pixel] = true;
  auto unused = std::find(used.begin(), used.end(), false);
  if (unused != used.end()) {
    auto index = static_cast<uint8_t>(unused - used.begin());
    colours[index] = 0;
    return index;
  }
  auto brightness = [](uint32_t colour) { return (colour >> 16) + (colour >> 8 & 0xFF) + (colour & 0xFF); };
  return static_cast<uint8_t>(std::min_element(colours.begin(), colours.end(), [&](uint32_t a, uint32_t b) {
                                return brightness(a) < brightness(b);
                              }) - colours.begin());
}

// The picture on a canvas of the given size: as it is on its own size, mode
// 13h's doubled and centred between black bars on text mode's, text mode's
// every 2.25th dot of every other line on mode 13h's.
void place(const Picture& shown, int width, int height, Picture& placed) {
  placed.colours = shown.colours;
  placed.start = shown.start;
  if (shown.width == width) {
    placed.width = width;
    placed.pixels = shown.pixels;
    return;
  }
  placed.resize(width, height);
  if (width == text_picture_width) {
    int bar = (width - 2 * picture_width) / 2;
    std::fill(placed.pixels.begin(), placed.pixels.end(), black_index(shown.pixels, placed.colours));
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < 2 * picture_width; ++column) {
        placed.pixels[row * width + bar + column] = shown.pixels[row / 2 * picture_width + column / 2];
      }
    }
    return;
  }
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      placed.pixels[row * width + column] = shown.pixels[2 * row * text_picture_width + column * 9 / 4];
    }
  }
}

// The smallest rectangle holding every pixel whose colour differs, empty (no
// width) when none does. Under one palette that is every changed index; under
// two, a pixel whose index and colour stay is left out, as the canvas keeps it.
Rectangle changed_rectangle(const Picture& before, const Picture& after) {
  int width = after.width;
  int height = after.height();
  // A picture of another size changes everything.
  if (before.width != width || before.pixels.size() != after.pixels.size()) return {0, 0, width, height};
  bool same_palette = before.colours == after.colours;
  auto differs = [&](int offset) {
    return same_palette ? before.pixels[offset] != after.pixels[offset]
                        : before.colours[before.pixels[offset]] != after.colours[after.pixels[offset]];
  };
  auto row_differs = [&](int row) {
    int offset = row * width;
    if (same_palette) return std::memcmp(&before.pixels[offset], &after.pixels[offset], width) != 0;
    for (int column = 0; column < width; ++column) {
      if (differs(offset + column)) return true;
    }
    return false;
  };
  int top = 0;
  while (top < height && !row_differs(top)) ++top;
  if (top == height) return {};
  int bottom = height - 1;
  while (!row_differs(bottom)) --bottom;
  int left = width;
  int right = -1;
  for (int row = top; row <= bottom; ++row) {
    int offset = row * width;
    for (int column = 0; column < left; ++column) {
      if (differs(offset + column)) left = column;
    }
    for (int column = width - 1; column > right; --column) {
      if (differs(offset + column)) right = column;
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

bool same_colours(const Picture& one, const Picture& other) { return changed_rectangle(one, other).width == 0; }

// A colour table of the picture's 256 colours, in storage of the caller's.
ColorMapObject colour_map(const Picture& picture, std::array<GifColorType, 256>& entries) {
  for (int index = 0; index < 256; ++index) {
    uint32_t colour = picture.colours[index];
    entries[index] = {static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                      static_cast<GifByteType>(colour)};
  }
  return {256, 8, false, entries.data()};
}

// The recording through giflib's encoder.
class Encoder final : public GifRecorder {
 public:
  Encoder(const std::string& path, const Frame& first);
  ~Encoder() override;
  void add(const Frame& frame, microseconds time) override;
  void finish(microseconds time) override;

 private:
  static int write_bytes(GifFileType* gif, const GifByteType* bytes, int size);
  void advance_to(microseconds time);
  // Whether the two pictures show the same on the canvas, once it has its size.
  bool look_the_same(const Picture& one, const Picture& other);
  void write_frame(const Picture& picture, int64_t steps, bool last = false);
  void write_placed(const Picture& picture, int64_t steps);
  void write_screen(const Picture& first);
  void write_image(const Picture& picture, const Rectangle& area, int delay);
  void check(int gif_result);
  // Runs add's or finish's work; what it throws, every later call throws again.
  template <typename Step>
  void run(Step step);

  OutputFile output_;
  GifFileType* gif_ = nullptr;
  // Why later calls are refused: the first error, or the end of the recording.
  std::exception_ptr refusal_;
  // Set while an abandoned recording closes, so that nothing more reaches the output.
  bool discarding_ = false;
  microseconds last_time_{0};
  // The pictures in play: the last one written (what the GIF's canvas shows),
  // the one waiting to learn its length, and the latest step's, which a later
  // picture of the same step replaces; then room for the next frame.
  std::unique_ptr<Picture> written_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> held_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> current_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> incoming_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> placed_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> other_placed_ = std::make_unique<Picture>();
  // The blank text screen the recording started with, and its steps, until a picture decides the canvas.
  std::unique_ptr<Picture> blank_start_ = std::make_unique<Picture>();
  int64_t blank_steps_ = 0;
  bool any_written_ = false;
  bool any_held_ = false;
  // The canvas, text mode's size when the first picture written is text mode's.
  int width_ = picture_width;
  int height_ = picture_height;
  std::array<uint32_t, 256> global_colours_{};
  std::vector<GifPixelType> line_;
};

Encoder::Encoder(const std::string& path, const Frame& first) : output_(path) {
  int error = 0;
  gif_ = EGifOpen(this, write_bytes, &error);
  if (!gif_) throw std::runtime_error(GifErrorString(error));
  take(first, *current_);
}

Encoder::~Encoder() {
  if (!gif_) return;
  discarding_ = true;
  EGifCloseFile(gif_, nullptr);
}

int Encoder::write_bytes(GifFileType* gif, const GifByteType* bytes, int size) {
  Encoder& encoder = *static_cast<Encoder*>(gif->UserData);
  if (encoder.discarding_) return size;
  if (encoder.refusal_) return 0;
  try {
    encoder.output_.write(bytes, static_cast<size_t>(size));
  } catch (...) {
    encoder.refusal_ = std::current_exception();
    return 0;
  }
  return size;
}

template <typename Step>
void Encoder::run(Step step) {
  if (refusal_) std::rethrow_exception(refusal_);
  try {
    step();
  } catch (...) {
    refusal_ = std::current_exception();
    throw;
  }
}

void Encoder::add(const Frame& frame, microseconds time) {
  run([&] {
    advance_to(time);
    take(frame, *incoming_);
    if (look_the_same(*current_, *incoming_)) return;
    incoming_->start = step_of(time);
    if (incoming_->start == current_->start) {
      std::swap(current_, incoming_);
      // Back to the picture before within one step: that one never stopped showing.
      if (any_held_ && look_the_same(*held_, *current_)) {
        std::swap(current_, held_);
        any_held_ = false;
      }
      return;
    }
    if (any_held_) write_frame(*held_, current_->start - held_->start);
    std::swap(held_, current_);
    any_held_ = true;
    std::swap(current_, incoming_);
  });
}

void Encoder::finish(microseconds time) {
  run([&] {
    advance_to(time);
    if (any_held_) write_frame(*held_, current_->start - held_->start);
    // The last picture is kept for at least a step, however short it was.
    write_frame(*current_, std::max<int64_t>(1, step_of(time) - current_->start), true);
    int error = 0;
    int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (refusal_) std::rethrow_exception(refusal_);
    if (closed != GIF_OK) throw std::runtime_error(GifErrorString(error));
    output_.commit();
  });
  refusal_ = std::make_exception_ptr(std::runtime_error("the recording is finished"));
}

void Encoder::advance_to(microseconds time) {
  if (time < last_time_) throw std::runtime_error("a frame's time goes back");
  last_time_ = time;
}

bool Encoder::look_the_same(const Picture& one, const Picture& other) {
  if (one.width == other.width && (!any_written_ || one.width == width_)) return same_colours(one, other);
  if (!any_written_) return false;
  place(one, width_, height_, *placed_);
  place(other, width_, height_, *other_placed_);
  return same_colours(*placed_, *other_placed_);
}

// Writes the picture as the next frame, shown for so many steps; the last
// frame is written whatever it shows. The first frame that shows something
// sets the canvas's size: text mode's for a text screen with characters on
// it, else mode 13h's. Blank text screens before it, as the PC starts, wait
// for it as one, so that they neither decide the size nor lose their time.
void Encoder::write_frame(const Picture& picture, int64_t steps, bool last) {
  if (!any_written_) {
    if (picture.blank_text && !last) {
      if (blank_steps_ == 0) *blank_start_ = picture;
      blank_steps_ += steps;
      return;
    }
    bool text_canvas = picture.width == text_picture_width && !picture.blank_text;
    width_ = text_canvas ? text_picture_width : picture_width;
    height_ = text_canvas ? text_picture_height : picture_height;
    line_.resize(static_cast<size_t>(width_));
    if (blank_steps_ > 0) write_placed(*blank_start_, blank_steps_);
  }
  write_placed(picture, steps);
}

// Writes the picture on the canvas and makes it what the next frame is cropped against.
void Encoder::write_placed(const Picture& picture, int64_t steps) {
  place(picture, width_, height_, *placed_);
  Rectangle area{0, 0, width_, height_};
  if (any_written_) {
    area = changed_rectangle(*written_, *placed_);
    // Told apart before the canvas had its size, alike on it: one pixel as it stands.
    if (area.width == 0) area = {0, 0, 1, 1};
  } else {
    write_screen(*placed_);
  }
  for (; steps > longest_steps; steps -= longest_steps) {
    write_image(*placed_, area, longest_steps * step_delay);
    // One pixel as it stands, to go on showing the same picture.
    area = {0, 0, 1, 1};
  }
  write_image(*placed_, area, static_cast<int>(steps) * step_delay);
  std::swap(written_, placed_);
  any_written_ = true;
}

void Encoder::write_screen(const Picture& first) {
  global_colours_ = first.colours;
  std::array<GifColorType, 256> entries;
  ColorMapObject colours = colour_map(first, entries);
  EGifSetGifVersion(gif_, true);
  check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, &colours));
  // Netscape's application block: loop for ever.
  static const GifByteType loop[3] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
  check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
  check(EGifPutExtensionBlock(gif_, sizeof loop, loop));
  check(EGifPutExtensionTrailer(gif_));
}

void Encoder::write_image(const Picture& picture, const Rectangle& area, int delay) {
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
  std::array<GifColorType, 256> entries;
  ColorMapObject local_colours = colour_map(picture, entries);
  bool own_colours = picture.colours != global_colours_;
  // giflib 5.2 drops the frame before's own table without freeing it when a
  // frame has none; freed here, a giflib that frees it finds nothing.
  if (!own_colours && gif_->Image.ColorMap) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  check(EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false,
                         own_colours ? &local_colours : nullptr));
  for (int row = area.top; row < area.top + area.height; ++row) {
    // The encoder masks the line in place, so it gets a copy.
    const uint8_t* start = &picture.pixels[row * width_ + area.left];
    std::copy(start, start + area.width, line_.begin());
    check(EGifPutLine(gif_, line_.data(), area.width));
  }
}

void Encoder::check(int gif_result) {
  if (gif_result == GIF_OK) return;
  // A failed write has its own reason, which the encoder only knows as a failed write.
  if (refusal_) std::rethrow_exception(refusal_);
  throw std::runtime_error(GifErrorString(gif_->Error));
}

}  // namespace

std::unique_ptr<GifRecorder> start_gif_recording(const std::string& path, const Frame& first) {
  return std::make_unique<Encoder>(path, first);
}

}  // namespace picture
