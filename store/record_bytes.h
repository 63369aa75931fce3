// Reading and writing one field of a packed record buffer. A stored record lays its fields out
// byte by byte at the offsets of its field table, so a field need not sit at an address aligned
// for its type: every access copies the bytes rather than reading through a typed pointer.
// Nothing here allocates or checks bounds.
#pragma once

#include <cstring>

namespace tarvelin {

// The value of type T whose bytes start at p. Requires: p points at sizeof(T) readable bytes.
template <typename T>
T load_packed(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Writes value's bytes at p. Requires: p points at sizeof(T) writable bytes.
template <typename T>
void store_packed(unsigned char* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

}  // namespace tarvelin
