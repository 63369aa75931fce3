/*
 * Checks how records are paged through, changed and added on a screen, by running the record
 * commands against real files in a temporary directory. The main fixture binds a three-row page to
 * a flat file and stands in for the form: drive() plays scripted visits for edits, and the
 * form-run handler notes each row drawn. Both callbacks reach the running test through the pointer
 * active. Keys that a prompt will read are queued before the command runs, and the screen text
 * saved at each read is searched afterwards. A derived fixture binds a keyed store instead, to
 * test adding against changed or locked records.
 */
#include "store/record_screen.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/window.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::make_security;

// A row of a small file of the flat-file kind: a name and a code.
#pragma pack(push, 1)
struct Row {
  char name[6];
  int16_t code;
};
#pragma pack(pop)

// Lengths and offsets must follow Row: the name is 6 bytes from 0, the code 2 bytes from 6. The
// row with a null name ends the table.
const FieldDef kRowFields[] = {
    {"name", FIELD_TEXT, 6, 0, nullptr},
    {"code", FIELD_INT16, 2, 6, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const KeyDef kRowKeys[] = {
    {1, 0, {0}, {6}, {0}},
    {-1, 0, {}, {}, {}},
};

// One call of the form-run handler: the row it drew on, its mark, the operation and the name in
// the record buffer at that moment.
struct Drawn {
  int row;
  int mark;
  int operation;
  // Taken from the shared buffer and not from the arguments, so a comparison also proves that the
  // right record was loaded before the row was drawn.
  std::string name;
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << "{row " << d.row << ", mark " << d.mark << ", op " << d.operation << ", " << d.name << "}";
}

class RecordScreenTest;
RecordScreenTest* active = nullptr;

// A screen of rows over a flat file, as the security types screen binds one: list mode 2, a page
// of three rows, the form-run handler noting what it draws, the form driver played by a script.
class RecordScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    active = this;
    testing::start_record_files();
    init_w(console_);
    // A prompt can be gone from the screen when a command returns, so the text is saved at each
    // read of the keyboard, while the prompt waits.
    console_.on_read([this] {
      std::string screen;
      for (int r = 1; r <= console_.rows(); ++r) screen += console_.row_text(r) + "\n";
      screens_.push_back(screen);
    });
    path_ = dir_.file("ROWS");
    init_binding(binding_);
    binding_.form_driver = [](int operation, RecordBinding* b, RecordImage* page, RecordImage* current,
                              int group) { return active->drive(operation, b, page, current, group); };
    binding_.save_changes_handler = save_changes;
    binding_.add_handler = add_record;
    binding_.form_run_handler = [](RecordBinding* b, int mark, int operation) {
      active->drawn_.push_back({*b->variables[4], mark, operation, active->buffer_name()});
      return 0;
    };
    binding_.fields = kRowFields;
    binding_.permissions = 2047;
    binding_.lock_retries = 50;
    binding_.list_mode = 2;
    binding_.rows_per_page = 3;
    binding_.record_length = sizeof(Row);
    binding_.start_command = keys::Home;
    binding_.key_number = 1;
    // The screen code works on the test's own variables_ through these pointers: index 3 is the
    // direction and index 4 the current row of the page, counted from 0.
    for (int i = 0; i < 5; ++i) binding_.variables[i] = &variables_[i];
    binding_.record = reinterpret_cast<unsigned char*>(&buffer_);
  }
  void TearDown() override {
    close_all_files();
    close_w(false);
    active = nullptr;
  }

  // Codes run from 1 in the order of the names, so R1 carries 1 and R2 carries 2; the abandon test
  // relies on that 1 as the old value. An empty list leaves an empty file.
  void open_with(std::initializer_list<const char*> names) {
    const int handle = open_file(path_, sizeof(Row), kRowKeys, kRowFields, 20, kFlatFileDriver);
    ASSERT_GE(handle, 0);
    int16_t code = 1;
    for (const char* name : names) {
      Row r{};
      testing::copy_field_text(r.name, name);
      r.code = code++;
      ASSERT_EQ(add_rec(handle, &r), RF_OK);
    }
    binding_.file_handle = static_cast<int16_t>(handle);
  }

  std::string buffer_name() const { return std::string(buffer_.name, strnlen(buffer_.name, 6)); }
  std::string current_name() const {
    return screen_.current == nullptr ? "" : std::string(reinterpret_cast<const char*>(screen_.current->record.data()), 2);
  }
  int row() const { return variables_[4]; }
  // Looks through all the screens saved so far in the test, so a false answer means that the text
  // was on none of them when a key was read.
  bool shown(const std::string& text) const {
    for (const std::string& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  // The form driver's part in Chg: each call runs the next scripted visit of the row.
  int drive(int operation, RecordBinding* b, RecordImage*, RecordImage* current, int) {
    EXPECT_EQ(operation, OP_EDIT);
    EXPECT_FALSE(visits_.empty()) << "the row was edited more often than scripted";
    if (visits_.empty()) return 0;
    // The visit is copied out before erase destroys its element, and removed before it runs, so
    // each call uses up one visit.
    const auto visit = visits_.front();
    visits_.erase(visits_.begin());
    visit(*b, current);
    return 0;
  }

  testing::RecordingUi ui_;
  testing::TempDir dir_;
  std::string path_;
  MemoryConsole console_;
  std::vector<std::string> screens_;
  RecordBinding binding_{};
  int16_t variables_[5] = {0, 1, MATCH_PARTIAL, 1, 0};
  Row buffer_{};
  RecordScreen screen_;
  std::vector<Drawn> drawn_;
  std::vector<std::function<void(RecordBinding&, RecordImage*)>> visits_;
};

TEST_F(RecordScreenTest, TopShowsTheFirstPageAndNxtScrollsAtItsLastRow) {
  open_with({"R1", "R2", "R3", "R4", "R5"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // The old page is cleared (the buffer holds the record just read), then the list of five is
  // drawn from row 0: the three rows of the page and the two beyond it (the form driver paints
  // only the page's rows).
  const std::vector<Drawn> first_page = {
      {0, kRowOther, OP_CLEAR, "R1"}, {1, kRowOther, OP_CLEAR, "R1"}, {2, kRowOther, OP_CLEAR, "R1"},
      {0, kRowCurrent, OP_SHOW, "R1"}, {1, kRowOther, OP_SHOW, "R2"}, {2, kRowOther, OP_SHOW, "R3"},
      {3, kRowOther, OP_SHOW, "R4"},  {4, kRowOther, OP_SHOW, "R5"}};
  EXPECT_EQ(drawn_, first_page);
  EXPECT_EQ(row(), 0);
  EXPECT_EQ(buffer_name(), "R1");

  drawn_.clear();
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  // A step within the page draws two rows: the one being left, with its own record in the buffer,
  // then the new current one. The buffer therefore ends on R2.
  EXPECT_EQ(drawn_, (std::vector<Drawn>{{0, kRowLeaving, OP_SHOW, "R1"}, {1, kRowCurrent, OP_SHOW, "R2"}}));
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  EXPECT_EQ(row(), 2);

  // From the page's last row the page moves down by one record.
  drawn_.clear();
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  EXPECT_EQ(row(), 2);
  EXPECT_EQ(current_name(), "R4");
  // The size is checked before the indexes are used. After the scroll R2 has moved up to row 0 and
  // R4 has come in at row 2: the current row number stays while the record under it changes.
  ASSERT_GE(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[1], (Drawn{0, kRowOther, OP_SHOW, "R2"}));
  EXPECT_EQ(drawn_[3], (Drawn{2, kRowCurrent, OP_SHOW, "R4"}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(RecordScreenTest, NxtAtTheEndOfTheFileKeepsTheLastRowCurrent) {
  open_with({"R1", "R2", "R3"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  drawn_.clear();
  // The failed read must not cost the user the current row: R3 is back in the buffer and drawn as
  // current, and the list keeps its three images.
  EXPECT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_NO_MORE);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + path_});
  EXPECT_EQ(row(), 2);
  EXPECT_EQ(current_name(), "R3");
  EXPECT_EQ(buffer_name(), "R3");
  EXPECT_EQ(drawn_.back(), (Drawn{2, kRowCurrent, OP_SHOW, "R3"}));
  EXPECT_EQ(screen_.images.size(), 3u);
}

TEST_F(RecordScreenTest, PrvAtTheStartOfTheFileKeepsTheFirstRowCurrent) {
  open_with({"R1", "R2"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  drawn_.clear();
  EXPECT_EQ(record_prev(binding_, screen_, 2, OP_SHOW), RF_NO_PRIOR);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No prior records in " + path_});
  EXPECT_EQ(row(), 0);
  EXPECT_EQ(buffer_name(), "R1");
  EXPECT_EQ(drawn_.back(), (Drawn{0, kRowCurrent, OP_SHOW, "R1"}));
}

TEST_F(RecordScreenTest, EndShowsTheLastPageWithTheLastRowCurrentAndPrvWalksBack) {
  open_with({"R1", "R2", "R3", "R4", "R5"});
  ASSERT_EQ(record_end(binding_, screen_, 2, OP_SHOW), RF_OK);
  // With five records and three rows the last page is R3, R4, R5, so page points at R3 and the
  // current row is 2. Three steps back go to R4 in row 1, R3 in row 0, then R2, which scrolls into
  // row 0.
  EXPECT_EQ(row(), 2);
  EXPECT_EQ(current_name(), "R5");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_.page->record.data()), 2), "R3");
  EXPECT_EQ(variables_[3], 1) << "the direction is forward again after End";
  ASSERT_EQ(record_prev(binding_, screen_, 2, OP_SHOW), RF_OK);
  ASSERT_EQ(record_prev(binding_, screen_, 2, OP_SHOW), RF_OK);
  ASSERT_EQ(record_prev(binding_, screen_, 2, OP_SHOW), RF_OK);  // scrolls up from row 0
  EXPECT_EQ(row(), 0);
  EXPECT_EQ(current_name(), "R2");
  EXPECT_EQ(buffer_name(), "R2");
}

TEST_F(RecordScreenTest, TopOnAnEmptyFileClearsTheRowAndAnswersTheEnd) {
  open_with({});
  EXPECT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_NO_MORE);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + path_});
  // Nothing was read, so the buffer is still zeroed and the name noted is empty.
  EXPECT_EQ(drawn_, (std::vector<Drawn>{{0, kRowCurrent, OP_CLEAR, ""}}));
  EXPECT_EQ(screen_.page, nullptr);
  EXPECT_EQ(record_next(binding_, screen_, 2, OP_SHOW), 0) << "no list: nothing to step";
}

TEST_F(RecordScreenTest, ReachingTheReadLimitSaysSo) {
  binding_.read_limit = 4;
  open_with({"R1", "R2", "R3", "R4", "R5"});
  console_.keys({keys::Enter});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  EXPECT_TRUE(shown("Read First 4 Matching Records"));
  EXPECT_EQ(screen_.images.size(), 4u);
  // The store stands at the list's start again, so the next step reads the second record.
  ASSERT_EQ(record_next(binding_, screen_, 2, OP_SHOW), RF_OK);
  EXPECT_EQ(current_name(), "R2");
}

TEST_F(RecordScreenTest, WithoutPermissionsTheCommandsDoNothing) {
  open_with({"R1"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // Taken away after the first page is loaded, so the refusals come from the permissions and not
  // from an empty list. An Enter is queued for each of the three commands.
  binding_.permissions = 0;
  console_.keys({keys::Enter, keys::Enter, keys::Enter});
  EXPECT_EQ(record_top(binding_, screen_, 2, OP_SHOW), kNoPermission);
  EXPECT_EQ(record_next(binding_, screen_, 2, OP_SHOW), kNoPermission);
  EXPECT_EQ(record_change(binding_, screen_, 2, OP_SHOW), kNoPermission);
  EXPECT_TRUE(shown("No Read Permissions"));
  EXPECT_TRUE(shown("No Change Permissions"));
}

// Reads the stored code of the first record.
int16_t stored_code(int handle) {
  Row r{};
  EXPECT_EQ(first_rec(handle, &r), RF_OK);
  return r.code;
}

TEST_F(RecordScreenTest, ChangedRowIsSavedWhenTheUserCompletesItAndConfirms) {
  open_with({"R1", "R2"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // The visit types into the buffer and completes the row: save_changes asks, Y answers, and 1
  // says it was saved. The file and the current image must then both hold 77, and the undo copy is
  // gone because the change is finished.
  visits_.push_back([this](RecordBinding& b, RecordImage* current) {
    buffer_.code = 77;
    EXPECT_EQ(save_changes(&b, current), 1);
  });
  console_.keys({'Y'});  // "Update : Save Changes ?"
  EXPECT_EQ(record_change(binding_, screen_, 2, OP_SHOW), 0);
  EXPECT_TRUE(shown("Update : Save Changes ?"));
  EXPECT_FALSE(shown("Update : Abandon Changes ?"));
  EXPECT_EQ(stored_code(binding_.file_handle), 77);
  EXPECT_EQ(reinterpret_cast<const Row*>(screen_.current->record.data())->code, 77);
  EXPECT_EQ(screen_.current->undo, nullptr);
  EXPECT_EQ(drawn_.back(), (Drawn{0, kRowCurrent, OP_SHOW, "R1"}));
}

TEST_F(RecordScreenTest, ChangeLeftWithEscAsksToAbandonAndNoEditsAgain) {
  open_with({"R1"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // The visit leaves 42 in the buffer without calling save_changes, which counts as leaving with
  // Esc. N sends the user back to the row, still changed, so the second visit leads to the same
  // question without typing anything; Y then brings back 1.
  visits_.push_back([this](RecordBinding&, RecordImage*) { buffer_.code = 42; });
  visits_.push_back([](RecordBinding&, RecordImage*) {});  // back in the row, left again
  console_.keys({'N', 'Y'});  // "Update : Abandon Changes ?" twice
  EXPECT_EQ(record_change(binding_, screen_, 2, OP_SHOW), 0);
  EXPECT_TRUE(visits_.empty());
  EXPECT_EQ(buffer_.code, 1) << "the row's old values are back";
  EXPECT_EQ(stored_code(binding_.file_handle), 1);
}

TEST_F(RecordScreenTest, CompletingAnUnchangedRowSaysNoChangesMade) {
  open_with({"R1"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // save_changes answers 0 both when nothing differs and when there is no undo copy; the text on
  // the screen tells the two apart. The direct call further down runs after record_change has
  // ended, so it meets the second case.
  visits_.push_back([](RecordBinding& b, RecordImage* current) { EXPECT_EQ(save_changes(&b, current), 0); });
  console_.keys({keys::Enter});
  EXPECT_EQ(record_change(binding_, screen_, 2, OP_SHOW), 0);
  EXPECT_TRUE(shown("Update : No Changes Made"));
  console_.keys({keys::Enter});
  EXPECT_EQ(save_changes(&binding_, screen_.current), 0) << "outside a change there is no undo copy";
  EXPECT_TRUE(shown("Fatal : No Current Record"));
}

TEST_F(RecordScreenTest, DeletedRowCannotBeChanged) {
  open_with({"R1"});
  ASSERT_EQ(record_top(binding_, screen_, 2, OP_SHOW), RF_OK);
  // The mark is set on the image alone; the record is still in the file. No visit is scripted, so
  // drive() would report a failure if the form were opened in spite of the mark.
  screen_.current->deleted = 1;
  console_.keys({keys::Enter});
  EXPECT_EQ(record_change(binding_, screen_, 2, OP_SHOW), 0);
  EXPECT_TRUE(shown("Fatal : Already Deleted"));
  EXPECT_TRUE(visits_.empty());
}

// Add on the security database, where another running copy of the program can hold the files.
class SecurityAddTest : public RecordScreenTest {
 protected:
  void SetUp() override {
    RecordScreenTest::SetUp();
    path_ = dir_.file("TARVELIN");
    const int handle = open_file(path_, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                                 kKeyedStoreDriver);
    ASSERT_GE(handle, 0);
    binding_.file_handle = static_cast<int16_t>(handle);
    // Fields, length and buffer describe one record type and have to change together: the length
    // of a SecurityRecord with the buffer meant for Row would run past its end.
    binding_.fields = kSecurityFields;
    binding_.record_length = sizeof(SecurityRecord);
    binding_.record = reinterpret_cast<unsigned char*>(&security_);
    binding_.confirm = 0;
    SecurityRecord stored = make_security("T1", "Bill");
    ASSERT_EQ(add_rec(handle, &stored), RF_OK);
    ui_.messages.clear();
  }
  SecurityRecord security_{};
};

TEST_F(SecurityAddTest, NewRecordIsAdded) {
  security_ = make_security("T2", "Note");
  // No undo copy is attached, so the record counts as new; the tests below attach one to stand for
  // a record read from the file.
  auto image = make_record_image(binding_.record, binding_.record_length);
  EXPECT_EQ(add_record(&binding_, image.get(), image.get()), 1);
  SecurityRecord found = make_security("T2", "");
  ASSERT_EQ(select_key(binding_.file_handle, kSecurityIdKey, MATCH_EXACT, 0), RF_OK);
  ASSERT_EQ(find_rec(binding_.file_handle, &found), RF_OK);
  EXPECT_EQ(testing::id_of(found), "T2");
  EXPECT_EQ(std::vector<unsigned char>(binding_.record, binding_.record + sizeof(SecurityRecord)), image->record);
}

TEST_F(SecurityAddTest, RecordFromTheFileIsWrittenBackUnlessChangedMeanwhile) {
  const SecurityRecord read = make_security("T1", "Bill");
  auto image = make_record_image(reinterpret_cast<const unsigned char*>(&read), sizeof read);
  // Three versions meet here: undo holds the record as it was read, the file gets coupon 3.0, and
  // the buffer holds 9.25. The file no longer matches undo, so the user is asked. N answers 0 and
  // leaves 3.0 stored; Y writes 9.25 and drops the undo copy.
  image->undo = make_record_image(reinterpret_cast<const unsigned char*>(&read), sizeof read);

  // Someone else changed the stored record: the user is asked, and No writes nothing.
  SecurityRecord elsewhere = make_security("T1", "Bill", 3.0);
  ASSERT_EQ(select_key(binding_.file_handle, kSecurityIdKey, MATCH_EXACT, 0), RF_OK);
  ASSERT_EQ(find_rec(binding_.file_handle, &elsewhere), RF_OK);
  elsewhere.coupon = 3.0;
  ASSERT_EQ(update_rec(binding_.file_handle, &elsewhere), RF_OK);
  security_ = make_security("T1", "Bill", 9.25);
  console_.keys({'N'});
  EXPECT_EQ(add_record(&binding_, image.get(), image.get()), 0);
  EXPECT_TRUE(shown("Found Different Record for Update - Write Anyway ?"));
  EXPECT_EQ(double{security_.coupon}, 9.25) << "the screen's record is back in the buffer";

  console_.keys({'Y'});
  EXPECT_EQ(add_record(&binding_, image.get(), image.get()), 1);
  EXPECT_EQ(image->undo, nullptr);
  SecurityRecord stored = make_security("T1", "");
  ASSERT_EQ(find_rec(binding_.file_handle, &stored), RF_OK);
  EXPECT_EQ(double{stored.coupon}, 9.25);
}

TEST_F(SecurityAddTest, FilesHeldByAnotherProgramGiveLockedAfterTheRetriesNotAHang) {
  const SecurityRecord read = make_security("T1", "Bill");
  auto image = make_record_image(reinterpret_cast<const unsigned char*>(&read), sizeof read);
  image->undo = make_record_image(reinterpret_cast<const unsigned char*>(&read), sizeof read);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((path_ + ".DAT").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // BEGIN EXCLUSIVE locks the attached .K01 file along with the data file, because ATTACH comes
  // first. SQLite locks belong to a connection, so this one blocks the layer as another program
  // would.
  ASSERT_EQ(sqlite3_exec(other, ("ATTACH '" + path_ + ".K01' AS k01; BEGIN EXCLUSIVE; UPDATE bond SET coupon = 1;").c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  security_ = make_security("T1", "Bill", 9.25);
  EXPECT_EQ(add_record(&binding_, image.get(), image.get()), 0);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Record in File " + path_ + " is locked"});
  // The rollback takes back coupon = 1, so the file matches the undo copy again and the last add
  // needs no answer from the keyboard.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(other);
  EXPECT_EQ(add_record(&binding_, image.get(), image.get()), 1) << "once the files are free";
}

}  // namespace
}  // namespace tarvelin
