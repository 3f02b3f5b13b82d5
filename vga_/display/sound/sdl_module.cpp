#include "display/sound/sdl_module.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace display {
namespace {

// Where the build put the module; an installed program finds it by name in
// its own RUNPATH instead, which a program in the build has none of.
constexpr const char* module_path = VGA_SDL_MODULE;
constexpr const char* installed_module_name = "libvga_sdl.so";

void* module = nullptr;

}  // namespace

void* sdl_module_symbol(const char* name) {
  if (!module) {
    module = dlopen(installed_module_name, RTLD_NOW | RTLD_LOCAL);
    if (!module) module = dlopen(module_path, RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load the SDL module: ") + dlerror());
  }
  void* symbol = dlsym(module, name);
  if (!symbol) throw std::runtime_error(std::string("the SDL module has no ") + name + ": " + dlerror());
  return symbol;
}

}  // namespace display
