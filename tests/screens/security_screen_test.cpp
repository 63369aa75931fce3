// The security database on the main screen: Save, Load, browse and Delete journeys with real
// database files in a fresh temporary folder, the program's current folder.
#include "screens/security_screen.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "calculator_fixture.h"
#include "engine/calendar.h"
#include "screens/main_fields.h"
#include "store/security_fields.h"
#include "tests/store/store_test_support.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::make_security;

constexpr int kPeriodicType = '3';  // quick key of a semi-annual coupon type: form 4

class SecurityScreenTest : public CalculatorTest {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    CalculatorTest::SetUp();
  }
  void TearDown() override {
    CalculatorTest::TearDown();
    fs::current_path(previous_);
  }

  // Puts securities into the database before the user starts.
  void store(std::initializer_list<SecurityRecord> securities) {
    const int handle = open_database();
    for (SecurityRecord r : securities) ASSERT_EQ(add_rec(handle, &r), RF_OK);
    close_file(handle);
  }

  // What the database holds, in Security ID order, read without any message.
  std::vector<SecurityRecord> stored() {
    std::vector<SecurityRecord> all;
    set_messages_off(true);
    const int handle = open_database();
    select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 0);
    SecurityRecord r{};
    for (int status = first_rec(handle, &r); status == RF_OK; status = next_rec(handle, &r)) all.push_back(r);
    close_file(handle);
    set_messages_off(false);
    return all;
  }

  static int open_database() {
    return open_file(kDatabaseName, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                     kKeyedStoreDriver);
  }

  bool seen(const std::string& text) const {
    for (const Snapshot& s : snapshots)
      if (s.shows(text)) return true;
    return false;
  }

  // The Security IDs the main form showed in turn, each once.
  std::vector<std::string> ids_shown() const {
    std::vector<std::string> ids;
    for (const Snapshot& s : snapshots) {
      if (s.form < 2 || s.form > 4) continue;
      std::string id = s.text(11, 3, 9);
      id.erase(id.find_last_not_of(" _") + 1);
      if (!id.empty() && (ids.empty() || ids.back() != id)) ids.push_back(id);
    }
    return ids;
  }

  // Today's date as a record keeps it: the settlement date the Settlement Date field offers.
  static std::string today_yymmdd() { return reformat_date_text(today_field_text(), "MM-DD-YY", "YYMMDD"); }

  static std::string text_of(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

  // The main screen as the user last saw it before leaving (before the exit question).
  const Snapshot& last_main_screen() const {
    for (auto s = snapshots.rbegin(); s != snapshots.rend(); ++s)
      if (s->form >= 2 && s->form <= 4 && !s->shows("Exit the TARVELIN?")) return *s;
    ADD_FAILURE() << "the main screen never waited for a key";
    return snapshots.front();
  }

  testing::TempDir dir_;
  fs::path previous_;
};

// A copy of the program already running on the same database.
class OtherProgram {
 public:
  OtherProgram() {
    sqlite3_open_v2("TARVELIN.DAT", &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db_, "ATTACH 'TARVELIN.K01' AS k01", nullptr, nullptr, nullptr);
  }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SecurityScreenTest, FirstSaveCreatesTheDatabaseOnceTheUserAgrees) {
  record().coupon = 7.25;
  console.keys({kPeriodicType, keys::F2, 'Y', 'T', '1', keys::Enter, 'B', 'i', 'l', 'l', keys::Enter});
  run_and_exit();
  EXPECT_TRUE(seen("does not exist.  Create it?"));
  EXPECT_TRUE(fs::exists("TARVELIN.DAT"));
  EXPECT_TRUE(fs::exists("TARVELIN.K01"));
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  const SecurityRecord& s = all[0];
  EXPECT_EQ(text_of(s.id, 9), "T1");
  EXPECT_EQ(text_of(s.descript, 30), "Bill");
  EXPECT_EQ(int{s.sectype}, 3);
  EXPECT_EQ(double{s.coupon}, 7.25);
  EXPECT_EQ(float{s.tarvelin_version}, 1.0f);
  EXPECT_EQ(float{s.bond_version}, 1.0f);
  // A stored security carries no settlement date; the screen keeps the one typed.
  EXPECT_EQ(std::string(s.settle, 6), std::string(6, '\0'));
  EXPECT_EQ(int{s.dsettle_y}, 0);
  EXPECT_EQ(std::string(record().settle, 6), today_yymmdd());
  EXPECT_NE(int{record().dsettle_y}, 0);
  EXPECT_TRUE(run_state().record_current);
  EXPECT_NE(last_main_screen().rows[24].find("Del"), std::string::npos);
}

