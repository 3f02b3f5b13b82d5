#include "display/sound/speaker_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace display {
namespace {

constexpr int sample_rate = 48000;
// About 11 ms a buffer: the tone starts and stops within that of sound and nosound.
constexpr int buffer_samples = 512;
constexpr double fade_seconds = 0.003;
constexpr double loudness = 0.25;

// The correction that turns a jump of the naive square wave into a band-limited
// one (a two-sample polynomial step), at position phase of a period, for an
// edge at phase 0 and a step of increment per sample.
double edge_correction(double phase, double increment) {
  if (phase < increment) {
    double t = phase / increment;
    return t + t - t * t - 1;
  }
  if (phase > 1 - increment) {
    double t = (phase - 1) / increment;
    return t * t + t + t + 1;
  }
  return 0;
}

double band_limited_square(double phase, double increment) {
  // With the third harmonic past half the sample rate, only the fundamental is left of the square.
  if (3 * increment >= 0.5) return 4 / std::numbers::pi * std::sin(2 * std::numbers::pi * phase);
  double value = phase < 0.5 ? 1 : -1;
  value += edge_correction(phase, increment);
  value -= edge_correction(std::fmod(phase + 0.5, 1.0), increment);
  return value;
}

// libasound and the sound servers' client libraries report a missing device on
// standard error by themselves, many lines of it; the one line of ours says enough.
class StandardErrorSetAside {
 public:
  StandardErrorSetAside() : saved_(dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~StandardErrorSetAside() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StandardErrorSetAside(const StandardErrorSetAside&) = delete;
  StandardErrorSetAside& operator=(const StandardErrorSetAside&) = delete;

 private:
  int saved_;
};

// Lives on the audio thread once the device runs.
struct Synthesizer {
  explicit Synthesizer(const machine::Speaker& played) : speaker(played) {}

  const machine::Speaker& speaker;
  std::atomic<bool> muted{false};
  double phase = 0;
  // The frequency of the wave playing now; it sounds on through the fade-out.
  double frequency = 0;
  double fade = 0;

  void fill(int16_t* samples, int count) {
    unsigned wanted = speaker.frequency();
    bool sounding = wanted > 0 && wanted < sample_rate / 2 && !muted.load(std::memory_order_relaxed);
    if (sounding) frequency = wanted;
    const double fade_step = 1 / (fade_seconds * sample_rate);
    const double increment = frequency / sample_rate;
    for (int index = 0; index < count; ++index) {
      fade = sounding ? std::min(1.0, fade + fade_step) : std::max(0.0, fade - fade_step);
      if (fade == 0) {
        phase = 0;
        samples[index] = 0;
        continue;
      }
      double value = band_limited_square(phase, increment) * fade * loudness;
      samples[index] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * INT16_MAX));
      phase += increment;
      if (phase >= 1) phase -= 1;
    }
  }

  static void fill_callback(void* synthesizer, Uint8* stream, int bytes) {
    static_cast<Synthesizer*>(synthesizer)->fill(reinterpret_cast<int16_t*>(stream), bytes / 2);
  }
};

// The speaker on an SDL audio device, from opening the device to closing it.
class SdlSpeakerAudio final : public SpeakerAudio {
 public:
  SdlSpeakerAudio(std::unique_ptr<Synthesizer> synthesizer, SDL_AudioDeviceID device)
      : synthesizer_(std::move(synthesizer)), device_(device) {}
  void set_muted(bool muted) override { synthesizer_->muted.store(muted, std::memory_order_relaxed); }
  ~SdlSpeakerAudio() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  std::unique_ptr<Synthesizer> synthesizer_;
  SDL_AudioDeviceID device_;
};

}  // namespace
}  // namespace display

namespace {
// After a device failed to open, the audio library stays up until the display
// closes: closing it waits for its device watcher to wake, up to 0.1 s, which
// the first frame would otherwise wait for.
bool library_left_up = false;
}  // namespace

display::SpeakerAudio* vga_open_speaker_audio(const machine::Speaker& speaker) {
  using namespace display;
  auto synthesizer = std::make_unique<Synthesizer>(speaker);
  StandardErrorSetAside quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = buffer_samples;
  wanted.callback = Synthesizer::fill_callback;
  wanted.userdata = synthesizer.get();
  SDL_AudioSpec obtained;
  // No changes allowed: the library converts to what the device takes.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    if (library_left_up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    library_left_up = true;
    throw std::runtime_error(SDL_GetError());
  }
  SDL_PauseAudioDevice(device, 0);
  return new SdlSpeakerAudio(std::move(synthesizer), device);
}

void vga_close_speaker_audio_library() {
  if (!library_left_up) return;
  library_left_up = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
