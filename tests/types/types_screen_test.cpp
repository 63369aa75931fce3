// The security types screen as a user meets it: F9 on the main screen, the first page at once,
// Chg through the form driver with its questions, the price-digits check, the choice lists, the
// ends of the file, short and long files, and the edited conventions taking effect on the main
// screen once the screen is left.
#include "tests/types/types_screen_fixture.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/bond_calculator.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "types/convention_labels.h"

namespace tarvelin {
namespace {

using keys::Down;
using keys::Enter;
using keys::Esc;
using keys::F3;
using keys::F9;
using keys::Home;
using keys::Up;

constexpr const char* kTitle = "Security Types and Calculation Conventions";

// The table's columns: where each field of a row stands and how wide it is.
struct Column {
  int column, width;
};
constexpr Column kColumns[] = {{1, 40}, {42, 7}, {50, 7}, {58, 10}, {70, 2}, {75, 5}};

// The name of a type row: its 40 characters up to the first NUL.
std::string name_of(const SecurityType& row) { return std::string(row.name, strnlen(row.name, sizeof(row.name))); }

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// What a row of the table shows for a type row: its name and the labels of its codes, and the
// price digits right-aligned in their two cells.
void expect_row_shows(const Snapshot& s, int screen_row, const SecurityType& type) {
  EXPECT_EQ(trimmed(s.text(screen_row, 1, 40)), trimmed(name_of(type))) << "row " << screen_row;
  EXPECT_EQ(trimmed(s.text(screen_row, 42, 7)), coupon_type_labels.label(type.cpntype));
  EXPECT_EQ(trimmed(s.text(screen_row, 50, 7)), accounting_basis_labels.label(type.acctbasis));
  EXPECT_EQ(trimmed(s.text(screen_row, 58, 10)), yield_method_short_labels.label(type.yldmeth));
  EXPECT_EQ(trimmed(s.text(screen_row, 70, 2)), std::to_string(type.pricedigit));
  EXPECT_EQ(trimmed(s.text(screen_row, 75, 5)), rounding_method_labels.label(type.roundmeth));
}

// The offsets at which two files differ; every offset of the longer one when their sizes differ.
std::set<std::size_t> differing_offsets(const Bytes& a, const Bytes& b) {
  std::set<std::size_t> offsets;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.insert(i);
  return offsets;
}

// The first screen once the one showing `shown` is gone: where the user was left after that
// question or message; fails when it never went away.
const Snapshot& first_after(const std::vector<Snapshot>& snapshots, const std::string& shown) {
  for (std::size_t i = 1; i < snapshots.size(); ++i)
    if (snapshots[i - 1].shows(shown) && !snapshots[i].shows(shown)) return snapshots[i];
  ADD_FAILURE() << "\"" << shown << "\" was never answered";
  return snapshots.front();
}

// The keys that walk Chg through a row without changing it, up to the price digits field.
void enter_to_price_digits(MemoryConsole& console) { console.keys({F3, Enter, Enter, Enter, Enter}); }

// ---- The screen at start-up and on opening ----

TEST_F(TypesScreenTest, StartUpPaintsTheHeadingAndTheEmptyTable) {
  start();
  ASSERT_TRUE(select_w(kTypesWindowTag));
  const std::string title = kTitle;
  for (std::size_t i = 0; i < title.size(); ++i) {
    EXPECT_EQ(cell_w(2, 20 + static_cast<int>(i)).ch, static_cast<unsigned char>(title[i]));
    EXPECT_EQ(cell_w(2, 20 + static_cast<int>(i)).palette, PAL_TITLE);
  }
  EXPECT_EQ(cell_w(4, 8).ch, 'S');
  EXPECT_EQ(cell_w(4, 8).palette, PAL_LABEL);
  EXPECT_EQ(cell_w(5, 75).ch, 'M');
  for (const Column& c : kColumns) {
    for (int row = 6; row <= 20; ++row) {
      for (int col = c.column; col < c.column + c.width; ++col) {
        EXPECT_EQ(cell_w(row, col).ch, '_') << "row " << row << " column " << col;
        EXPECT_EQ(cell_w(row, col).palette, PAL_NORMAL);
      }
      EXPECT_EQ(cell_w(row, c.column + c.width).ch, ' ') << "row " << row << " after column " << c.column;
    }
    EXPECT_EQ(cell_w(21, c.column).ch, ' ') << "the table is fifteen rows high";
  }
}

TEST_F(TypesScreenTest, OpensOnTheFirstPageWithTheCommandsKeyBar) {
  start();
  console.keys({F9, Esc});
  run_and_exit();
  const Snapshot& s = first_showing(kTitle);
  const std::string bar = std::string(" F1 Help  F3 Chg  Home Top  End End  ") + shown_as(0x19) +
                          " Nxt  " + shown_as(0x18) + " Prv  Esc Exit";
  EXPECT_EQ(trimmed(s.rows[24]), trimmed(bar));
  for (int i = 0; i < kSecurityTypeCount; ++i)
    expect_row_shows(s, table_row(i), default_security_types()[static_cast<std::size_t>(i)]);
  // The first row is current: drawn white on red; the others in the fields' show palette.
  for (const Column& c : kColumns) {
    EXPECT_EQ(s.palette(table_row(0), c.column), PAL_BOX) << "column " << c.column;
    EXPECT_EQ(s.palette(table_row(1), c.column), PAL_NORMAL) << "column " << c.column;
  }
  EXPECT_EQ(s.text(2, 20, 42), kTitle);
}

// ---- Chg and the conventions taking effect ----

TEST_F(TypesScreenTest, ChangedRoundingIsWrittenAndTakenByTheNextTypeChosen) {
  start();
  const Bytes before = read_bondtype();
  console.keys({F9, Down, Down, Down, Down});
  enter_to_price_digits(console);
  console.keys({Enter, Home, Enter, 'Y', Esc, '4'});  // "Round", then Yes; leave; type 4
  run_and_exit();

  first_showing("Update : Save Changes ?");
  EXPECT_EQ(trimmed(last_on_types_screen().text(table_row(4), 75, 5)), "Round");

  // Only the rounding method of row 4 changed in the file.
  const std::size_t roundmeth = 4 * sizeof(SecurityType) + offsetof(SecurityType, roundmeth);
  for (std::size_t offset : differing_offsets(before, read_bondtype()))
    EXPECT_TRUE(offset == roundmeth || offset == roundmeth + 1) << "byte " << offset << " changed";
  EXPECT_FALSE(differing_offsets(before, read_bondtype()).empty());

  // The main screen took the edited row when type 4 was chosen.
  SecurityRecord r = run_state().record;
  EXPECT_EQ(r.sectype, 4);
  EXPECT_EQ(r.roundmeth, ROUND_HALF_UP);
  EXPECT_EQ(r.acctbasis, BASIS_30_360);
  EXPECT_EQ(r.yldmethod, YLD_G33);
  EXPECT_EQ(r.pricedigit, 3);

  // A municipal note priced from a yield on that record: the price is rounded half up to three
  // decimals, where the default row would have cut it off.
  r.coupon = 5;
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = 4;
  ASSERT_TRUE(set_record_date(r, RecordDate::SETTLE, "920115", 1950));
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "930115", 1950));
  ASSERT_TRUE(set_record_date(r, RecordDate::ISSUE, "910701", 1950));
  SecurityRecord unrounded = r;
  unrounded.pricedigit = 14;
  ResultItems items{}, raw_items{};
  ASSERT_TRUE(calculate(r, items).calculated);
  ASSERT_TRUE(calculate(unrounded, raw_items).calculated);
  const double raw = raw_items[ITEM_DOLLAR_PRICE] * 1000;
  ASSERT_GE(raw - std::floor(raw), 0.5) << "the case must tell rounding from truncation";
  EXPECT_DOUBLE_EQ(items[ITEM_DOLLAR_PRICE] * 1000, std::ceil(raw)) << "raw " << raw / 1000;
}