TEST_F(SecurityScreenTest, DecliningToCreateTheDatabaseSavesNothing) {
  console.keys({kPeriodicType, keys::F2, 'N'});
  run_and_exit();
  EXPECT_TRUE(seen("does not exist.  Create it?"));
  EXPECT_FALSE(fs::exists("TARVELIN.DAT"));
  EXPECT_FALSE(fs::exists("TARVELIN.K01"));
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(std::string(record().settle, 6), today_yymmdd());
}

struct ReplaceCase {
  int answer;
  double stored_coupon;
  bool record_current;
};

class SecurityReplaceTest : public SecurityScreenTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SecurityReplaceTest, SavingAStoredIdWithOtherContentsAsksToReplace) {
  const ReplaceCase c = GetParam();
  store({make_security("T1", "Bill", 5.0)});
  record().coupon = 7.5;
  console.keys({kPeriodicType, keys::F2, 'T', '1', keys::Enter, keys::Enter, c.answer});
  if (c.answer == 'N') console.keys({keys::Esc});  // No is back in the Security ID field: leave it
  run_and_exit();
  EXPECT_TRUE(seen("Replace existing record?"));
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(double{all[0].coupon}, c.stored_coupon);
  EXPECT_EQ(run_state().record_current, c.record_current);
  EXPECT_EQ(double{record().coupon}, 7.5) << "the screen keeps its values";
  int visits = 0;
  for (const Snapshot& s : snapshots) visits += s.form == 9 && s.field == 2 && s.text(11, 3, 2) == "T1" ? 1 : 0;
  EXPECT_GE(visits, c.answer == 'N' ? 2 : 1) << "No returns to the Save form with the typed values";
}

INSTANTIATE_TEST_SUITE_P(Answers, SecurityReplaceTest,
                         ::testing::Values(ReplaceCase{'Y', 7.5, true}, ReplaceCase{'N', 5.0, false}));

TEST_F(SecurityScreenTest, SavingIdenticalContentsAgainWritesAndAsksNothing) {
  console.keys({kPeriodicType, keys::F2, 'Y', 'T', '1', keys::Enter, keys::Enter});
  run_and_exit();
  ASSERT_EQ(stored().size(), 1u);
  const std::string data = testing::file_bytes("TARVELIN.DAT");
  const std::string keys_file = testing::file_bytes("TARVELIN.K01");
  snapshots.clear();
  run_state().record_current = false;
  // Back on the Security Type field, whose list opens at once: Enter keeps the type.
  console.keys({keys::Enter, keys::F2, keys::Enter, keys::Enter});
  run_and_exit();
  EXPECT_FALSE(seen("Replace existing record?"));
  EXPECT_TRUE(run_state().record_current);
  EXPECT_EQ(testing::file_bytes("TARVELIN.DAT"), data);
  EXPECT_EQ(testing::file_bytes("TARVELIN.K01"), keys_file);
}

TEST_F(SecurityScreenTest, EmptySecurityIdKeepsTheCursorInTheField) {
  console.keys({kPeriodicType, keys::F2, 'Y', keys::Enter, keys::Enter, keys::Esc});
  run_and_exit();
  std::size_t message = snapshots.size();
  for (std::size_t i = 0; i < snapshots.size(); ++i)
    if (snapshots[i].shows("You must input a value for this field.")) message = i;
  ASSERT_LT(message + 1, snapshots.size());
  const Snapshot& after = snapshots[message + 1];
  EXPECT_EQ(after.form, 9);
  EXPECT_EQ(after.field, 2);
  EXPECT_FALSE(after.shows("You must input a value"));
  EXPECT_FALSE(fs::exists("TARVELIN.DAT")) << "the database is opened only for a complete Save";
  EXPECT_FALSE(run_state().record_current);
}

