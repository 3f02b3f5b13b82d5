#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>

namespace platform {
namespace {

std::FILE* trace_file = nullptr;

}  // namespace

bool open_trace(const std::string& path) {
  trace_file = std::fopen(path.c_str(), "w");
  return trace_file != nullptr;
}

void trace(const char* format, ...) {
  if (!trace_file) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(trace_file, format, arguments);
  va_end(arguments);
  std::fputc('\n', trace_file);
}

void flush_trace() {
  if (trace_file) std::fflush(trace_file);
}

}  // namespace platform