TEST_F(TypesScreenTest, EscAfterAChangeAsksToAbandonItAndEachAnswerIsKept) {
  start();
  const Bytes before = read_bondtype();
  console.keys({F9});
  enter_to_price_digits(console);
  console.keys({'5', Enter, Esc});  // 7 becomes 5, then Esc in the round list leaves the row
  console.keys({'N'});              // No: back into the row, the 5 still there
  console.keys({Esc, 'Y', Esc});    // leave again, Yes: the old values come back
  run_and_exit();

  EXPECT_GE(count_showing("Update : Abandon Changes ?"), 2);
  // After No the row was edited again from its first field, still holding the change.
  const Snapshot& again = first_after(snapshots, "Update : Abandon Changes ?");
  EXPECT_EQ(again.form, 14);
  EXPECT_EQ(again.field, 1);
  EXPECT_EQ(trimmed(again.text(table_row(0), 70, 2)), "5");
  EXPECT_EQ(trimmed(last_on_types_screen().text(table_row(0), 70, 2)), "7");
  EXPECT_EQ(read_bondtype(), before);
  EXPECT_EQ(security_types().row(0).pricedigit, 7);
}

// Esc while a change is still being typed, before its field is left, is a change of the row
// too: the question comes, No edits the row again with the typed text, Yes puts the old back.
struct TypedEscCase {
  const char* name;
  std::vector<int> typing;            // from the command loop: Chg, to the field, the typing
  int column, width;                  // the field's cells in the table
  const char* typed_shows;            // what the field shows with the typed text kept
  friend void PrintTo(const TypedEscCase& c, std::ostream* out) { *out << c.name; }
};