TEST_F(SecurityScreenTest, OnlyOneFileOfTheDatabaseRefusesTheSave) {
  std::ofstream("TARVELIN.DAT") << "a file of another program";
  console.keys({kPeriodicType, keys::F2, keys::Enter});
  run_and_exit();
  EXPECT_TRUE(seen("Only one of these needed files exists:"));
  EXPECT_TRUE(seen("until you delete the file"));
  EXPECT_FALSE(fs::exists("TARVELIN.K01"));
  EXPECT_FALSE(run_state().record_current);
}

TEST_F(SecurityScreenTest, LoadFromAMissingDatabaseSaysSoAndChangesNothing) {
  console.keys({kPeriodicType, keys::F5, keys::Enter});
  run_and_exit();
  EXPECT_TRUE(seen("Unable to find database"));
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(int{record().sectype}, 3);
}

struct LoadCase {
  const char* scenario;
  int downs;         // moves in the "Key Selection" list: 0 Security ID, 1 Security Description
  const char* typed;
  const char* loaded;
};

class SecurityLoadTest : public SecurityScreenTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SecurityLoadTest, LoadFindsTheFirstKeyEqualOrGreater) {
  const LoadCase c = GetParam();
  store({make_security("A1", "Alpha", 1.0), make_security("B1", "Bravo", 2.0), make_security("C1", "Charlie", 3.0)});
  console.keys({kPeriodicType, keys::F5});
  if (c.downs == 1) console.keys({keys::Down});
  console.keys({keys::Enter});
  for (const char* p = c.typed; *p != 0; ++p) console.keys({*p});
  console.keys({keys::Enter});
  run_and_exit();
  EXPECT_TRUE(seen("Key Selection")) << c.scenario;
  EXPECT_EQ(text_of(record().id, 9), c.loaded) << c.scenario;
  EXPECT_TRUE(run_state().record_current) << c.scenario;
  EXPECT_EQ(double{record().coupon}, c.loaded[0] - 'A' + 1.0) << c.scenario;
  // The loaded security shows the settlement date typed in this run, not a stored one.
  EXPECT_EQ(std::string(record().settle, 6), today_yymmdd()) << c.scenario;
  EXPECT_EQ(last_main_screen().text(11, 3, 2), c.loaded) << c.scenario;
  EXPECT_EQ(last_main_screen().field, 5) << c.scenario << ": the cursor waits on the trade value";
}

INSTANTIATE_TEST_SUITE_P(Keys, SecurityLoadTest,
                         ::testing::Values(LoadCase{"empty Security ID", 0, "", "A1"},
                                           LoadCase{"Security ID between two", 0, "B", "B1"},
                                           LoadCase{"empty description", 1, "", "A1"},
                                           LoadCase{"description between two", 1, "Bz", "C1"}));

// Descriptions in another order than the Security IDs: a value typed for the description that
// landed in the Security ID field would leave the description empty and load B1, the first
// description.
TEST_F(SecurityScreenTest, LoadByDescriptionTypesIntoTheDescriptionField) {
  store({make_security("A1", "Bravo", 1.0), make_security("B1", "Alpha", 2.0),
         make_security("C1", "Charlie", 3.0)});
  console.keys({kPeriodicType, keys::F5, keys::Down, keys::Enter, 'B', 'r', keys::Enter});
  run_and_exit();
  EXPECT_EQ(text_of(record().id, 9), "A1");
  EXPECT_EQ(text_of(record().descript, 30), "Bravo");
  EXPECT_TRUE(run_state().record_current);
}

