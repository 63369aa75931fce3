// What only the flat file does: empty slots left by deletes, file order, its key matching, and
// paths of any length.
#include "store/flat_file_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "store/record_file.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::file_bytes;

// A row of the security types file: a 40-character name and six codes, 52 bytes.
#pragma pack(push, 1)
struct TypeRow {
  char name[40];
  int16_t codes[6];
};
#pragma pack(pop)
static_assert(sizeof(TypeRow) == 52);

// Only the first of the six codes is described, at offset 40, right behind the name. The row with
// a null name closes the table.
const FieldDef kTypeFields[] = {
    {"name", FIELD_TEXT, 40, 0, nullptr},
    {"type", FIELD_INT16, 2, 40, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
// The offset and length of each key repeat those of its row in kTypeFields: 0 and 40 for the name,
// 40 and 2 for the code. The two tables have to change together.
const KeyDef kTypeKeys[] = {
    {1, 0, {0}, {40}, {0}},   // key 1: the name
    {1, 1, {40}, {2}, {1}},   // key 2: the type code
    {-1, 0, {}, {}, {}},
};

// The other five codes stay zero, and so does the name's unused tail.
TypeRow row(const char* name, int16_t type) {
  TypeRow r{};
  testing::copy_field_text(r.name, name);
  r.codes[0] = type;
  return r;
}

class FlatFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    path_ = dir_.file("BONDTYPE");
  }
  void TearDown() override { close_all_files(); }
  int open(const std::string& path) {
    return open_file(path, sizeof(TypeRow), kTypeKeys, kTypeFields, 20, kFlatFileDriver);
  }
  // Each row is copied because the list's elements are const while add_rec takes a writable
  // record. Key 1 in partial mode is selected last, so a test that selects nothing itself works in
  // that mode.
  int open_with(std::initializer_list<TypeRow> rows) {
    const int handle = open(path_);
    for (TypeRow r : rows) EXPECT_EQ(add_rec(handle, &r), RF_OK);
    EXPECT_EQ(select_key(handle, 1, MATCH_PARTIAL, 0), RF_OK);
    return handle;
  }
  // A 40-character name fills its field and has no terminator, so the length is bounded by the
  // field.
  std::string name_of(const TypeRow& r) { return std::string(r.name, strnlen(r.name, 40)); }

  testing::RecordingUi ui_;
  testing::TempDir dir_;
  std::string path_;
};

TEST_F(FlatFileTest, DeletedRecordLeavesAnEmptySlotThatStepsPassOver) {
  const int handle = open_with({row("Bill", 0), row("Note", 1), row("Bond", 2)});
  // The target's code 0 differs from the stored 1 without harm, since key 1 compares the name
  // alone.
  TypeRow r = row("Note", 0);
  ASSERT_EQ(select_key(handle, 1, MATCH_EXACT, 0), RF_OK);
  ASSERT_EQ(find_rec(handle, &r), RF_OK);
  ASSERT_EQ(delete_rec(handle, &r), RF_OK);
  const std::string bytes = file_bytes(path_);
  ASSERT_EQ(bytes.size(), 3 * sizeof(TypeRow)) << "the file keeps its length";
  // The deleted record was the second of three, so bytes 52 to 103 must be zero while the file
  // stays at 156.
  EXPECT_EQ(bytes.substr(sizeof(TypeRow), sizeof(TypeRow)), std::string(sizeof(TypeRow), '\0'));

  ASSERT_EQ(select_key(handle, 1, MATCH_PARTIAL, 0), RF_OK);
  ASSERT_EQ(first_rec(handle, &r), RF_OK);
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(name_of(r), "Bond");
  ASSERT_EQ(prev_rec(handle, &r), RF_OK);
  EXPECT_EQ(name_of(r), "Bill");

  TypeRow added = row("CD", 3);
  ASSERT_EQ(add_rec(handle, &added), RF_OK);
  EXPECT_EQ(file_bytes(path_).size(), 4 * sizeof(TypeRow)) << "the empty slot is not reused";
}

TEST_F(FlatFileTest, FilesWithoutRecordsHaveNoFirstOrLast) {
  const int empty = open_with({});
  TypeRow r{};
  EXPECT_EQ(first_rec(empty, &r), RF_NO_MORE);
  close_all_files();
  // The same path is used again, so the file is removed to let open_with start from nothing.
  std::filesystem::remove(path_);
  const int blank = open_with({row("Gone", 1)});
  ASSERT_EQ(first_rec(blank, &r), RF_OK);
  ASSERT_EQ(delete_rec(blank, &r), RF_OK);
  EXPECT_EQ(last_rec(blank, &r), RF_NO_MORE) << "only empty slots";
  EXPECT_EQ(first_rec(blank, &r), RF_NO_MORE);
}

