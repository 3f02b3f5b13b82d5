// The process's entry: reads the settings, sets up the machine and its display,
// then runs the program's main as the DOS start-up code does.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "display/display.h"
#include "dos/services.h"
#include "machine/machine.h"
#include "machine/processor.h"
#include "platform/process.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/trace.h"

// The program's own main, renamed by the build.
int dos_main();
// The same, built to keep a set processor speed.
int dos_main_paced();

namespace {

[[noreturn]] void run_program() { dos::exit(machine::processor_paced() ? dos_main_paced() : dos_main()); }

const char* read_environment(const char* name) { return std::getenv(name); }

}  // namespace

int main() {
  platform::Settings settings;
  try {
    settings = platform::read_settings(read_environment);
  } catch (const platform::SettingError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return platform::setting_error_status;
  }
  if (!settings.trace_path.empty() && !platform::open_trace(settings.trace_path)) {
    std::perror(("VGA_TRACE: cannot write " + settings.trace_path).c_str());
    return platform::setting_error_status;
  }

  const display::DisplayEntry* chosen =
      settings.display.empty() ? display::default_display() : display::find_display(settings.display);
  if (!chosen) {
    std::fprintf(stderr, "VGA_DISPLAY: no display can be used here; set it to one of %s\n",
                 display::display_names().c_str());
    return platform::setting_error_status;
  }
  const display::DisplayEntry& entry = *chosen;
  machine::Machine& pc = machine::pc();
  platform::Session& session = platform::session();
  session.fixed_time = settings.fixed_time;
  session.square_pixels = settings.square_pixels;
  if (settings.key_script) session.key_script.load(std::move(*settings.key_script));
  pc.generator.seed(1);
  session.trace_cycles = settings.processor_speed.has_value();
  uint32_t speed = settings.processor_speed.value_or(0);
  // Headless, nobody watches the time pass: the cycles are counted, not waited for.
  machine::set_processor_speed(speed, entry.open != nullptr);

  if (!entry.open) run_program();

  std::unique_ptr<display::Display> display;
  try {
    display = entry.open(pc);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "VGA_DISPLAY: cannot open the %s display: %s; set VGA_DISPLAY to one of %s\n", entry.name,
                 error.what(), display::display_names(entry.name).c_str());
    return platform::setting_error_status;
  }
  session.person_can_type = true;
  pc.clock.use_real_time(true);
  int status = platform::run_beside_display(*display, run_program);
  display.reset();
  if (std::string message = platform::parting_message(); !message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  platform::flush_trace();
  std::fflush(nullptr);
  // The program's thread may still be inside the machine, so no static destructors run.
  std::_Exit(status);
}
