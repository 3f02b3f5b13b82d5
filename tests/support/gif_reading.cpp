#include "support/gif_reading.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/output_files.h"

namespace {

std::array<uint32_t, 256> colours_of(const ColorMapObject& map) {
  EXPECT_EQ(map.ColorCount, 256);
  std::array<uint32_t, 256> colours{};
  for (int index = 0; index < std::min(map.ColorCount, 256); ++index) {
    const GifColorType& entry = map.Colors[index];
    colours[index] = uint32_t{entry.Red} << 16 | uint32_t{entry.Green} << 8 | entry.Blue;
  }
  return colours;
}

// Netscape's application block asking for endless loops, among the first image's extensions.
bool loops_for_ever(const SavedImage& image) {
  for (int block = 0; block + 1 < image.ExtensionBlockCount; ++block) {
    const ExtensionBlock& name = image.ExtensionBlocks[block];
    const ExtensionBlock& data = image.ExtensionBlocks[block + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
        data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

constexpr std::chrono::microseconds hundredth{10000};

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rectangle& area) {
  return out << area.width << "x" << area.height << " at " << area.left << "," << area.top;
}

Gif decode_gif(const std::string& path) {
  Gif decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return decoded;
  }
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << path << ": " << GifErrorString(gif->Error);
  // The version that knows delays and application blocks, and the trailer that ends a whole file.
  std::string bytes = file_contents(path);
  EXPECT_EQ(bytes.substr(0, 6), GIF89_STAMP) << path;
  EXPECT_TRUE(bytes.ends_with(';')) << path << " has no trailer";
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  if (gif->SColorMap) {
    decoded.global = colours_of(*gif->SColorMap);
  } else {
    ADD_FAILURE() << "no global colour table";
  }
  if (gif->ImageCount > 0) decoded.loops_for_ever = loops_for_ever(gif->SavedImages[0]);
  for (int number = 0; number < gif->ImageCount; ++number) {
    const SavedImage& saved = gif->SavedImages[number];
    GifImage image;
    const GifImageDesc& description = saved.ImageDesc;
    image.area = {description.Left, description.Top, description.Width, description.Height};
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, number, &control), GIF_OK) << "frame " << number;
    image.delay = control.DelayTime;
    image.disposal = control.DisposalMode;
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_FALSE(description.Interlace);
    image.own_colours = description.ColorMap != nullptr;
    image.colours = image.own_colours ? colours_of(*description.ColorMap) : decoded.global;
    image.indices.assign(saved.RasterBits, saved.RasterBits + size_t(description.Width) * description.Height);
    decoded.images.push_back(std::move(image));
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

std::array<uint32_t, 256> colours_of(const picture::Frame& frame) {
  std::array<uint32_t, 256> colours{};
  for (int index = 0; index < 256; ++index) {
    const machine::Rgb& entry = frame.palette[index];
    colours[index] = uint32_t{picture::to_8_bits(entry.red)} << 16 | uint32_t{picture::to_8_bits(entry.green)} << 8 |
                     picture::to_8_bits(entry.blue);
  }
  return colours;
}

GifPlayer::GifPlayer(const Gif& gif) : gif_(gif) {
  canvas_->resize(gif.width, gif.height);
  if (!gif.images.empty()) lay(0);
}

bool GifPlayer::play_to(std::chrono::microseconds time) {
  while (image_ < gif_.images.size()) {
    std::chrono::microseconds end = start_ + gif_.images[image_].delay * hundredth;
    if (time < end) return true;
    start_ = end;
    if (image_ + 1 == gif_.images.size()) break;
    lay(++image_);
  }
  return false;
}

void GifPlayer::lay(size_t number) {
  const GifImage& image = gif_.images[number];
  for (int row = 0; row < image.area.height; ++row) {
    for (int column = 0; column < image.area.width; ++column) {
      (*canvas_)[(image.area.top + row) * gif_.width + image.area.left + column] =
          image.colours[image.indices[row * image.area.width + column]];
    }
  }
}

std::chrono::microseconds gif_length(const Gif& gif) {
  std::chrono::microseconds length{0};
  for (const GifImage& image : gif.images) length += image.delay * hundredth;
  return length;
}
