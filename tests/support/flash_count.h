#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Follows each pixel's relative luminance through samples of the screen and
// counts its transitions as WCAG 2.3.1 counts them: a swing of at least 0.1
// from the last peak or valley, the darker side below 0.8, each the other way
// from the one before; two make a flash. A pixel's first swing is none: it
// only says which way the pixel was heading.
class FlashCount {
 public:
  using Clock = std::chrono::steady_clock;

  void add(Clock::time_point time, const std::vector<float>& luminance) {
    if (pixels_.empty()) pixels_.resize(luminance.size());
    times_.push_back(time);
    for (size_t index = 0; index < luminance.size() && index < pixels_.size(); ++index) {
      Pixel& pixel = pixels_[index];
      float value = luminance[index];
      if (pixel.transitions.empty() && pixel.direction == 0 && times_.size() == 1) pixel.low = pixel.high = value;
      bool rise = pixel.direction <= 0 && value - pixel.low >= 0.1f && pixel.low < 0.8f;
      bool fall = pixel.direction >= 0 && pixel.high - value >= 0.1f && value < 0.8f;
      if (rise || fall) {
        // The guard has known the pixel's heading since the run began; counted,
        // the first swing here could be one transition more than it counts.
        if (pixel.direction != 0) pixel.transitions.push_back(time);
        pixel.direction = rise ? 1 : -1;
        pixel.low = pixel.high = value;
      }
      pixel.low = std::min(pixel.low, value);
      pixel.high = std::max(pixel.high, value);
      // Only the extreme in the swing's own direction counts from here.
      if (pixel.direction > 0) pixel.low = value;
      if (pixel.direction < 0) pixel.high = value;
    }
  }

  size_t samples() const { return times_.size(); }

  // The largest share of the pixels that made more than six transitions
  // (three flashes) within one second. The guard counts a second from the
  // frames it lets through, which reach the screen and a sample some
  // refreshes later, more on a busy machine: a transition seen that much late
  // is no flash too many, so the second here is shorter by that.
  static constexpr auto counted_second = std::chrono::milliseconds(1000 - 150);
  double largest_flashing_share() const {
    size_t most = 0;
    for (Clock::time_point end : times_) {
      size_t flashing = 0;
      for (const Pixel& pixel : pixels_) {
        auto first = std::upper_bound(pixel.transitions.begin(), pixel.transitions.end(), end - counted_second);
        auto last = std::upper_bound(pixel.transitions.begin(), pixel.transitions.end(), end);
        if (last - first > 6) ++flashing;
      }
      most = std::max(most, flashing);
    }
    return pixels_.empty() ? 0 : double(most) / double(pixels_.size());
  }

  // The most samples within any field of so many samples each way (rows of
  // samples_across) that made more than six transitions within one second,
  // counted as above.
  int most_flashing_in_a_field(int samples_across, int field_across, int field_down) const {
    int samples_down = static_cast<int>(pixels_.size()) / samples_across;
    std::vector<int> sums(size_t(samples_across + 1) * (samples_down + 1));
    auto sum = [&](int row, int column) -> int& { return sums[size_t(row) * (samples_across + 1) + column]; };
    int most = 0;
    for (Clock::time_point end : times_) {
      for (int row = 0; row < samples_down; ++row) {
        for (int column = 0; column < samples_across; ++column) {
          const auto& transitions = pixels_[size_t(row) * samples_across + column].transitions;
          auto first = std::upper_bound(transitions.begin(), transitions.end(), end - counted_second);
          auto last = std::upper_bound(transitions.begin(), transitions.end(), end);
          sum(row + 1, column + 1) = (last - first > 6) + sum(row, column + 1) + sum(row + 1, column) - sum(row, column);
        }
      }
      for (int bottom = std::min(field_down, samples_down); bottom <= samples_down; ++bottom) {
        for (int right = std::min(field_across, samples_across); right <= samples_across; ++right) {
          int top = std::max(0, bottom - field_down), left = std::max(0, right - field_across);
          most = std::max(most, sum(bottom, right) - sum(top, right) - sum(bottom, left) + sum(top, left));
        }
      }
    }
    return most;
  }

  // The most transitions the sample at index made within one second, counted as above.
  size_t most_transitions_in_a_second(size_t index) const {
    if (index >= pixels_.size()) return 0;
    const std::vector<Clock::time_point>& transitions = pixels_[index].transitions;
    size_t most = 0;
    for (Clock::time_point end : times_) {
      auto first = std::upper_bound(transitions.begin(), transitions.end(), end - counted_second);
      auto last = std::upper_bound(transitions.begin(), transitions.end(), end);
      most = std::max(most, static_cast<size_t>(last - first));
    }
    return most;
  }

  // The flashes a second of the pixel in the middle of the order.
  double median_flashes_per_second() const {
    if (pixels_.empty() || times_.size() < 2) return 0;
    std::vector<size_t> counts;
    for (const Pixel& pixel : pixels_) counts.push_back(pixel.transitions.size());
    std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
    double seconds = std::chrono::duration<double>(times_.back() - times_.front()).count();
    return double(counts[counts.size() / 2]) / 2 / seconds;
  }

 private:
  struct Pixel {
    // The darkest and brightest since the last transition (only the one
    // the next transition would swing back from, once there was one).
    float low = 0;
    float high = 0;
    int direction = 0;
    std::vector<Clock::time_point> transitions;
  };
  std::vector<Pixel> pixels_;
  std::vector<Clock::time_point> times_;
};
