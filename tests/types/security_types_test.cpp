#include "types/security_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"
#include "tests/support/fifo.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

std::string name_of(const SecurityType& row) {
  return std::string(row.name, strnlen(row.name, kTypeNameWidth));
}

std::string describe(const SecurityType& row) {
  return "\"" + name_of(row) + "\" type " + std::to_string(row.type) + " cpntype " +
         std::to_string(row.cpntype) + " acctbasis " + std::to_string(row.acctbasis) +
         " yldmeth " + std::to_string(row.yldmeth) + " roundmeth " +
         std::to_string(row.roundmeth) + " pricedigit " + std::to_string(row.pricedigit);
}

bool same_bytes(const SecurityType& a, const SecurityType& b) {
  return std::memcmp(&a, &b, sizeof(SecurityType)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The built-in rows, checked against the conventions of the fifteen standard types.

struct DefaultRow {
  const char* name;
  int cpntype, acctbasis, yldmeth, roundmeth, pricedigit;
};

// Codes: coupon 1 Disc, 2 at Mat, 3 Semi-An, 4 Annual; basis 1 Act/Act, 2 Act/360, 3 Act/365,
// 4 30/360; yield method 1 G33, 4 SIA; rounding 1 Round, 2 Trunc. The type field is the row.
const DefaultRow kExpectedDefaults[kSecurityTypeCount] = {
    {"0 US Treasury Bill", 1, 2, 4, 1, 7},
    {"1 US Treas, Can, Jap, Samuri Note/Bond", 3, 1, 4, 1, 6},
    {"2 Agency, Corporate Note", 2, 4, 4, 1, 6},
    {"3 Agency, Corporate, Yankee Note/Bond", 3, 4, 4, 1, 6},
    {"4 Municipal Note", 2, 4, 1, 2, 3},
    {"5 Municipal Note/Bond", 3, 4, 1, 2, 3},
    {"6 Money Mkt Discount (BA, CP, Agency)", 1, 2, 4, 1, 7},
    {"7 CD, Yank CD, Eurodeposit (ex Sterling)", 2, 2, 4, 1, 6},  // 40 characters
    {"8 Term CD, Eurodollar", 3, 2, 4, 1, 6},
    {"9 Thrift, Eurosterling CD, Can T-Bill", 2, 3, 4, 1, 6},
    {"A Medium Term Corp Note (Odd Last Cpn)", 3, 4, 4, 1, 6},
    {"B UK, Canadian T-Bill", 1, 3, 4, 1, 7},
    {"C UK Gilts (Semi-An)", 3, 3, 4, 1, 6},
    {"D DM, Sfr, Bfr, ECU, Eurobond (ex Sterl)", 4, 4, 4, 1, 6},  // 40 characters
    {"E Eurosterling", 4, 3, 4, 1, 6},
};

TEST(SecurityTypesDefaults, EveryRowHoldsItsStandardConventions) {
  const SecurityTypes table;
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const DefaultRow& want = kExpectedDefaults[i];
    const SecurityType& got = table.row(i);
    SCOPED_TRACE("row " + std::to_string(i) + ": " + describe(got));
    EXPECT_EQ(name_of(got), want.name);
    EXPECT_STREQ(table.type_name(i), want.name);
    EXPECT_EQ(got.type, i);
    EXPECT_EQ(got.cpntype, want.cpntype);
    EXPECT_EQ(got.acctbasis, want.acctbasis);
    EXPECT_EQ(got.yldmeth, want.yldmeth);
    EXPECT_EQ(got.roundmeth, want.roundmeth);
    EXPECT_EQ(got.pricedigit, want.pricedigit);
    // The name is padded with NUL bytes, never with stray characters.
    for (std::size_t c = std::strlen(want.name); c < kTypeNameWidth; ++c) {
      EXPECT_EQ(got.name[c], '\0') << "name byte " << c;
    }
  }
}

TEST(SecurityTypesDefaults, RowsSevenAndThirteenFillTheirNameField) {
  const SecurityTypes table;
  for (int i : {7, 13}) {
    EXPECT_NE(table.row(i).name[kTypeNameWidth - 1], '\0') << "row " << i;
    EXPECT_EQ(std::strlen(table.type_name(i)), kTypeNameWidth) << "row " << i;
  }
}

TEST(SecurityTypesDefaults, ChoiceListItemsAreTheNamesInRowOrder) {
  const SecurityTypes table;
  const auto items = table.type_names();
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    EXPECT_EQ(items[i], table.type_name(i)) << "item " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Loading BONDTYPE.

// A table whose every row differs from the defaults in every field, so that any byte taken from
// the file shows, with every code in its range: the next code of each default (4 wraps to 1),
// yield method 5 (no default has it), the other rounding method and 8 to 14 price digits (the
// defaults have 3, 6 or 7).
SecurityTypeRows file_rows() {
  SecurityTypeRows rows{};
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const SecurityType& standard = default_security_types()[i];
    SecurityType& row = rows[i];
    const std::string name = "File type " + std::to_string(i);
    std::memcpy(row.name, name.data(), name.size());
    row.type = static_cast<int16_t>(100 + i);
    row.cpntype = static_cast<int16_t>(standard.cpntype % 4 + 1);
    row.acctbasis = static_cast<int16_t>(standard.acctbasis % 4 + 1);
    row.yldmeth = 5;
    row.roundmeth = static_cast<int16_t>(3 - standard.roundmeth);
    row.pricedigit = static_cast<int16_t>(8 + i % 7);
  }
  return rows;
}

std::vector<char> bytes_of(const SecurityTypeRows& rows) {
  const char* first = reinterpret_cast<const char*>(rows.data());
  return std::vector<char>(first, first + sizeof(rows));
}

class SecurityTypesLoad : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.path(); }

  fs::path write_file(const std::vector<char>& bytes) const {
    const fs::path path = dir_ / "BONDTYPE";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The first n bytes of the file table.
  fs::path write_prefix(std::size_t n) const {
    std::vector<char> bytes = bytes_of(file_rows());
    bytes.resize(n);
    return write_file(bytes);
  }

  ScratchFolder scratch_{"security_types"};
  fs::path dir_;
};

