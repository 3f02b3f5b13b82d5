#include "machine/processor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace machine {
namespace {

using Clock = std::chrono::steady_clock;

// The program's thread alone uses these.
uint32_t speed_cycles_per_ms = 0;
// The emulated time goes in stretches at one speed, each from a count, a time
// on the PC's clocks and a real time. A new speed or the end of a pause starts
// a stretch; the real time moves on when the program falls behind, so that a
// long wait is not made up by a burst.
uint64_t stretch_cycles = 0;
uint64_t stretch_time = 0;
Clock::time_point stretch_start;
void (*listener)(ProcessorEvent event, uint32_t cycles_per_ms) = nullptr;

// What a person asks for from the display's thread; the program's thread
// waits on the condition while paused or ahead of the real time.
std::atomic<uint32_t> wanted_speed{0};
std::atomic<bool> pause_wanted{false};
std::mutex request_mutex;
std::condition_variable request_made;

constexpr auto largest_lag = std::chrono::milliseconds(10);
// At full speed the clock is never read; the program's thread only looks for a
// person's request this often, a few microseconds of this machine's time.
constexpr uint64_t full_speed_check_cycles = 1'000'000;

// Beside a display at full speed the clocks show the real time.
bool paced_run = false;
bool clocks_follow_real_time = false;
// The clocks' speed headless at full speed: the fastest preset's.
constexpr uint32_t full_speed_clock_cycles_per_ms = 66000;
// A sleep may wake a scheduler's slack late (50 µs and more), longer than the
// vertical retrace lasts (64 µs): a real-time wait sleeps only to this much
// before its end and waits out the rest awake.
constexpr auto awake_wait = std::chrono::milliseconds(1);
// A poll's wait lets the clocks run this far ahead of the real time at most,
// then sleeps until they are ahead by the sleep's lead, which a late wake
// leaves ahead still.
constexpr auto polling_lead = std::chrono::milliseconds(4);
constexpr auto polling_sleep_lead = std::chrono::milliseconds(1);
// The time the clocks show while a poll's wait has run them ahead of the real time.
uint64_t clocks_ahead_to = 0;

// One step of that awake wait: x86's PAUSE spares the core's other thread;
// elsewhere (WebAssembly) the clock's read is the whole step.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

uint32_t clock_cycles_per_ms() {
  return speed_cycles_per_ms != 0 ? speed_cycles_per_ms : full_speed_clock_cycles_per_ms;
}

// Starts a stretch at the emulated time, at the speed now in force.
void start_stretch(uint64_t time) {
  stretch_cycles = processor_clock.cycles;
  stretch_time = time;
  stretch_start = Clock::now();
  clocks_ahead_to = 0;
  clocks_follow_real_time = speed_cycles_per_ms == 0 && paced_run;
}

// Where the real time reaches the emulated time, while the clocks follow it.
Clock::time_point real_time_at(uint64_t time) { return stretch_start + std::chrono::nanoseconds(time - stretch_time); }

void tell(ProcessorEvent event) {
  if (listener) listener(event, speed_cycles_per_ms);
}

bool request_waits() {
  return pause_wanted.load(std::memory_order_relaxed) ||
         wanted_speed.load(std::memory_order_relaxed) != speed_cycles_per_ms;
}

// Holds the program's thread while a pause is asked for; the PC's clocks stand still meanwhile.
void hold_while_paused() {
  if (!pause_wanted.load(std::memory_order_relaxed)) return;
  uint64_t time = emulated_time();
  tell(ProcessorEvent::paused);
  {
    std::unique_lock lock(request_mutex);
    request_made.wait(lock, [] { return !pause_wanted.load(std::memory_order_relaxed); });
  }
  tell(ProcessorEvent::resumed);
  // The pause is no lag to make up.
  start_stretch(time);
}

struct ScheduledEvent {
  CycleEvent event = nullptr;
  uint64_t at = UINT64_MAX;
};

// A few kinds of event at most, each at most once.
std::array<ScheduledEvent, 4> scheduled;

void update_next_check() {
  uint64_t next = UINT64_MAX;
  for (const ScheduledEvent& entry : scheduled) next = std::min(next, entry.at);
  processor_clock.next_check = next;
  update_next_write_check();
}

// Takes up a newly asked speed, holds the program's thread while a pause is
// asked for and sleeps while the emulated time runs ahead of the real time;
// then looks again after one emulated millisecond, or at full speed a million cycles.
uint64_t keep_pace(uint64_t cycles) {
  for (;;) {
    uint32_t wanted = wanted_speed.load(std::memory_order_relaxed);
    if (wanted != speed_cycles_per_ms) {
      uint64_t time = emulated_time();
      speed_cycles_per_ms = wanted;
      start_stretch(time);
      tell(ProcessorEvent::speed_changed);
    }
    hold_while_paused();
    if (speed_cycles_per_ms == 0) return cycles + full_speed_check_cycles;
    auto emulated = std::chrono::microseconds((cycles - stretch_cycles) * 1000 / speed_cycles_per_ms);
    auto due = stretch_start + emulated;
    auto now = Clock::now();
    if (due > now) {
      // A pause or a new speed cuts the sleep short, and is taken up at once.
      std::unique_lock lock(request_mutex);
      if (request_made.wait_until(lock, due, request_waits)) continue;
    } else if (now - due > largest_lag) {
      stretch_start += now - due;
    }
    return cycles + speed_cycles_per_ms;
  }
}

}  // namespace