TEST_F(SecurityScreenTest, LoadPastEveryKeyFindsNothingAndIsAbandoned) {
  store({make_security("A1", "Alpha")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'Z', keys::Enter, keys::Enter, keys::Enter,
                keys::Esc});  // the end, "Record not found.", then Esc in the key list
  run_and_exit();
  EXPECT_TRUE(seen("No more records in TARVELIN"));
  EXPECT_TRUE(seen("Record not found."));
  EXPECT_EQ(text_of(record().id, 9), "");
  EXPECT_FALSE(run_state().record_current);
}

TEST_F(SecurityScreenTest, BrowsingStopsAtBothEnds) {
  store({make_security("A1", "Alpha"), make_security("B1", "Bravo"), make_security("C1", "Charlie")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'A', keys::Enter,
                keys::PgUp, keys::Enter,               // "No prior records", A1 stays
                keys::PgDn, keys::CtrlPgDn,
                keys::PgDn, keys::Enter,               // "No more records", C1 stays
                keys::CtrlHome, keys::CtrlEnd, keys::CtrlPgUp});
  run_and_exit();
  EXPECT_TRUE(seen("No prior records in TARVELIN"));
  EXPECT_TRUE(seen("No more records in TARVELIN"));
  EXPECT_FALSE(seen("Replace existing record")) << "only the settlement date differs from the stored one";
  EXPECT_EQ(ids_shown(), (std::vector<std::string>{"A1", "B1", "C1", "A1", "C1", "B1"}));
}

TEST_F(SecurityScreenTest, BrowsingAfterChangingTheCouponOffersToWriteTheScreenBack) {
  store({make_security("A1", "Alpha", 5.0), make_security("B1", "Bravo")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'A', keys::Enter,
                keys::Tab, '9', keys::PgDn, 'Y'});  // the coupon, then the next record
  run_and_exit();
  EXPECT_TRUE(seen("Replace existing record"));
  EXPECT_TRUE(seen("with screen contents?"));
  const auto all = stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(double{all[0].coupon}, 9.0);
  // A replace while browsing stores the screen's settlement date too.
  EXPECT_EQ(std::string(all[0].settle, 6), today_yymmdd());
  EXPECT_EQ(text_of(record().id, 9), "B1");
}

// Delete asks first, with No chosen unless the user moves to Yes, and says which security went.
TEST_F(SecurityScreenTest, DeleteAsksWithNoAsTheAnswerThenSaysWhatWentAndClearsTheLast) {
  store({make_security("A1", "Alpha"), make_security("B1", "Bravo")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'B', keys::Enter,
                keys::F4, keys::Enter,            // Enter answers No: B1 stays
                keys::F4, 'Y', keys::Enter,       // B1 goes; no record after it, so A1 shows
                keys::F4, keys::Right, keys::Enter, keys::Enter});  // Yes by the arrow: A1 goes
  run_and_exit();
  int questions = 0;
  for (const Snapshot& snap : snapshots) questions += snap.shows("Delete this security?") ? 1 : 0;
  EXPECT_GE(questions, 3);
  EXPECT_TRUE(seen("Security deleted:"));
  EXPECT_TRUE(seen("  B1  Bravo"));
  EXPECT_TRUE(seen("  A1  Alpha"));
  EXPECT_EQ(ids_shown(), (std::vector<std::string>{"B1", "A1"}));
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(run_state().main_binding.file_handle, -1);
  EXPECT_EQ(int{record().sectype}, -1);
  EXPECT_EQ(last_main_screen().text(11, 3, 9), "_________");
}

TEST_F(SecurityScreenTest, DeleteAnsweredNoKeepsTheSecurity) {
  store({make_security("A1", "Alpha")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'A', keys::Enter, keys::F4, keys::Enter});
  run_and_exit();
  EXPECT_TRUE(seen("Delete this security?"));
  EXPECT_FALSE(seen("Security deleted:"));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_TRUE(run_state().record_current);
  EXPECT_EQ(last_main_screen().text(11, 3, 2), "A1");
}

