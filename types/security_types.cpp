#include "types/security_types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <span>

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

constexpr int kMostPriceDigits = 14;

bool in_range(int code, int lowest, int highest) { return code >= lowest && code <= highest; }

// Reads up to out.size() bytes from the start of the file at path into out and answers how many
// it read, or -1 when the file cannot be opened or is not a regular file. The file is opened
// non-blocking, so that a FIFO put in its place is refused at once instead of waited on.
long read_regular_file(const std::filesystem::path& path, std::span<char> out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(done);
}

}  // namespace

const SecurityTypeRows& default_security_types() { return kDefaultRows; }

SecurityTypes::SecurityTypes() : rows_(kDefaultRows), names_{} { rebuild_names(); }

bool conventions_in_range(const SecurityType& row) {
  return in_range(row.cpntype, CPN_DISCOUNT, CPN_ANNUAL) && in_range(row.acctbasis, BASIS_ACT_ACT, BASIS_30_360) &&
         in_range(row.yldmeth, YLD_G33, YLD_US_TREAS) && in_range(row.roundmeth, ROUND_HALF_UP, ROUND_TRUNCATE) &&
         in_range(row.pricedigit, 0, kMostPriceDigits);
}

bool SecurityTypes::load(const std::filesystem::path& path) {
  // Straight into the rows: a short file overwrites exactly the bytes it holds.
  const long bytes_read = read_regular_file(path, std::span(reinterpret_cast<char*>(rows_.data()), sizeof(rows_)));
  refused_.reset();
  refuse_rows_out_of_range();
  rebuild_names();
  return bytes_read == static_cast<long>(sizeof(rows_));
}

std::bitset<kSecurityTypeCount> SecurityTypes::take_unnamed_refusals() {
  const std::bitset<kSecurityTypeCount> unnamed = refused_ & ~named_;
  named_ |= refused_;
  return unnamed;
}

// Rows the file did not reach were in range already, as the defaults and every load leave them.
void SecurityTypes::refuse_rows_out_of_range() {
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    if (conventions_in_range(rows_[i])) continue;
    rows_[i] = kDefaultRows[i];
    refused_.set(static_cast<std::size_t>(i));
  }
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
