/*
 * Checks that each of the two fatal exits ends the process with its own status and error text, and
 * that allocated memory arrives zeroed.
 */
#include "forms/fatal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvelin {
namespace {

TEST(Fatal, ProgrammingErrorsEndWithStatusOneAndTheMessage) {
  // EXPECT_EXIT runs the call in a child process, so the test program survives it.
  EXPECT_EXIT(fatal_error("%s(): Out of clean windows", "delete_w"), testing::ExitedWithCode(1),
              "^delete_w\\(\\): Out of clean windows\n$");
}

TEST(Fatal, ExhaustedMemoryEndsWithStatus255) {
  EXPECT_EXIT(out_of_memory(), testing::ExitedWithCode(255), "^\nOut of memory$");
}

TEST(Fatal, AllocatedMemoryIsZeroed) {
  auto* bytes = static_cast<unsigned char*>(alloc_or_die(64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  std::free(bytes);
}

}  // namespace
}  // namespace tarvelin