TEST_F(SecurityTypesLoad, FullFileReplacesEveryRow) {
  SecurityTypes table;
  EXPECT_TRUE(table.load(write_prefix(780)));
  const SecurityTypeRows want = file_rows();
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    EXPECT_TRUE(same_bytes(table.row(i), want[i])) << "row " << i << ": " << describe(table.row(i));
    EXPECT_EQ(table.type_name(i), "File type " + std::to_string(i));
  }
}

TEST_F(SecurityTypesLoad, BytesAfterTheFifteenthRowAreIgnored) {
  std::vector<char> bytes = bytes_of(file_rows());
  bytes.resize(1000, '\x7f');
  SecurityTypes table;
  EXPECT_TRUE(table.load(write_file(bytes)));
  const SecurityTypeRows want = file_rows();
  EXPECT_EQ(std::memcmp(table.rows().data(), want.data(), sizeof(want)), 0);
}

// A short file replaces what it holds, byte for byte, and reports failure; each case says how
// many bytes the file holds.
struct ShortFileCase {
  const char* scenario;
  std::size_t bytes;
};

void PrintTo(const ShortFileCase& c, std::ostream* os) {
  *os << c.scenario << " (" << c.bytes << " bytes)";
}

class SecurityTypesShortFile : public SecurityTypesLoad,
                               public ::testing::WithParamInterface<ShortFileCase> {};

