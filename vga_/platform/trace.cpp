#include "platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "settings/settings.h"

namespace platform {
namespace {

// As much as the C library's streams buffer.
constexpr size_t buffer_size = 8192;

// The lines are buffered here rather than in a C stream, so that a crash's
// handler can still write out what is buffered with write alone.
struct Trace {
  std::mutex mutex;
  int descriptor = -1;
  std::string path;
  char buffer[buffer_size];
  std::atomic<size_t> buffered{0};
  // The reason of the first write that failed; 0 while none has.
  std::atomic<int> error{0};
  std::atomic<bool> ended{false};

  // These with the mutex held.
  bool write(std::string_view line) {
    if (!usable()) return error == 0;
    append(line);
    append("\n");
    return error == 0;
  }
  bool flush() {
    if (usable() && !write_out()) error = errno ? errno : EIO;
    buffered = 0;
    return error == 0;
  }
  bool usable() const { return descriptor >= 0 && !ended && error == 0; }

  // Async-signal-safe; false with errno set when a write failed.
  bool write_out() {
    const char* bytes = buffer;
    size_t size = buffered;
    while (size > 0) {
      ssize_t written = ::write(descriptor, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

 private:
  void append(std::string_view bytes) {
    while (!bytes.empty() && error == 0) {
      if (buffered == buffer_size) flush();
      size_t count = std::min(bytes.size(), buffer_size - buffered);
      std::memcpy(buffer + buffered, bytes.data(), count);
      buffered += count;
      bytes.remove_prefix(count);
    }
  }
};

// Set once the trace is made, for a crash's handler, which must not make it.
std::atomic<Trace*> made_trace{nullptr};

// Never destroyed: the program's thread may still write while the process ends.
Trace& trace() {
  static Trace* const the_trace = made_trace = new Trace;
  return *the_trace;
}

}  // namespace

void open_trace(const std::string& path) {
  Trace& opened = trace();
  std::lock_guard lock(opened.mutex);
  opened.descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (opened.descriptor < 0) throw std::runtime_error(std::strerror(errno));
  opened.path = path;
}

bool write_trace_line(std::string_view line) {
  Trace& written = trace();
  std::lock_guard lock(written.mutex);
  return written.write(line);
}

bool flush_trace() {
  Trace& flushed = trace();
  std::lock_guard lock(flushed.mutex);
  return flushed.flush();
}

void end_trace(std::string_view last_line) {
  Trace& ended = trace();
  std::lock_guard lock(ended.mutex);
  if (!last_line.empty()) ended.write(last_line);
  ended.flush();
  ended.ended = true;
}

void flush_trace_in_crash() {
  Trace* flushed = made_trace;
  // A thread that holds the trace is in the middle of a write; the crash leaves it so.
  if (!flushed || !flushed->mutex.try_lock()) return;
  if (flushed->usable()) flushed->write_out();
  flushed->buffered = 0;
  flushed->mutex.unlock();
}

std::string trace_failure() {
  Trace& failed = trace();
  std::lock_guard lock(failed.mutex);
  if (failed.error == 0) return "";
  return "VGA_TRACE: cannot write " + platform::quoted(failed.path) + ": " + std::strerror(failed.error);
}

}  // namespace platform
