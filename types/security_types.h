// The security types table: fifteen rows that give each security type its coupon type,
// accounting basis, yield method, rounding method and price digits, with the built-in defaults,
// the loader of the file BONDTYPE (15 rows of 52 bytes, no header; a row with codes out of range
// keeps its built-in conventions) and the copying of a row's conventions into a SecurityRecord.
// The program has one table, owned here and reached through security_types(); only load() writes
// its rows. Every call returns a value; none allocates on the heap or reads outside the table,
// whatever the file or the record holds.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/security_record.h"

namespace tarvelin {

// The rows of BONDTYPE are the bytes of the in-memory rows, which are little-endian.
static_assert(std::endian::native == std::endian::little);

inline constexpr int kSecurityTypeCount = 15;      // rows of the table; sectype 0 to 14
inline constexpr std::size_t kTypeNameWidth = 40;  // characters of a type's name

#pragma pack(push, 1)
// One row of the table and one record of BONDTYPE, byte for byte.
struct SecurityType {
  char name[kTypeNameWidth];  // NUL-padded; a 40-character name fills the field with no NUL
  int16_t type;               // the row's own index in the defaults; stored, never read
  int16_t cpntype;            // coupon type code (CouponType)
  int16_t acctbasis;          // accounting basis code (AccountingBasis)
  int16_t yldmeth;            // yield method code (YieldMethod), copied into yldmethod
  int16_t roundmeth;          // rounding method code (RoundingMethod)
  int16_t pricedigit;         // decimals kept in a dollar price, 0 to 14
};
#pragma pack(pop)

static_assert(sizeof(SecurityType) == 52);
static_assert(offsetof(SecurityType, name) == 0);
static_assert(offsetof(SecurityType, type) == 40);
static_assert(offsetof(SecurityType, cpntype) == 42);
static_assert(offsetof(SecurityType, acctbasis) == 44);
static_assert(offsetof(SecurityType, yldmeth) == 46);
static_assert(offsetof(SecurityType, roundmeth) == 48);
static_assert(offsetof(SecurityType, pricedigit) == 50);

using SecurityTypeRows = std::array<SecurityType, kSecurityTypeCount>;
static_assert(sizeof(SecurityTypeRows) == 780);  // the whole of BONDTYPE

// The fifteen built-in rows, in force until a BONDTYPE file is loaded.
const SecurityTypeRows& default_security_types();

// The table with its type-name list. A new table holds the defaults.
class SecurityTypes {
 public:
  SecurityTypes();

  // Loads the table from the file at path: reads up to 15 rows straight into the table, from
  // row 0 on. Returns true only when all 780 bytes were read. A file that cannot be opened, or
  // is not a regular file (a FIFO or a device is never waited on), leaves the table as it was; a
  // shorter file replaces the rows it holds, a last partial row included, and the other rows
  // keep their contents; bytes after the 780th are ignored. A row read with a code no
  // calculation knows (see conventions_in_range) is refused: it becomes its built-in row again
  // and refused_rows names it. The type-name list is rebuilt in every case.
  bool load(const std::filesystem::path& path);

  // The rows the last load refused, by index; none before the first load.
  const std::bitset<kSecurityTypeCount>& refused_rows() const { return refused_; }

  // The rows the last load refused that no earlier call answered, and marks them answered, so
  // that a message names each refused row once in a run.
  std::bitset<kSecurityTypeCount> take_unnamed_refusals();

  // Chooses type index for a security, as the main screen's Security Type field does: sets
  // sectype to index and copies cpntype, acctbasis, roundmeth and pricedigit, and yldmeth into
  // yldmethod. Returns false and leaves the record untouched when index is outside 0 to 14.
  bool apply_type(int index, SecurityRecord& record) const;

  // Copies cpntype, acctbasis, roundmeth and pricedigit again from the row of the record's
  // sectype, so that a table edited since the type was chosen governs the next calculation;
  // yldmethod stays as the user left it. Returns false and leaves the record untouched when
  // sectype is outside 0 to 14.
  bool refresh_conventions(SecurityRecord& record) const;

  // Requires: 0 <= index < kSecurityTypeCount.
  const SecurityType& row(int index) const;
  const SecurityTypeRows& rows() const { return rows_; }

  // The name of row index, at most 40 characters, ended by a NUL; the item text of the main
  // screen's type list. Requires: 0 <= index < kSecurityTypeCount.
  const char* type_name(int index) const;

  // The fifteen names in row order, as the items of a choice list. The pointers stay valid for
  // the life of the table; a later load changes the texts they point at.
  std::array<const char*, kSecurityTypeCount> type_names() const;

 private:
  void rebuild_names();
  void refuse_rows_out_of_range();

  SecurityTypeRows rows_;
  std::array<std::array<char, kTypeNameWidth + 1>, kSecurityTypeCount> names_;
  std::bitset<kSecurityTypeCount> refused_;  // by the last load
  std::bitset<kSecurityTypeCount> named_;    // handed out by take_unnamed_refusals
};

// True when every convention code of the row is one a calculation knows: coupon type 1 to 4,
// accounting basis 1 to 4, yield method 1 to 5, rounding method 1 or 2 and price digits 0 to 14.
// The name and the row's own index are not conventions and are not looked at.
bool conventions_in_range(const SecurityType& row);

// The program's one table, created with the defaults on first use.
SecurityTypes& security_types();

// Puts the program's table back to the defaults, as at start-up before BONDTYPE is read.
void reset_security_types();

}  // namespace tarvelin