TEST_P(SecurityTypesShortFile, ReplacesTheBytesItHoldsAndKeepsTheRest) {
  const std::size_t n = GetParam().bytes;
  SecurityTypes table;
  EXPECT_FALSE(table.load(write_prefix(n)));

  const std::vector<char> from_file = bytes_of(file_rows());
  const std::vector<char> defaults = bytes_of(default_security_types());
  const std::vector<char> loaded = bytes_of(table.rows());
  for (std::size_t b = 0; b < loaded.size(); ++b) {
    const char want = b < n ? from_file[b] : defaults[b];
    ASSERT_EQ(loaded[b], want) << "byte " << b << " (row " << b / 52 << ", offset " << b % 52
                               << ") after loading " << n << " bytes";
  }
  // The name list follows the rows even though the load failed.
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    EXPECT_EQ(table.type_name(i), name_of(table.row(i))) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityTypesShortFile,
    ::testing::Values(ShortFileCase{"empty", 0},
                      ShortFileCase{"ten_rows", 520},
                      // Row 3 is cut inside its name: "File type 3" keeps 5 characters and the
                      // rest of the default name, and its codes stay the defaults.
                      ShortFileCase{"partial_name", 3 * 52 + 5},
                      // Row 14 is cut inside its codes: name, type and cpntype from the file.
                      ShortFileCase{"partial_codes", 14 * 52 + 44},
                      ShortFileCase{"one_byte_short", 779}),
    [](const ::testing::TestParamInfo<ShortFileCase>& param_info) {
      return std::string(param_info.param.scenario);
    });

TEST_F(SecurityTypesLoad, FileThatCannotBeReadLeavesTheTableAsItWas) {
  SecurityTypes table;
  ASSERT_TRUE(table.load(write_prefix(780)));  // the table now differs from the defaults
  const SecurityTypeRows before = table.rows();

  // No such file; a directory; a device.
  for (const fs::path& unreadable : {dir_ / "missing", dir_, fs::path("/dev/zero")}) {
    EXPECT_FALSE(table.load(unreadable)) << unreadable;
    EXPECT_EQ(std::memcmp(table.rows().data(), before.data(), sizeof(before)), 0) << unreadable;
    EXPECT_STREQ(table.type_name(0), "File type 0") << unreadable;
  }
  // A FIFO in the file's place counts as missing at once: it is never waited on.
  test::Fifo fifo(dir_ / "fifo");
  ASSERT_TRUE(fifo.made());
  bool loaded = true;
  EXPECT_TRUE(fifo.returns_at_once([&] { loaded = table.load(fifo.path()); })) << "the load waited on the FIFO";
  EXPECT_FALSE(loaded);
  EXPECT_EQ(std::memcmp(table.rows().data(), before.data(), sizeof(before)), 0);
}

// Rows with a code no calculation knows are refused as the file is read: each keeps its
// built-in row, and the load names it. Each case puts one code out of range in row 5 and the
// edges of every range in rows 0 (lowest codes) and 1 (highest codes), which are kept.
struct RefusedRowCase {
  const char* scenario;
  int16_t SecurityType::*code;
  int16_t value;
};

void PrintTo(const RefusedRowCase& c, std::ostream* os) { *os << c.scenario; }

class SecurityTypesRefusedRow : public SecurityTypesLoad,
                                public ::testing::WithParamInterface<RefusedRowCase> {};