TEST_F(FlatFileTest, FindMatchesKeysByKind) {
  const int handle = open_with({row("ABC", 5), row("Bill", 2), row("Note", 9)});
  struct Case {
    int key, mode;
    TypeRow target;
    int status;
    const char* found;
    const char* why;
  } cases[] = {
      {1, MATCH_EXACT, row("AB", 0), RF_NOT_FOUND, "AB", "a shorter text is another key"},
      {1, MATCH_EXACT, row("Bill", 0), RF_OK, "Bill", "same characters, same length"},
      {1, MATCH_PARTIAL, row("B", 0), RF_OK, "Bill", "the first text at least the target"},
      {1, MATCH_PARTIAL, row("", 0), RF_OK, "ABC", "an empty text matches the first record"},
      {2, MATCH_PARTIAL, row("", 6), RF_OK, "Note", "integers compare by value: 9 >= 6"},
      {2, MATCH_PARTIAL, row("", -1), RF_OK, "ABC", "a negative code is below every code"},
      {2, MATCH_EXACT, row("", 7), RF_NOT_FOUND, "", "no record has code 7"},
  };
  // The reference is not const because find_rec reads the found record into the target. After a
  // miss the target keeps its own contents, which is why the first case expects "AB" back.
  for (Case& c : cases) {
    ui_.messages.clear();
    ASSERT_EQ(select_key(handle, c.key, c.mode, 0), RF_OK);
    EXPECT_EQ(find_rec(handle, &c.target), c.status) << c.why;
    EXPECT_EQ(name_of(c.target), c.found) << c.why;
  }
}

TEST_F(FlatFileTest, EmptyTextKeyStopsAtTheFirstRecordEvenWhenItIsEmpty) {
  const int handle = open_with({row("First", 1), row("Second", 2)});
  TypeRow r{};
  ASSERT_EQ(first_rec(handle, &r), RF_OK);
  ASSERT_EQ(delete_rec(handle, &r), RF_OK);
  TypeRow target = row("", 0);
  // A mark no stored record carries: if codes[3] is 0 afterwards, the zero can only have come from
  // the emptied slot.
  target.codes[3] = 77;
  ASSERT_EQ(find_rec(handle, &target), RF_OK);
  EXPECT_EQ(name_of(target), "");
  EXPECT_EQ(target.codes[3], 0) << "the empty slot was read";
}

TEST_F(FlatFileTest, PreviousOnTheFirstRecordKeepsThePlace) {
  const int handle = open_with({row("One", 1), row("Two", 2)});
  TypeRow r{};
  ASSERT_EQ(first_rec(handle, &r), RF_OK);
  EXPECT_EQ(prev_rec(handle, &r), RF_NO_PRIOR);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No prior records in " + path_});
  // Had the failed step moved the place before the first record, this would return One instead of
  // Two.
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(name_of(r), "Two");
}

TEST_F(FlatFileTest, OptionEmptiesTheFileOnOpen) {
  open_with({row("Old", 1)});
  close_all_files();
  // The file holds one 52-byte record at this point, so a length of 0 afterwards is the work of
  // the option.
  const int handle =
      open_file(path_, sizeof(TypeRow), kTypeKeys, kTypeFields, kOptionEmptyOnOpen, kFlatFileDriver);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_bytes(path_).size(), 0u);
}

// The path is used whole, however long: a cut path would name another file.
TEST_F(FlatFileTest, LongPathsAreKeptWhole) {
  const std::string folder = dir_.file(std::string(60, 'd'));
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/BONDTYPE";
  // The folder's name alone has 60 characters, so the path exceeds 49 wherever the temporary
  // folder lies.
  ASSERT_GT(path.size(), 49u);
  const int handle = open(path);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_slot(handle)->path, path);
  TypeRow r = row("Far away", 4);
  ASSERT_EQ(add_rec(handle, &r), RF_OK);
  EXPECT_EQ(file_bytes(path).size(), sizeof(TypeRow));
  // The one entry allowed is the long-named folder itself; a path cut short would have left a
  // second entry next to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing was written beside the folder";
}

TEST_F(FlatFileTest, UnopenableFileIsReported) {
  EXPECT_EQ(open(dir_.file("no/such/folder/BONDTYPE")), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0], "File " + dir_.file("no/such/folder/BONDTYPE") + " does not exist");
}

}  // namespace
}  // namespace tarvelin
