#pragma once
// A fresh toolkit on an 80 × 24 in-memory console for each screen test.

#include <gtest/gtest.h>

#include "forms/memory_console.h"
#include "forms/window.h"

namespace tarvelin {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { init_w(console); }
  void TearDown() override { close_w(false); }
  MemoryConsole console;
};

}  // namespace tarvelin