// Load's search field offers the key of the security on the screen; typing replaces it, as the
// first digit typed replaces a number: "UST" searches "UST", not "UST" over the offered text.
TEST_F(SecurityScreenTest, TypingIntoTheSearchFieldReplacesTheOfferedKey) {
  store({make_security("A1", "Bank CD 5% 07/15/2025", 1.0), make_security("B1", "UST 4.5 2030", 2.0),
         make_security("C1", "Zeta", 3.0)});
  console.keys({kPeriodicType, keys::F5, keys::Down, keys::Enter, 'B', keys::Enter,  // Bank CD on the screen
                keys::F5, keys::Enter, 'U', 'S', 'T', keys::Enter});
  run_and_exit();
  EXPECT_EQ(text_of(record().id, 9), "B1");
  EXPECT_EQ(text_of(record().descript, 30), "UST 4.5 2030");
}

TEST_F(SecurityScreenTest, EnterInTheSearchFieldSearchesTheOfferedKey) {
  store({make_security("A1", "Alpha", 1.0), make_security("B1", "Bravo", 2.0)});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'B', keys::Enter, keys::PgUp,  // A1 on the screen
                keys::F5, keys::Enter, keys::Enter});
  run_and_exit();
  EXPECT_EQ(text_of(record().id, 9), "A1");
  EXPECT_TRUE(run_state().record_current);
}

// Esc in the Save form's description abandons the Save: the Security ID typed before it is not
// stored and does not stay on the screen, which shows the stored security as it was.
TEST_F(SecurityScreenTest, SaveLeftWithEscPutsBackTheIdTypedInItsForm) {
  store({make_security("A1", "Alpha")});
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'A', keys::Enter,
                keys::F2, 'Z', '9', keys::Enter, 'N', 'e', 'w', keys::Esc});
  run_and_exit();
  int typed = 0;
  for (const Snapshot& snap : snapshots) typed += snap.form == 9 && snap.text(11, 3, 2) == "Z9" ? 1 : 0;
  EXPECT_GT(typed, 0) << "the ID was typed in the Save form";
  EXPECT_EQ(text_of(record().id, 9), "A1");
  EXPECT_EQ(text_of(record().descript, 30), "Alpha");
  EXPECT_EQ(last_main_screen().text(11, 3, 9), "A1       ");
  EXPECT_EQ(last_main_screen().text(11, 14, 5), "Alpha");
  EXPECT_TRUE(run_state().record_current);
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(text_of(all[0].id, 9), "A1");
}

TEST_F(SecurityScreenTest, DatabaseHeldByAnotherCopyOfTheProgramGivesLockedNotAHang) {
  store({make_security("A1", "Alpha")});
  OtherProgram other;
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE; UPDATE bond SET coupon = 1"), SQLITE_OK);
  console.keys({kPeriodicType, keys::F2, 'T', '2', keys::Enter, keys::Enter,
                keys::Enter,   // "Record in File TARVELIN is locked"
                keys::Esc});   // back in the Save form: leave it
  run_and_exit();
  EXPECT_TRUE(seen("Record in File TARVELIN is locked"));
  EXPECT_FALSE(run_state().record_current);
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(text_of(all[0].id, 9), "A1");
}

// A Load whose open is refused (the database held wholly by another program, or a file that is
// no security database) shows why once and returns to the main screen with the security as it
// was: the Load form takes no typing, so trying the open again would repeat the refusal for ever.
TEST_F(SecurityScreenTest, LoadOfADatabaseThatCannotBeOpenedIsAbandonedAtOnce) {
  store({make_security("A1", "Alpha")});
  OtherProgram other;
  ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  console.keys({kPeriodicType, keys::F5, keys::Enter});  // "Record in File TARVELIN is locked"
  run_and_exit();
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_TRUE(seen("Record in File TARVELIN is locked"));
  EXPECT_FALSE(seen("Key Selection"));
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(int{record().sectype}, 3);
  EXPECT_EQ(text_of(record().id, 9), "");
}

TEST_F(SecurityScreenTest, LoadOfAForeignDatabaseFileIsAbandonedAtOnce) {
  for (const char* name : {"TARVELIN.DAT", "TARVELIN.K01"}) std::ofstream(name) << "not a database\n";
  console.keys({kPeriodicType, keys::F5, keys::Enter, keys::Enter});  // the store's report, the layer's
  run_and_exit();
  EXPECT_TRUE(seen("file is not a database"));
  EXPECT_FALSE(seen("Key Selection"));
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(int{record().sectype}, 3);
}

