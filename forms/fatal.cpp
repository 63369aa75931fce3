// The program's two last-resort exits. The console is given back before the diagnostic so that
// the message lands on a normal terminal rather than under the full-screen display.

#include "forms/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "forms/toolkit_state.h"

namespace tarvelin {
namespace {
void release_console() {
  if (Console* console = detail::window_stack().console) console->release();
}
}  // namespace

void fatal_error(const char* format, ...) {
  release_console();
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::exit(1);
}

void out_of_memory() {
  release_console();
  std::fputs("\nOut of memory", stderr);
  std::exit(255);
}

void* alloc_or_die(std::size_t size) {
  void* memory = std::calloc(1, size == 0 ? 1 : size);
  if (!memory) out_of_memory();
  return memory;
}

}  // namespace tarvelin