class TypesTypedEsc : public TypesScreenTest, public ::testing::WithParamInterface<TypedEscCase> {};

TEST_P(TypesTypedEsc, AsksToAbandonTheChangeStillBeingTyped) {
  const TypedEscCase& c = GetParam();
  start();
  const Bytes before = read_bondtype();
  console.keys({F9});
  for (const int key : c.typing) console.keys({key});
  console.keys({Esc, 'N'});       // Esc in the field being typed: the question; No
  console.keys({Esc, 'Y', Esc});  // Esc again: the question again; Yes; leave the screen
  run_and_exit();

  EXPECT_EQ(count_showing("Update : Abandon Changes ?"), 2);
  const Snapshot& asked = first_showing("Update : Abandon Changes ?");
  EXPECT_EQ(trimmed(asked.text(table_row(0), c.column, c.width)), c.typed_shows)
      << "the row shows the typed text while it is questioned";
  // No goes back into the row, from its first field, with the typed text kept.
  const Snapshot& again = first_after(snapshots, "Update : Abandon Changes ?");
  EXPECT_EQ(again.form, 14);
  EXPECT_EQ(again.field, 1);
  EXPECT_EQ(trimmed(again.text(table_row(0), c.column, c.width)), c.typed_shows);
  expect_row_shows(last_on_types_screen(), table_row(0), default_security_types()[0]);
  EXPECT_EQ(read_bondtype(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesTypedEsc,
    ::testing::Values(
        // "Z" overtypes the first character of "0 US Treasury Bill".
        TypedEscCase{"description", {F3, 'Z'}, 1, 40, "Z US Treasury Bill"},
        // The first digit typed replaces the 7.
        TypedEscCase{"price_digits", {F3, Enter, Enter, Enter, Enter, '5'}, 70, 2, "5"}),
    [](const ::testing::TestParamInfo<TypedEscCase>& param) { return std::string(param.param.name); });

TEST_F(TypesScreenTest, AChangeKeptAfterEscAndNoIsSavedLikeAnyOther) {
  start();
  console.keys({F9, F3, Esc});  // Esc with nothing typed asks nothing
  enter_to_price_digits(console);
  console.keys({'5', Esc, 'N'});
  console.keys({Enter, Enter, Enter, Enter, Enter, Enter, 'Y', Esc});  // through the row; save
  run_and_exit();

  EXPECT_EQ(count_showing("Update : Abandon Changes ?"), 1);
  first_showing("Update : Save Changes ?");
  SecurityType row0{};
  const Bytes after = read_bondtype();
  ASSERT_GE(after.size(), sizeof(row0));
  std::memcpy(&row0, after.data(), sizeof(row0));
  EXPECT_EQ(row0.pricedigit, 5);
  EXPECT_EQ(security_types().row(0).pricedigit, 5);
}

TEST_F(TypesScreenTest, EnterThroughAnUnchangedRowSaysNoChangesWereMade) {
  start();
  const Bytes before = read_bondtype();
  console.keys({F9});
  enter_to_price_digits(console);
  console.keys({Enter, Enter, Enter, Esc});  // the round list's Enter keeps "Round"; Ok
  run_and_exit();
  first_showing("Update : No Changes Made");
  EXPECT_EQ(count_showing("Update : Save Changes ?"), 0);
  EXPECT_EQ(read_bondtype(), before);
}

// ---- Price digits ----

struct PriceDigitsCase {
  const char* name;
  const char* typed;
  bool accepted;
  friend void PrintTo(const PriceDigitsCase& c, std::ostream* out) { *out << c.name; }
};

class TypesPriceDigits : public TypesScreenTest, public ::testing::WithParamInterface<PriceDigitsCase> {};

TEST_P(TypesPriceDigits, OnlyZeroToFourteenAreStored) {
  const PriceDigitsCase& c = GetParam();
  start();
  const Bytes before = read_bondtype();
  console.keys({F9});
  enter_to_price_digits(console);
  console.type(c.typed);
  console.keys({Enter});
  if (c.accepted) {
    console.keys({Enter, 'Y', Esc});  // the round list keeps its code; save
  } else {
    // Ok; the field again, still holding 15: Esc asks to abandon the row's change, Yes.
    console.keys({Enter, Esc, 'Y', Esc});
  }
  run_and_exit();

  const int refusals = count_showing("Price Digits must be between");
  SecurityType row0{};
  const Bytes after = read_bondtype();
  std::memcpy(&row0, after.data(), sizeof(row0));
  if (c.accepted) {
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(row0.pricedigit, std::atoi(c.typed));
    EXPECT_EQ(security_types().row(0).pricedigit, std::atoi(c.typed));
  } else {
    const Snapshot& message = first_showing("Price Digits must be between");
    EXPECT_TRUE(message.shows("0 and 14, inclusive."));
    // The cursor stayed on the price digits once the message was gone.
    bool stayed = false;
    for (std::size_t i = 1; i < snapshots.size(); ++i)
      if (snapshots[i - 1].shows("Price Digits must be between") && !snapshots[i].shows("Price Digits"))
        stayed = snapshots[i].form == 14 && snapshots[i].field == 5;
    EXPECT_TRUE(stayed);
    EXPECT_EQ(count_showing("Update : Abandon Changes ?"), 1);
    EXPECT_EQ(trimmed(last_on_types_screen().text(table_row(0), 70, 2)), "7");
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesPriceDigits,
    ::testing::Values(PriceDigitsCase{"fifteen_is_refused", "15", false},
                      PriceDigitsCase{"fourteen_is_stored", "14", true},
                      PriceDigitsCase{"zero_is_stored", "0", true}),
    [](const ::testing::TestParamInfo<PriceDigitsCase>& param) { return std::string(param.param.name); });

// A row of the file with price digits out of range is named once, over the main screen before
// its first key, and calculations use the type's built-in row; the types screen shows the row
// as the file holds it, without the price digits' own complaint, until it is changed there.
TEST_F(TypesScreenTest, StoredDigitsOutsideTheRangeAreNamedAtStartAndShownAsStored) {
  SecurityTypeRows rows = default_security_types();
  rows[3].pricedigit = 15;
  Bytes bytes(sizeof(rows));
  std::memcpy(bytes.data(), rows.data(), sizeof(rows));
  start(bytes);
  console.keys({Enter});  // Ok to the start-up message
  console.keys({F9, Down, Down, Down, Down, Up, Esc});  // the row drawn current, left, current
  run_and_exit();
  const std::string message = "holds codes out of range for security type 3:";
  ASSERT_FALSE(snapshots.empty());
  EXPECT_TRUE(snapshots.front().shows(message)) << "the first key answers the message";
  EXPECT_TRUE(snapshots.front().shows(types_path().string()));
  EXPECT_TRUE(snapshots.front().shows("its built-in conventions are used instead."));
  EXPECT_TRUE(snapshots.front().shows("TARVELIN  Fixed Income Securities Calculator")) << "over the main screen";
  EXPECT_EQ(count_showing(message), 1) << "named once, also after the table is read again";
  EXPECT_EQ(security_types().row(3).pricedigit, default_security_types()[3].pricedigit);
  EXPECT_EQ(trimmed(last_on_types_screen().text(table_row(3), 70, 2)), "15");
  EXPECT_EQ(count_showing("Price Digits must be between"), 0);
}

// ---- Choice lists ----

struct CouponListCase {
  const char* name;
  int row;          // table row from 0
  int16_t code;     // the coupon type stored in that row
  int start_row;    // screen row of the item the list opens on
  const char* start_item;
  bool refused;     // a code out of range: the type keeps its built-in row, named at start
  friend void PrintTo(const CouponListCase& c, std::ostream* out) { *out << c.name; }
};

class TypesCouponList : public TypesScreenTest, public ::testing::WithParamInterface<CouponListCase> {};

TEST_P(TypesCouponList, OpensOnTheRowsCodeAndEscChangesNothing) {
  const CouponListCase& c = GetParam();
  SecurityTypeRows rows = default_security_types();
  rows[static_cast<std::size_t>(c.row)].cpntype = c.code;
  Bytes bytes(sizeof(rows));
  std::memcpy(bytes.data(), rows.data(), sizeof(rows));
  start(bytes);
  if (c.refused) console.keys({Enter});  // Ok to the start-up message that names the row
  console.keys({F9});
  for (int i = 0; i < c.row; ++i) console.keys({Down});
  console.keys({F3, Enter, Esc, Esc});  // into the coupon list, Esc there, leave the screen
  run_and_exit();

  const Snapshot& before = last_on_types_screen();
  const Snapshot* list = nullptr;  // the coupon list waits for a key while the field runs
  for (const Snapshot& s : snapshots)
    if (list == nullptr && s.form == 14 && s.field == 2) list = &s;
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->shows("Coupon"));
  EXPECT_EQ(list->text(c.start_row, 51, static_cast<int>(std::strlen(c.start_item))), c.start_item);
  EXPECT_EQ(list->palette(c.start_row, 51), PAL_BOX) << "the item the list opens on is selected";
  // The label stays what the code shows: nothing for a code outside the list.
  EXPECT_EQ(trimmed(before.text(table_row(c.row), 42, 7)), coupon_type_labels.label(c.code));
  EXPECT_EQ(count_showing("Update : Abandon Changes ?"), 0);
  EXPECT_EQ(read_bondtype(), bytes);
  const int16_t in_force = c.refused ? default_security_types()[static_cast<std::size_t>(c.row)].cpntype : c.code;
  EXPECT_EQ(security_types().row(c.row).cpntype, in_force);
  EXPECT_EQ(count_showing("holds codes out of range for security type " + std::to_string(c.row) + ":"),
            c.refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesCouponList,
    ::testing::Values(CouponListCase{"at_maturity_opens_on_its_label", 2, 2, 12, "at Mat", false},
                      CouponListCase{"code_zero_opens_on_the_first_item", 0, 0, 11, "Disc", true},
                      CouponListCase{"code_seven_opens_on_the_first_item", 1, 7, 11, "Disc", true}),
    [](const ::testing::TestParamInfo<CouponListCase>& param) { return std::string(param.param.name); });

// ---- Help ----

// The first help topic shown: its title.
std::string first_help_title(const std::vector<Snapshot>& snapshots) {
  for (const Snapshot& s : snapshots)
    if (s.shows("Home Top End Bottom")) return trimmed(s.text(4, 3, 76));
  ADD_FAILURE() << "no help was shown";
  return {};
}

// F1 in each code column's list shows that column's topic (not the general topic on the
// convention, which the column's topic leads to).
struct ColumnHelpCase {
  const char* name;
  int enters;  // Enter presses after Chg that bring the cursor to the column
  const char* title;
  friend void PrintTo(const ColumnHelpCase& c, std::ostream* out) { *out << c.name; }
};

class TypesColumnHelp : public TypesScreenTest, public ::testing::WithParamInterface<ColumnHelpCase> {};

TEST_P(TypesColumnHelp, F1InTheColumnsListShowsTheColumnsTopic) {
  const ColumnHelpCase& c = GetParam();
  start();
  console.keys({F9, F3});
  for (int i = 0; i < c.enters; ++i) console.keys({Enter});
  console.keys({keys::F1, Esc, Esc, Esc});  // help; out of it; Esc ends the row; leave the screen
  run_and_exit();
  EXPECT_EQ(first_help_title(snapshots), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesColumnHelp,
    ::testing::Values(ColumnHelpCase{"coupon", 1, "Coupon"}, ColumnHelpCase{"account_basis", 2, "Account Basis"},
                      ColumnHelpCase{"yield_method", 3, "Yield Method"},
                      ColumnHelpCase{"round_method", 5, "Round Method"}),
    [](const ::testing::TestParamInfo<ColumnHelpCase>& param) { return std::string(param.param.name); });

TEST_F(TypesScreenTest, F1OnThePriceDigitsMessageShowsTheirTopic) {
  start();
  console.keys({F9});
  enter_to_price_digits(console);
  console.type("15");
  console.keys({Enter, keys::F1, Esc, Enter});  // the message; its help; Ok
  console.keys({Esc, 'Y', Esc});                // abandon the row's change; leave the screen
  run_and_exit();
  EXPECT_EQ(first_help_title(snapshots), "Price Digits");
}

// ---- The ends of the file, short and long files ----

TEST_F(TypesScreenTest, PrvBeforeTheFirstRowAndNxtPastTheFifteenthKeepTheRow) {
  start();
  console.keys({F9, Up, Enter});
  for (int i = 0; i < 15; ++i) console.keys({Down});
  console.keys({Enter, Esc});
  run_and_exit();

  const std::string path = types_path().string();
  first_showing("No prior records in " + path);
  first_showing("No more records in " + path);
  const Snapshot& s = last_on_types_screen();
  EXPECT_EQ(s.palette(table_row(14), 1), PAL_BOX) << "the last row stays current";
  EXPECT_EQ(s.palette(table_row(13), 1), PAL_NORMAL);
  EXPECT_EQ(s.palette(table_row(0), 1), PAL_NORMAL);
  expect_row_shows(s, table_row(0), default_security_types()[0]);  // the page did not move
}

// A row of the long file past the fifteen of the table.
SecurityType extra_row(int i) {
  SecurityType row = default_security_types()[static_cast<std::size_t>(i % kSecurityTypeCount)];
  std::memset(row.name, 0, sizeof(row.name));
  std::snprintf(row.name, sizeof(row.name), "Extra row %d", i);
  return row;
}

TEST_F(TypesScreenTest, LongerFileScrollsPastTheFifteenthRowAndLoadsOnlyFifteen) {
  Bytes bytes = default_bondtype();
  for (int i = 15; i < 19; ++i) {
    const Bytes row = row_bytes(extra_row(i));
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  bytes.resize(1000, 'z');  // 12 bytes of a partial record: the file ends before it
  start(bytes);
  console.keys({F9});
  for (int i = 0; i < 18; ++i) console.keys({Down});
  console.keys({Down, Enter, Esc});
  run_and_exit();

  const Snapshot& s = last_on_types_screen();
  expect_row_shows(s, table_row(14), extra_row(18));  // the last record on the last row
  expect_row_shows(s, table_row(0), default_security_types()[4]);
  EXPECT_EQ(s.palette(table_row(14), 1), PAL_BOX);
  first_showing("No more records in " + types_path().string());
  for (int i = 0; i < kSecurityTypeCount; ++i)
    EXPECT_EQ(security_types().type_name(i), name_of(default_security_types()[static_cast<std::size_t>(i)]))
        << "row " << i;
  EXPECT_EQ(read_bondtype(), bytes);
}

TEST_F(TypesScreenTest, ShortFileShowsItsRowsAndTheTableKeepsTheRest) {
  // Ten rows whose names say they came from the file.
  SecurityTypeRows rows = default_security_types();
  for (int i = 0; i < 10; ++i) {
    SecurityType& row = rows[static_cast<std::size_t>(i)];
    std::memset(row.name, 0, sizeof(row.name));
    std::snprintf(row.name, sizeof(row.name), "%d From the file", i);
  }
  Bytes bytes(520);
  std::memcpy(bytes.data(), rows.data(), bytes.size());
  start(bytes);
  console.keys({F9, Esc});
  run_and_exit();

  const Snapshot& s = last_on_types_screen();
  for (int i = 0; i < 10; ++i) expect_row_shows(s, table_row(i), rows[static_cast<std::size_t>(i)]);
  for (int i = 10; i < 15; ++i) {
    for (const Column& c : kColumns) {
      EXPECT_EQ(s.text(table_row(i), c.column, c.width), std::string(static_cast<std::size_t>(c.width), '_'))
          << "row " << i << " column " << c.column;
      EXPECT_EQ(s.palette(table_row(i), c.column), PAL_NORMAL);
    }
  }
  for (int i = 0; i < kSecurityTypeCount; ++i)
    EXPECT_EQ(security_types().type_name(i), name_of(rows[static_cast<std::size_t>(i)])) << "row " << i;
}

// ---- Opening failures ----

TEST_F(TypesScreenTest, MissingFileIsReportedWithItsPathAndTheScreenIsNotEntered) {
  start();
  std::filesystem::remove(types_path());
  console.keys({F9, Enter});
  run_and_exit();
  first_showing("Can't find file " + types_path().string() + ".");
  for (const Snapshot& s : snapshots) EXPECT_FALSE(s.shows("F3 Chg"));
  for (int i = 0; i < kSecurityTypeCount; ++i)
    EXPECT_EQ(security_types().type_name(i), name_of(default_security_types()[static_cast<std::size_t>(i)]));
}

}  // namespace
}  // namespace tarvelin