// Another copy of the program works on the same database: it changes or deletes the security
// this screen loaded, just after the Load. Writing this screen over it would undo that change
// without a word (or make the deleted record again), so a Save or a browse is refused with the
// layer's "Found Different Record for Update" and the other copy's work stands. Without another
// copy the same keys replace the stored security as ever.
struct LostUpdateCase {
  const char* scenario;
  const char* other_copy;  // what the other copy does once the security is loaded; none when null
  std::vector<int> keys;   // typed after the Load: the trade value on the screen, then F2 or PgDn
  const char* question;    // the question the user must not see, or must see when no other copy
  double stored_trade_value;  // A1's stored trade value afterwards; 0 when A1 is gone
};

class SecurityLostUpdateTest : public SecurityScreenTest,
                               public ::testing::WithParamInterface<LostUpdateCase> {};

TEST_P(SecurityLostUpdateTest, ChangesOfAnotherCopyAreNeverWrittenOver) {
  const LostUpdateCase c = GetParam();
  store({make_security("A1", "Alpha"), make_security("B1", "Bravo")});
  OtherProgram other;
  bool done = c.other_copy == nullptr;
  console.on_read([&] {
    snapshots.push_back(snapshot());
    if (!done && run_state().record_current) done = other.exec(c.other_copy) == SQLITE_OK;
  });
  console.keys({kPeriodicType, keys::F5, keys::Enter, 'A', keys::Enter});
  for (int key : c.keys) console.keys({key});
  run_and_exit();
  EXPECT_TRUE(done) << c.scenario;
  const bool other_copy = c.other_copy != nullptr;
  EXPECT_EQ(seen("Found Different Record for Update"), other_copy) << c.scenario;
  EXPECT_EQ(seen(c.question), !other_copy) << c.scenario;
  double trade_value = 0;
  for (const SecurityRecord& r : stored())
    if (text_of(r.id, 9) == "A1") trade_value = r.tradevalue;
  EXPECT_EQ(trade_value, c.stored_trade_value) << c.scenario;
}

constexpr const char* kChangeElsewhere = "UPDATE bond SET tradevalue = 77 WHERE id = 'A1'";
constexpr const char* kDeleteElsewhere =
    "DELETE FROM k01.security_id WHERE value = CAST('A1' AS BLOB);"
    "DELETE FROM k01.description WHERE rec = (SELECT rec FROM bond WHERE id = 'A1');"
    "DELETE FROM bond WHERE id = 'A1'";
// After the Load the cursor waits on the trade value: "88" replaces it. The Save form takes Enter
// on the Security ID and on the description; a refused Save shows its message (Enter) and the
// form again, which Esc leaves.
INSTANTIATE_TEST_SUITE_P(
    Copies, SecurityLostUpdateTest,
    ::testing::Values(
        LostUpdateCase{"Save, no other copy", nullptr, {'8', '8', keys::F2, keys::Enter, keys::Enter, 'Y'},
                       "Replace existing record?", 88},
        LostUpdateCase{"Save over a change", kChangeElsewhere,
                       {'8', '8', keys::F2, keys::Enter, keys::Enter, keys::Enter, keys::Esc},
                       "Replace existing record?", 77},
        LostUpdateCase{"Save over a delete", kDeleteElsewhere,
                       {'8', '8', keys::F2, keys::Enter, keys::Enter, keys::Enter, keys::Esc},
                       "Replace existing record?", 0},
        LostUpdateCase{"browse, no other copy", nullptr, {'8', '8', keys::PgDn, 'Y'},
                       "with screen contents?", 88},
        LostUpdateCase{"browse over a change", kChangeElsewhere, {'8', '8', keys::PgDn, keys::Enter},
                       "with screen contents?", 77}));

}  // namespace
}  // namespace tarvelin
