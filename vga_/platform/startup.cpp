#include "platform/startup.h"

#include <algorithm>
#include <cerrno>  // program_invocation_short_name, the program's name
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "dos/host.h"
#include "dos/services.h"
#include "machine/machine.h"
#include "machine/processor.h"
#include "platform/crash_report.h"
#include "platform/displays.h"
#include "platform/help.h"
#include "settings/key_script.h"
#include "platform/outputs.h"
#include "platform/process.h"
#include "platform/recording.h"
#include "settings/settings.h"
#include "platform/trace.h"

namespace {

platform::KeyScriptReader key_script;
bool key_script_given = false;
bool watches_cycles = false;

const char* read_environment(const char* name) { return std::getenv(name); }

// A person's pause and speed changes, as the program's thread takes them up;
// the trace is flushed at a pause, so that it shows all that came before.
void trace_processor_event(machine::ProcessorEvent event, uint32_t cycles_per_ms) {
  switch (event) {
    case machine::ProcessorEvent::paused:
      dos::trace("pause");
      if (!platform::flush_trace()) platform::fail(platform::trace_failure());
      break;
    case machine::ProcessorEvent::resumed:
      dos::trace("resume");
      break;
    case machine::ProcessorEvent::speed_changed:
      dos::trace("speed %u", cycles_per_ms);
      break;
  }
}

// The script's answer; a shot, a dump or text cells it cannot write end the run.
template <typename Ask>
platform::KeyScriptReader::Answer answer_or_fail(Ask ask) {
  try {
    return ask();
  } catch (const std::runtime_error& error) {
    platform::fail(std::string("VGA_KEYS: ") + error.what());
  }
}

// Headless, nobody takes over from a script that has run out: the run ends.
void end_when_run_out(const char* waiting_for) {
  if (dos::host().person_can_type) return;
  std::string message = key_script_given ? std::string("VGA_KEYS: the key script ran out while the program ")
                                         : std::string("VGA_KEYS: no key script was given, and the program ");
  platform::end_run(dos::script_ran_out_status, false, message + waiting_for);
}

bool answer_from_key_script(bool asker_waits) {
  switch (answer_or_fail([asker_waits] { return key_script.answer_ask(asker_waits, machine::pc()); })) {
    case platform::KeyScriptReader::Answer::typed:
    case platform::KeyScriptReader::Answer::moved:
      return true;
    case platform::KeyScriptReader::Answer::no_key:
      return false;
    case platform::KeyScriptReader::Answer::ran_out:
      break;
  }
  end_when_run_out("waits for a key");
  return false;
}

void answer_mouse_read_from_key_script() {
  if (answer_or_fail([] { return key_script.answer_mouse_read(machine::pc()); }) ==
      platform::KeyScriptReader::Answer::ran_out) {
    end_when_run_out("reads the mouse");
  }
}

void say_cannot_write(const char* setting, const std::string& path, const char* reason) {
  std::fprintf(stderr, "%s: cannot write %s: %s\n", setting, platform::quoted(path).c_str(), reason);
}

// The first of the displays that opens, and its entry. One that was not asked
// for and cannot open gives way to the next with a line that says why; null,
// with the reason said, when the last cannot open.
std::unique_ptr<display::Display> open_display(const std::vector<const platform::DisplayEntry*>& displays,
                                               machine::Machine& pc, const display::DisplayOptions& options,
                                               const platform::DisplayEntry*& opened) {
  for (size_t index = 0; index < displays.size(); ++index) {
    const platform::DisplayEntry& entry = *displays[index];
    try {
      opened = &entry;
      return entry.open(pc, options);
    } catch (const std::runtime_error& error) {
      std::string name(entry.name);
      std::string reason = platform::printable(error.what());
      if (index + 1 < displays.size()) {
        std::fprintf(stderr, "VGA_DISPLAY: not set, and the %s display cannot open (%s); using the %s display\n",
                     name.c_str(), reason.c_str(), std::string(displays[index + 1]->name).c_str());
      } else {
        std::fprintf(stderr, "VGA_DISPLAY: cannot open the %s display: %s; set VGA_DISPLAY to one of %s\n",
                     name.c_str(), reason.c_str(), platform::joined_display_names(entry.name).c_str());
      }
    }
  }
  return nullptr;
}

// Reads the settings, or answers --help or --version; the status to return
// when the run ends here.
std::optional<int> read_settings_or_answer(std::span<const std::string_view> command_line_options,
                                           platform::Settings& settings) {
  try {
    platform::CommandLine command_line = platform::read_command_line(command_line_options);
    if (command_line.help || command_line.version) {
      std::string text = command_line.help ? platform::help_text(program_invocation_short_name)
                                           : platform::version_text(program_invocation_short_name);
      std::fputs(text.c_str(), stdout);
      return 0;
    }
    settings = platform::read_settings(read_environment, command_line);
    platform::check_outputs_apart(settings);
  } catch (const platform::SettingError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return platform::setting_error_status;
  }
  return std::nullopt;
}

// Opens the trace and the latency log the settings name, saying why when one cannot be.
bool open_logs(const platform::Settings& settings, std::FILE*& latency_log) {
  if (!settings.trace_path.empty()) {
    try {
      platform::open_trace(settings.trace_path);
    } catch (const std::runtime_error& error) {
      say_cannot_write("VGA_TRACE", settings.trace_path, error.what());
      return false;
    }
  }
  if (!settings.latency_log_path.empty()) {
    latency_log = std::fopen(settings.latency_log_path.c_str(), "w");
    if (!latency_log) {
      say_cannot_write("VGA_LATENCY_LOG", settings.latency_log_path, std::strerror(errno));
      return false;
    }
  }
  return true;
}

// The displays to try in turn: the one asked for, or those this machine has;
// none, with the reason said, when none can be used here.
std::vector<const platform::DisplayEntry*> choose_displays(const platform::Settings& settings) {
  std::vector<const platform::DisplayEntry*> displays;
  if (settings.display.empty()) {
    displays = platform::available_displays();
  } else {
    displays.push_back(platform::find_display(settings.display));
  }
  if (displays.empty()) {
    std::fprintf(stderr, "VGA_DISPLAY: no display can be used here; set it to one of %s\n",
                 platform::joined_display_names().c_str());
  }
  return displays;
}

// The DOS services' host asks the key script for keys and the mouse, and the
// platform to trace and to end the run.
void wire_host(const platform::Settings& settings) {
  dos::Host& host = dos::host();
  if (!settings.trace_path.empty()) host.trace_line = platform::trace_event;
  host.keys_wanted = answer_from_key_script;
  host.mouse_wanted = answer_mouse_read_from_key_script;
  host.end_run = platform::end_run;
  host.fixed_time = settings.fixed_time;
}

// The run's recording, and the key script whose record and stop act on it;
// whether the script records.
bool set_up_recording_and_key_script(platform::Settings& settings, bool headless) {
  platform::RunRecording& recording = platform::run_recording();
  recording.set_up(machine::pc(), platform::printable(program_invocation_short_name), headless);
  key_script_given = settings.key_script.has_value();
  bool script_records = settings.key_script &&
                        std::any_of(settings.key_script->begin(), settings.key_script->end(), [](const auto& token) {
                          return token.kind == platform::ScriptToken::Kind::record;
                        });
  if (settings.key_script) key_script.load(std::move(*settings.key_script), &recording);
  return script_records;
}

void set_speed(const platform::Settings& settings, bool headless, bool script_records) {
  machine::pc().generator.seed(1);
  platform::trace_cycles_at_end(settings.processor_speed.has_value());
  uint32_t speed = settings.processor_speed.value_or(0);
  // Headless, nobody watches the time pass: the cycles are counted, not waited
  // for. Beside a display the program's thread keeps the speed and takes up a
  // person's pause or new speed, even at full speed.
  machine::set_processor_speed(speed, !headless);
  // Beside a display the paced copy runs even at full speed: a person may pause it or change its speed.
  watches_cycles = !headless || (speed != 0 && (!settings.record_path.empty() || script_records));
}

// Hands the DOS services' host the key script, the trace and the run's end,
// and sets up the machine's recording, clock and speed.
void wire_machine(platform::Settings& settings, bool headless) {
  wire_host(settings);
  bool script_records = set_up_recording_and_key_script(settings, headless);
  set_speed(settings, headless, script_records);
  platform::catch_ending_signals();
  // A display shows the console's text; the shell is left as it was unless a copy is asked for.
  if (settings.console_copy.value_or(headless)) dos::host().write_text = platform::write_program_text;
}

// The program's own preparation; false, with the reason said, when it cannot.
bool prepare_program(const platform::ProgramStart& program) {
  if (!program.prepare) return true;
  try {
    program.prepare();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", platform::printable(error.what()).c_str());
    return false;
  }
  return true;
}

// The trace of a person's pauses, and the recording the settings ask for: from
// the start of the program, or beside a display from before it opens, so that
// a path that cannot be written ends the run before anything shows.
void start_tracing_and_recording(const platform::Settings& settings) {
  if (!settings.trace_path.empty()) machine::set_processor_listener(trace_processor_event);
  if (!settings.record_path.empty()) {
    dos::trace("record %s", platform::printable(settings.record_path).c_str());
    platform::run_recording().start(settings.record_path, platform::RecordingOwner::setting);
  }
}

// Headless the program runs on this thread, and ends the run itself.
void run_headless(const platform::ProgramStart& program) {
  platform::report_crashes(platform::printable(program_invocation_short_name));
  program.run();
}

// What the display needs of the settings.
display::DisplayOptions display_options(const platform::Settings& settings, std::FILE* latency_log) {
  display::DisplayOptions options;
  // The name goes into the window's title and the screenshots' names.
  options.program_name = platform::printable(program_invocation_short_name);
  options.square_pixels = settings.square_pixels;
  options.latency_log = latency_log;
  options.recorder = &platform::run_recording();
  options.flash_guard = settings.flash_guard;
  options.processor_speed = settings.processor_speed.value_or(0);
  return options;
}

// Runs the program beside the open display until either ends; the status,
// and in message what to say on the way out.
int run_beside(display::Display& display, const platform::DisplayEntry& opened, const platform::ProgramStart& program,
               const platform::Settings& settings, std::string& message) {
  // Over the display's handlers, which give the terminal back first.
  platform::report_crashes(platform::printable(program_invocation_short_name));
  // A display that draws on standard output shares it with the program's text only once it has closed.
  if (opened.draws_on_standard_output) platform::hold_program_text();
  dos::host().person_can_type = true;
  machine::pc().clock.use_real_time(true);
  try {
    return platform::run_beside_display(display, program.run, message);
  } catch (const display::LatencyLogError& error) {
    message = "VGA_LATENCY_LOG: cannot write " + platform::quoted(settings.latency_log_path) + ": " + error.what();
    return platform::setting_error_status;
  }
}

// Closes the display, the recording and the trace, says what is left to say
// and ends the process with the run's status.
[[noreturn]] void finish(std::unique_ptr<display::Display> display, int status, std::string message) {
  platform::RecordingEnd recording_end = platform::run_recording().finish_at_end();
  display.reset();
  platform::release_program_text();
  if (int signal_number = platform::caught_ending_signal()) platform::end_by_signal(signal_number);
  platform::end_trace();
  if (std::string failure = platform::trace_failure(); !failure.empty()) {
    status = platform::setting_error_status;
    message = failure;
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (!recording_end.line.empty()) std::fprintf(stderr, "%s\n", recording_end.line.c_str());
  if (recording_end.failed) status = platform::setting_error_status;
  platform::flush_streams();
  // The program's thread may still be inside the machine, so no static destructors run.
  std::_Exit(status);
}

}  // namespace

bool platform::program_watches_cycles() { return watches_cycles; }

int platform::start(const ProgramStart& program, std::span<const std::string_view> command_line_options) {
  platform::report_failed_writes();
  // Headless the program runs on this thread.
  platform::give_this_thread_a_signal_stack();
  platform::Settings settings;
  if (std::optional<int> status = read_settings_or_answer(command_line_options, settings)) return *status;
  std::FILE* latency_log = nullptr;
  if (!open_logs(settings, latency_log)) return platform::setting_error_status;
  std::vector<const platform::DisplayEntry*> displays = choose_displays(settings);
  if (displays.empty()) return platform::setting_error_status;
  bool headless = !displays.front()->open;
  wire_machine(settings, headless);
  if (!prepare_program(program)) return platform::setting_error_status;
  start_tracing_and_recording(settings);
  if (headless) run_headless(program);

  const platform::DisplayEntry* opened = nullptr;
  std::unique_ptr<display::Display> display =
      open_display(displays, machine::pc(), display_options(settings, latency_log), opened);
  if (!display) return platform::setting_error_status;
  std::string message;
  int status = run_beside(*display, *opened, program, settings, message);
  finish(std::move(display), status, std::move(message));
}
