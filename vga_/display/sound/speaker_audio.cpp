#include "display/sound/speaker_audio.h"

#include <cstdio>
#include <stdexcept>

#include "display/sound/sdl_module.h"

namespace display {

namespace {
// Whether an open has loaded the module, which alone can have left the library up.
bool module_loaded = false;
}  // namespace

std::unique_ptr<SpeakerAudio> SpeakerAudio::open(const machine::Speaker& speaker) {
  auto* open_in_module = sdl_module_entry<decltype(vga_open_speaker_audio)>("vga_open_speaker_audio");
  module_loaded = true;
  return std::unique_ptr<SpeakerAudio>(open_in_module(speaker));
}

void SpeakerAudio::close_library() {
  if (module_loaded) sdl_module_entry<decltype(vga_close_speaker_audio_library)>("vga_close_speaker_audio_library")();
}

std::unique_ptr<SpeakerAudio> SpeakerAudio::open_or_warn(const machine::Speaker& speaker) {
  try {
    return open(speaker);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "sound: no audio device (%s); the program runs silently\n", error.what());
    return nullptr;
  }
}

}  // namespace display
