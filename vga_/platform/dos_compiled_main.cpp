// The process's entry for programs written for the DOS compilers and built by
// tools/dos-cc, which gets them ready (tools/dos_source) to be started here.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "dos_compilers/compiled_code.h"
#include "dos/power_on.h"
#include "dos/services.h"
#include "dos/standard_streams.h"
#include "platform/process.h"
#include "settings/settings.h"
#include "platform/startup.h"

// The program's main, however it was declared, called with the command line.
extern "C" int dos_program_start(int argument_count, char** arguments, char** environment);

extern char** environ;

namespace {

int argument_count = 0;
char** arguments = nullptr;

[[noreturn]] void run_program() {
  dos::take_over_refused_instructions();
  vga_compiled_code_next_look = 0;
  dos::exit(dos_program_start(argument_count, arguments, environ));
}

// A program may call the C library's exit itself.
void on_library_exit(int status, void*) { platform::end_on_library_exit(status); }

void prepare() {
  dos::power_on_for_dos_program();
  dos::attach_standard_streams();
  on_exit(on_library_exit, nullptr);
}

}  // namespace

int main(int count, char** values) {
  // The command line is the program's own but for the platform's reserved
  // options (--vga-cpu=386), which are taken off it before the program sees it.
  std::vector<std::string_view> platform_options;
  arguments = values;
  for (int index = 0; index < count; ++index) {
    if (index > 0 && platform::platform_argument(values[index])) {
      platform_options.emplace_back(values[index]);
    } else {
      values[argument_count++] = values[index];
    }
  }
  values[argument_count] = nullptr;
  return platform::start({run_program, prepare}, platform_options);
}
