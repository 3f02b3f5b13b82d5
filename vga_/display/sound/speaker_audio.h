#pragma once

#include <memory>

#include "machine/speaker.h"

namespace display {

// The PC speaker on the host's default audio device: a square wave at the
// speaker's frequency, band-limited and faded in and out over a few
// milliseconds so that it neither aliases nor clicks. The sound runs on the
// audio library's own thread, which only reads the speaker; any display can
// use it, with or without a window.
class SpeakerAudio {
 public:
  // Throws std::runtime_error saying why when there is no audio device to
  // play on. Standard error is set aside while the device opens (the audio
  // libraries would fill it with their own complaints), so open before the
  // program runs. The first open loads the SDL module (sdl_module.h).
  static std::unique_ptr<SpeakerAudio> open(const machine::Speaker& speaker);
  // The same, but null instead, saying on standard error in one line that the
  // program runs silently.
  static std::unique_ptr<SpeakerAudio> open_or_warn(const machine::Speaker& speaker);

  // Closes the audio library that an open which found no device left up, as
  // the display that tried closes; nothing otherwise.
  static void close_library();

  // Muted, the speaker fades out and stays silent whatever the program sounds.
  virtual void set_muted(bool muted) = 0;

  virtual ~SpeakerAudio() = default;
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

 protected:
  SpeakerAudio() = default;
};

}  // namespace display

// The SDL module's entry for SpeakerAudio::open.
extern "C" display::SpeakerAudio* vga_open_speaker_audio(const machine::Speaker& speaker);
// And for SpeakerAudio::close_library.
extern "C" void vga_close_speaker_audio_library();
