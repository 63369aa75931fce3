#pragma once
// The two exits for what the program cannot go on from: a programming error of the toolkit or
// of the record-file layer, and exhausted memory. Both give the terminal back first (when a
// console is in use) so that the diagnostic can be read, and never return.

#include <cstddef>

namespace tarvelin {

// Writes the formatted message and a line end to the error output and ends the program with
// exit status 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Memory of `size` bytes filled with zeros, to be released with std::free. When none is left,
// writes "\nOut of memory" to the error output and ends the program with exit status 255.
void* alloc_or_die(std::size_t size);

// Ends the program for exhausted memory as `alloc_or_die` does. `init_w` also installs it as
// the handler of failed `new`.
[[noreturn]] void out_of_memory();

}  // namespace tarvelin