TEST_P(SecurityTypesRefusedRow, KeepsTheBuiltInRowAndNamesItOnce) {
  const RefusedRowCase& c = GetParam();
  SecurityTypeRows rows = file_rows();
  rows[0].cpntype = rows[0].acctbasis = rows[0].yldmeth = rows[0].roundmeth = 1;
  rows[0].pricedigit = 0;
  rows[1].cpntype = rows[1].acctbasis = 4;
  rows[1].yldmeth = 5;
  rows[1].roundmeth = 2;
  rows[1].pricedigit = 14;
  rows[5].*c.code = c.value;
  SecurityTypes table;
  EXPECT_TRUE(table.load(write_file(bytes_of(rows)))) << "the whole file was read";
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const SecurityType& want = i == 5 ? default_security_types()[5] : rows[i];
    EXPECT_TRUE(same_bytes(table.row(i), want)) << "row " << i << ": " << describe(table.row(i));
    EXPECT_EQ(table.refused_rows().test(static_cast<std::size_t>(i)), i == 5) << "row " << i;
  }
  EXPECT_STREQ(table.type_name(5), "5 Municipal Note/Bond");
  // The refusal is handed out for its message once; a second load of the same file refuses the
  // row again, and its message is not repeated.
  EXPECT_EQ(table.take_unnamed_refusals().to_ulong(), 1ul << 5);
  EXPECT_TRUE(table.take_unnamed_refusals().none());
  EXPECT_TRUE(table.load(write_file(bytes_of(rows))));
  EXPECT_TRUE(table.refused_rows().test(5));
  EXPECT_TRUE(table.take_unnamed_refusals().none());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityTypesRefusedRow,
    ::testing::Values(RefusedRowCase{"coupon_type_0", &SecurityType::cpntype, 0},
                      RefusedRowCase{"coupon_type_5", &SecurityType::cpntype, 5},
                      RefusedRowCase{"coupon_type_minus_1", &SecurityType::cpntype, -1},
                      RefusedRowCase{"accounting_basis_0", &SecurityType::acctbasis, 0},
                      RefusedRowCase{"accounting_basis_5", &SecurityType::acctbasis, 5},
                      RefusedRowCase{"yield_method_0", &SecurityType::yldmeth, 0},
                      RefusedRowCase{"yield_method_6", &SecurityType::yldmeth, 6},
                      RefusedRowCase{"rounding_method_0", &SecurityType::roundmeth, 0},
                      RefusedRowCase{"rounding_method_3", &SecurityType::roundmeth, 3},
                      RefusedRowCase{"price_digits_minus_5", &SecurityType::pricedigit, -5},
                      RefusedRowCase{"price_digits_15", &SecurityType::pricedigit, 15},
                      RefusedRowCase{"price_digits_most_negative", &SecurityType::pricedigit, -32768}),
    [](const ::testing::TestParamInfo<RefusedRowCase>& param_info) {
      return std::string(param_info.param.scenario);
    });

TEST_F(SecurityTypesLoad, ACutRowWithCodesOutOfRangeIsRefusedToo) {
  SecurityTypeRows rows = file_rows();
  rows[2].cpntype = 0;
  std::vector<char> bytes = bytes_of(rows);
  bytes.resize(2 * 52 + 44);  // row 2 ends after its coupon type
  SecurityTypes table;
  EXPECT_FALSE(table.load(write_file(bytes)));
  EXPECT_TRUE(same_bytes(table.row(2), default_security_types()[2])) << describe(table.row(2));
  EXPECT_EQ(table.refused_rows().to_ulong(), 1ul << 2);
  EXPECT_TRUE(same_bytes(table.row(1), rows[1]));
}

TEST_F(SecurityTypesLoad, FortyCharacterNameStopsBeforeTheTypeField) {
  SecurityTypeRows rows = default_security_types();
  std::memset(rows[0].name, 'X', kTypeNameWidth);
  rows[0].type = 0x4141;  // "AA": would show after the name if the field were read past 40
  SecurityTypes table;
  ASSERT_TRUE(table.load(write_file(bytes_of(rows))));
  EXPECT_EQ(table.type_name(0), std::string(kTypeNameWidth, 'X'));
  EXPECT_EQ(table.type_names()[0], std::string(kTypeNameWidth, 'X'));
}

// ---------------------------------------------------------------------------------------------
// Choosing a type and refreshing the conventions before a calculation.

// A record with every byte set, so that a field written by mistake shows.
SecurityRecord filled_record() {
  SecurityRecord record;
  std::memset(&record, 0x5a, sizeof(record));
  return record;
}

bool same_record(const SecurityRecord& a, const SecurityRecord& b) {
  return std::memcmp(&a, &b, sizeof(SecurityRecord)) == 0;
}

TEST(SecurityTypesApply, ChoosingATypeCopiesItsFiveCodesAndNothingElse) {
  const SecurityTypes table;
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const SecurityType& row = table.row(i);
    SecurityRecord want = filled_record();
    want.sectype = static_cast<int16_t>(i);
    want.cpntype = row.cpntype;
    want.acctbasis = row.acctbasis;
    want.roundmeth = row.roundmeth;
    want.pricedigit = row.pricedigit;
    want.yldmethod = row.yldmeth;

    SecurityRecord record = filled_record();
    EXPECT_TRUE(table.apply_type(i, record)) << "type " << i;
    EXPECT_TRUE(same_record(record, want)) << "type " << i << ": " << describe(row);
  }
}

