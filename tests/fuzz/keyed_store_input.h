// The input of the keyed-store fuzz target: one security database as the pair of files the driver
// opens, TARVELIN.DAT and TARVELIN.K01, in one byte string. The first four bytes give the length
// of the data file (little-endian, cut to the bytes that follow); the data file's bytes come next
// and the key file's bytes are the rest. An empty part stands for a file that is not there; an
// input shorter than four bytes is a data file alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/fuzz_support.h"

namespace tarvelin::fuzz {

struct DatabaseFiles {
  std::span<const std::uint8_t> data;
  std::span<const std::uint8_t> keys;
};

inline DatabaseFiles split_database_input(std::span<const std::uint8_t> input) {
  if (input.size() < 4) return {input, {}};
  const std::size_t stated = static_cast<std::size_t>(input[0]) | (static_cast<std::size_t>(input[1]) << 8) |
                             (static_cast<std::size_t>(input[2]) << 16) |
                             (static_cast<std::size_t>(input[3]) << 24);
  const auto rest = input.subspan(4);
  const std::size_t length = std::min(stated, rest.size());
  return {rest.first(length), rest.subspan(length)};
}

inline Bytes join_database_input(std::span<const std::uint8_t> data, std::span<const std::uint8_t> keys) {
  Bytes input(4);
  for (std::size_t i = 0; i < 4; ++i) input[i] = static_cast<std::uint8_t>(data.size() >> (8 * i));
  input.insert(input.end(), data.begin(), data.end());
  input.insert(input.end(), keys.begin(), keys.end());
  return input;
}

}  // namespace tarvelin::fuzz
