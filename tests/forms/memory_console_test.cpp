/*
 * Checks the scripted console the form tests run on: it dies with a message when keys run out or a
 * write leaves the grid.
 */
#include "forms/memory_console.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(MemoryConsole, AUsedUpScriptFailsWithAClearMessage) {
  MemoryConsole console;
  console.type("a");
  EXPECT_EQ(console.read_event().code, 'a');
  EXPECT_DEATH(console.read_event(), "key script is used up after 1 events");
}

TEST(MemoryConsole, WritesOutsideTheGridFail) {
  MemoryConsole console(80, 24);
  Cell cells[3];
  // Three cells from column 78 end exactly on column 80; from 79 they would need column 81.
  console.write(24, 78, cells);
  EXPECT_EQ(console.cells_written(), 3);
  EXPECT_DEATH(console.write(24, 79, cells), "falls outside the grid");
  EXPECT_DEATH(console.write(25, 1, std::span<const Cell>(cells, 1)), "falls outside the grid");
}

TEST(MemoryConsole, RowsReadAsAsciiStandIns) {
  MemoryConsole console(10, 2);
  // Code 255 reads as a blank, and so do the four cells never written.
  const Cell cells[] = {{'A', 1, false}, {2, 5, true}, {7, 5, true}, {176, 1, false}, {0x1b, 2, false}, {255, 2, false}};
  console.write(1, 1, cells);
  EXPECT_EQ(console.row_text(1), "A+-#<     ");
}

}  // namespace
}  // namespace tarvelin
