#include "types/security_types.h"

#include <algorithm>
#include <cassert>
#include <fstream>

namespace tarvelin {
namespace {

// One default row. The name is copied without its terminator, so a 40-character name fills the
// field; a longer one does not compile.
template <std::size_t N>
constexpr SecurityType make_row(const char (&name)[N], int16_t type, int16_t cpntype,
                                int16_t acctbasis, int16_t yldmeth, int16_t roundmeth,
                                int16_t pricedigit) {
  static_assert(N - 1 <= kTypeNameWidth, "a type name holds at most 40 characters");
  SecurityType row{};
  for (std::size_t i = 0; i + 1 < N; ++i) row.name[i] = name[i];
  row.type = type;
  row.cpntype = cpntype;
  row.acctbasis = acctbasis;
  row.yldmeth = yldmeth;
  row.roundmeth = roundmeth;
  row.pricedigit = pricedigit;
  return row;
}

// The first character of each name is its hot key in the main screen's type list.
constexpr SecurityTypeRows kDefaultRows = {
    make_row("0 US Treasury Bill", 0, CPN_DISCOUNT, BASIS_ACT_360, YLD_SIA, ROUND_HALF_UP, 7),
    make_row("1 US Treas, Can, Jap, Samuri Note/Bond", 1, CPN_SEMIANNUAL, BASIS_ACT_ACT, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("2 Agency, Corporate Note", 2, CPN_AT_MATURITY, BASIS_30_360, YLD_SIA, ROUND_HALF_UP,
             6),
    make_row("3 Agency, Corporate, Yankee Note/Bond", 3, CPN_SEMIANNUAL, BASIS_30_360, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("4 Municipal Note", 4, CPN_AT_MATURITY, BASIS_30_360, YLD_G33, ROUND_TRUNCATE, 3),
    make_row("5 Municipal Note/Bond", 5, CPN_SEMIANNUAL, BASIS_30_360, YLD_G33, ROUND_TRUNCATE, 3),
    make_row("6 Money Mkt Discount (BA, CP, Agency)", 6, CPN_DISCOUNT, BASIS_ACT_360, YLD_SIA,
             ROUND_HALF_UP, 7),
    make_row("7 CD, Yank CD, Eurodeposit (ex Sterling)", 7, CPN_AT_MATURITY, BASIS_ACT_360, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("8 Term CD, Eurodollar", 8, CPN_SEMIANNUAL, BASIS_ACT_360, YLD_SIA, ROUND_HALF_UP, 6),
    make_row("9 Thrift, Eurosterling CD, Can T-Bill", 9, CPN_AT_MATURITY, BASIS_ACT_365, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("A Medium Term Corp Note (Odd Last Cpn)", 10, CPN_SEMIANNUAL, BASIS_30_360, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("B UK, Canadian T-Bill", 11, CPN_DISCOUNT, BASIS_ACT_365, YLD_SIA, ROUND_HALF_UP, 7),
    make_row("C UK Gilts (Semi-An)", 12, CPN_SEMIANNUAL, BASIS_ACT_365, YLD_SIA, ROUND_HALF_UP, 6),
    make_row("D DM, Sfr, Bfr, ECU, Eurobond (ex Sterl)", 13, CPN_ANNUAL, BASIS_30_360, YLD_SIA,
             ROUND_HALF_UP, 6),
    make_row("E Eurosterling", 14, CPN_ANNUAL, BASIS_ACT_365, YLD_SIA, ROUND_HALF_UP, 6),
};

bool valid_index(int index) { return index >= 0 && index < kSecurityTypeCount; }

}  // namespace

const SecurityTypeRows& default_security_types() { return kDefaultRows; }

SecurityTypes::SecurityTypes() : rows_(kDefaultRows), names_{} { rebuild_names(); }

bool SecurityTypes::load(const std::filesystem::path& path) {
  std::streamsize bytes_read = 0;
  std::ifstream file(path, std::ios::binary);
  if (file) {
    // Straight into the rows: a short file overwrites exactly the bytes it holds.
    file.read(reinterpret_cast<char*>(rows_.data()), std::streamsize{sizeof(rows_)});
    bytes_read = file.gcount();
  }
  rebuild_names();
  return bytes_read == std::streamsize{sizeof(rows_)};
}

bool SecurityTypes::apply_type(int index, SecurityRecord& record) const {
  if (!valid_index(index)) return false;
  const SecurityType& chosen = rows_[index];
  record.sectype = static_cast<int16_t>(index);
  record.cpntype = chosen.cpntype;
  record.acctbasis = chosen.acctbasis;
  record.roundmeth = chosen.roundmeth;
  record.pricedigit = chosen.pricedigit;
  record.yldmethod = chosen.yldmeth;
  return true;
}

bool SecurityTypes::refresh_conventions(SecurityRecord& record) const {
  if (!valid_index(record.sectype)) return false;
  const SecurityType& current = rows_[record.sectype];
  record.cpntype = current.cpntype;
  record.acctbasis = current.acctbasis;
  record.roundmeth = current.roundmeth;
  record.pricedigit = current.pricedigit;
  return true;
}

const SecurityType& SecurityTypes::row(int index) const {
  assert(valid_index(index));
  return rows_[index];
}

const char* SecurityTypes::type_name(int index) const {
  assert(valid_index(index));
  return names_[index].data();
}

std::array<const char*, kSecurityTypeCount> SecurityTypes::type_names() const {
  std::array<const char*, kSecurityTypeCount> items{};
  for (int i = 0; i < kSecurityTypeCount; ++i) items[i] = names_[i].data();
  return items;
}

// A name is its first 40 characters up to the first NUL; a full field has no NUL of its own, so
// the terminator comes from the list, never from the type field that follows the name.
void SecurityTypes::rebuild_names() {
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const char* name = rows_[i].name;
    const char* end = std::find(name, name + kTypeNameWidth, '\0');
    std::copy(name, end, names_[i].begin());
    names_[i][static_cast<std::size_t>(end - name)] = '\0';
  }
}

SecurityTypes& security_types() {
  static SecurityTypes table;
  return table;
}

void reset_security_types() { security_types() = SecurityTypes{}; }

}  // namespace tarvelin