TEST(SecurityTypesApply, MunicipalNoteSetsThirtyG33TruncAndThreeDigits) {
  SecurityRecord record{};
  ASSERT_TRUE(SecurityTypes{}.apply_type(4, record));
  EXPECT_EQ(record.sectype, 4);
  EXPECT_EQ(record.cpntype, CPN_AT_MATURITY);
  EXPECT_EQ(record.acctbasis, BASIS_30_360);
  EXPECT_EQ(record.yldmethod, YLD_G33);
  EXPECT_EQ(record.roundmeth, ROUND_TRUNCATE);
  EXPECT_EQ(record.pricedigit, 3);
}

TEST(SecurityTypesApply, IndexOutsideTheTableLeavesTheRecord) {
  const SecurityTypes table;
  for (int index : {-1, 15, 32767, -32768}) {
    SecurityRecord record = filled_record();
    EXPECT_FALSE(table.apply_type(index, record)) << index;
    EXPECT_TRUE(same_record(record, filled_record())) << index;
  }
}

TEST_F(SecurityTypesLoad, ChoosingATypeAfterALoadCopiesTheLoadedCodes) {
  SecurityTypes table;
  ASSERT_TRUE(table.load(write_prefix(780)));
  SecurityRecord record{};
  ASSERT_TRUE(table.apply_type(4, record));
  const SecurityType want = file_rows()[4];
  EXPECT_EQ(record.cpntype, want.cpntype);
  EXPECT_EQ(record.acctbasis, want.acctbasis);
  EXPECT_EQ(record.yldmethod, want.yldmeth);
  EXPECT_EQ(record.roundmeth, want.roundmeth);
  EXPECT_EQ(record.pricedigit, want.pricedigit);
}

TEST_F(SecurityTypesLoad, RefreshTakesTheEditedRowButKeepsTheUsersYieldMethod) {
  SecurityTypes table;
  SecurityRecord record = filled_record();
  ASSERT_TRUE(table.apply_type(4, record));
  record.yldmethod = YLD_US_TREAS;  // the user's own choice after picking the type
  record.cuponperyr = 12;

  ASSERT_TRUE(table.load(write_prefix(780)));  // the types screen changed every row
  const SecurityType edited = file_rows()[4];
  SecurityRecord want = record;
  want.cpntype = edited.cpntype;
  want.acctbasis = edited.acctbasis;
  want.roundmeth = edited.roundmeth;
  want.pricedigit = edited.pricedigit;

  EXPECT_TRUE(table.refresh_conventions(record));
  EXPECT_TRUE(same_record(record, want)) << "after refresh: cpntype " << record.cpntype
                                         << " acctbasis " << record.acctbasis << " roundmeth "
                                         << record.roundmeth << " pricedigit "
                                         << record.pricedigit << " yldmethod "
                                         << record.yldmethod;
}

TEST(SecurityTypesRefresh, SectypeOutsideTheTableLeavesTheRecord) {
  const SecurityTypes table;
  for (int16_t sectype : {int16_t{-1}, int16_t{15}, int16_t{32767}, int16_t{-32768}}) {
    SecurityRecord record = filled_record();
    record.sectype = sectype;
    const SecurityRecord before = record;
    EXPECT_FALSE(table.refresh_conventions(record)) << sectype;
    EXPECT_TRUE(same_record(record, before)) << sectype;
  }
}

// ---------------------------------------------------------------------------------------------
// The program's one table.

TEST_F(SecurityTypesLoad, ProgramTableStartsFreshFromTheDefaults) {
  ASSERT_TRUE(security_types().load(write_prefix(780)));
  EXPECT_STREQ(security_types().type_name(0), "File type 0");

  reset_security_types();
  const SecurityTypeRows& defaults = default_security_types();
  EXPECT_EQ(std::memcmp(security_types().rows().data(), defaults.data(), sizeof(defaults)), 0);
  EXPECT_STREQ(security_types().type_name(0), "0 US Treasury Bill");
}

}  // namespace
}  // namespace tarvelin