void set_processor_speed(uint32_t cycles_per_ms, bool paced) {
  speed_cycles_per_ms = cycles_per_ms;
  wanted_speed = cycles_per_ms;
  paced_run = paced;
  start_stretch(0);
  schedule_event(keep_pace, paced ? processor_clock.cycles : UINT64_MAX);
}

uint32_t processor_speed() { return speed_cycles_per_ms; }

void set_processor_listener(void (*on_event)(ProcessorEvent event, uint32_t cycles_per_ms)) { listener = on_event; }

void request_processor_speed(uint32_t cycles_per_ms) {
  {
    std::lock_guard lock(request_mutex);
    wanted_speed.store(cycles_per_ms, std::memory_order_relaxed);
  }
  request_made.notify_all();
}

void request_pause(bool paused) {
  {
    std::lock_guard lock(request_mutex);
    pause_wanted.store(paused, std::memory_order_relaxed);
  }
  request_made.notify_all();
}

void take_up_requests() {
  hold_while_paused();
  if (wanted_speed.load(std::memory_order_relaxed) != speed_cycles_per_ms) {
    schedule_event(keep_pace, processor_clock.cycles);
  }
}

void schedule_event(CycleEvent event, uint64_t at) {
  ScheduledEvent* slot = nullptr;
  for (ScheduledEvent& entry : scheduled) {
    if (entry.event == event) slot = &entry;
  }
  for (ScheduledEvent& entry : scheduled) {
    if (!slot && !entry.event) slot = &entry;
  }
  if (!slot) throw std::logic_error("more kinds of cycle event than there is room for");
  *slot = at == UINT64_MAX ? ScheduledEvent{} : ScheduledEvent{event, at};
  update_next_check();
}

void run_due_events() {
  for (ScheduledEvent& entry : scheduled) {
    // An event may schedule others, or end the run.
    if (entry.at > processor_clock.cycles) continue;
    CycleEvent event = entry.event;
    uint64_t next = event(processor_clock.cycles);
    if (entry.event == event) entry.at = next;
    if (entry.at == UINT64_MAX) entry = {};
  }
  update_next_check();
}

void wait_emulated_ms(uint32_t milliseconds) {
  uint64_t cycles = uint64_t{milliseconds} * speed_cycles_per_ms;
  processor_clock.waited += cycles;
  spend_cycles(cycles);
}

uint64_t emulated_microseconds() {
  if (speed_cycles_per_ms == 0) return 0;
  uint64_t cycles = processor_clock.cycles;
  // In two parts, so that no product overflows.
  return cycles / speed_cycles_per_ms * 1000 + cycles % speed_cycles_per_ms * 1000 / speed_cycles_per_ms;
}

uint64_t emulated_time() {
  if (clocks_follow_real_time) {
    uint64_t real = stretch_time + static_cast<uint64_t>(
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - stretch_start).count());
    return std::max(real, clocks_ahead_to);
  }
  return stretch_time + static_cast<uint64_t>(static_cast<unsigned __int128>(processor_clock.cycles - stretch_cycles) *
                                              1'000'000 / clock_cycles_per_ms());
}

bool clocks_show_real_time() { return clocks_follow_real_time; }

uint64_t cycles_at(uint64_t time) {
  if (clocks_follow_real_time) return 0;
  if (time <= stretch_time) return stretch_cycles;
  return stretch_cycles +
         static_cast<uint64_t>((static_cast<unsigned __int128>(time - stretch_time) * clock_cycles_per_ms() + 999'999) /
                               1'000'000);
}

void pass_emulated_time_to(uint64_t time) {
  if (clocks_follow_real_time) {
    if (time <= stretch_time || time <= clocks_ahead_to) return;
    Clock::time_point due = real_time_at(time);
    if (due - Clock::now() > awake_wait) std::this_thread::sleep_until(due - awake_wait);
    while (Clock::now() < due) spin_pause();
    take_up_requests();
    return;
  }
  uint64_t cycles = cycles_at(time);
  if (cycles <= processor_clock.cycles) return;
  processor_clock.waited += cycles - processor_clock.cycles;
  spend_cycles(cycles - processor_clock.cycles);
}

void pass_emulated_time_polling(uint64_t time) {
  if (!clocks_follow_real_time) {
    pass_emulated_time_to(time);
    return;
  }
  if (time <= stretch_time || time <= clocks_ahead_to) return;
  clocks_ahead_to = time;
  Clock::time_point due = real_time_at(time);
  if (due - Clock::now() > polling_lead) std::this_thread::sleep_until(due - polling_sleep_lead);
  take_up_requests();
}

}  // namespace machine
