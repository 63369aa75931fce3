// The security record: every input of one security, in the exact 336-byte little-endian layout
// that whole-record comparisons and field tables rely on, with the meaning of each convention code.
// The main screen owns the one working record and edits it in place; the engine only reads it;
// the security database stores and loads it field by field. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelin {

// A date as entered: six characters YYMMDD, no terminator; a first byte of zero means "not given".
using DateText = char[6];

#pragma pack(push, 1)
struct SecurityRecord {
  char id[9];             // Security ID, zero-ended when shorter than 9 characters
  char descript[31];      // description, up to 30 characters and a zero byte
  int16_t sectype;        // row of the security types table, 0 to 14; -1 when none is chosen
  int16_t cpntype;        // coupon type code (CouponType)
  int16_t acctbasis;      // accounting basis code (AccountingBasis)
  int16_t roundmeth;      // rounding method code (RoundingMethod)
  int16_t pricedigit;     // decimals kept in a dollar price, 0 to 14
  double coupon;          // coupon rate, percent per year
  DateText settle;        // settlement date
  int16_t dsettle_y, dsettle_m, dsettle_d;
  DateText maturity;      // maturity date
  int16_t dmaturity_y, dmaturity_m, dmaturity_d;
  double tradevalue;      // traded price, yield or discount rate, in the unit tradebasis names
  int16_t tradebasis;     // trade basis code (TradeBasis)
  DateText issue;         // issue date: interest accrues from it
  int16_t dissue_y, dissue_m, dissue_d;
  DateText firstcupon;    // first coupon date
  int16_t dfirstcupon_y, dfirstcupon_m, dfirstcupon_d;
  int16_t cuponperyr;     // coupons per year: 0, 1, 2, 3, 4, 6 or 12
  int16_t yldmethod;      // yield method code (YieldMethod)
  double concession;      // price concession, points per 100 par, subtracted before rounding
  DateText calldate;      // call date
  int16_t dcalldate_y, dcalldate_m, dcalldate_d;
  double callprice;       // price per 100 par paid at the call date; 0 means not given
  DateText lastfulcpn;    // last full (regular) coupon date before an odd last period
  int16_t dlastfulcpn_y, dlastfulcpn_m, dlastfulcpn_d;
  double cpntaxrate;      // tax rate on coupon income, percent
  double gaintaxrat;      // tax rate on capital gain, percent
  double paramt;          // par amount, thousands of currency units
  DateText horizon;       // horizon date
  int16_t dhorizon_y, dhorizon_m, dhorizon_d;
  double hrznvalue;       // price, yield or discount rate at the horizon, in the unit hrznbasis names
  int16_t hrznbasis;      // trade basis code of hrznvalue
  double revestment;      // reinvestment rate, percent per year
  int16_t partype;        // par method of the extension area (ParType)
  float tarvelin_version; // set to 1.0 whenever the record is saved
  float bond_version;     // set to 1.0 whenever the record is saved
  unsigned char reserved[112];
};
#pragma pack(pop)

static_assert(sizeof(SecurityRecord) == 336);
static_assert(offsetof(SecurityRecord, descript) == 9);
static_assert(offsetof(SecurityRecord, sectype) == 40);
static_assert(offsetof(SecurityRecord, cpntype) == 42);
static_assert(offsetof(SecurityRecord, acctbasis) == 44);
static_assert(offsetof(SecurityRecord, roundmeth) == 46);
static_assert(offsetof(SecurityRecord, pricedigit) == 48);
static_assert(offsetof(SecurityRecord, coupon) == 50);
static_assert(offsetof(SecurityRecord, settle) == 58);
static_assert(offsetof(SecurityRecord, dsettle_y) == 64);
static_assert(offsetof(SecurityRecord, dsettle_m) == 66);
static_assert(offsetof(SecurityRecord, dsettle_d) == 68);
static_assert(offsetof(SecurityRecord, maturity) == 70);
static_assert(offsetof(SecurityRecord, dmaturity_y) == 76);
static_assert(offsetof(SecurityRecord, dmaturity_m) == 78);
static_assert(offsetof(SecurityRecord, dmaturity_d) == 80);
static_assert(offsetof(SecurityRecord, tradevalue) == 82);
static_assert(offsetof(SecurityRecord, tradebasis) == 90);
static_assert(offsetof(SecurityRecord, issue) == 92);
static_assert(offsetof(SecurityRecord, dissue_y) == 98);
static_assert(offsetof(SecurityRecord, dissue_m) == 100);
static_assert(offsetof(SecurityRecord, dissue_d) == 102);
static_assert(offsetof(SecurityRecord, firstcupon) == 104);
static_assert(offsetof(SecurityRecord, dfirstcupon_y) == 110);
static_assert(offsetof(SecurityRecord, dfirstcupon_m) == 112);
static_assert(offsetof(SecurityRecord, dfirstcupon_d) == 114);
static_assert(offsetof(SecurityRecord, cuponperyr) == 116);
static_assert(offsetof(SecurityRecord, yldmethod) == 118);
static_assert(offsetof(SecurityRecord, concession) == 120);
static_assert(offsetof(SecurityRecord, calldate) == 128);
static_assert(offsetof(SecurityRecord, dcalldate_y) == 134);
static_assert(offsetof(SecurityRecord, dcalldate_m) == 136);
static_assert(offsetof(SecurityRecord, dcalldate_d) == 138);
static_assert(offsetof(SecurityRecord, callprice) == 140);
static_assert(offsetof(SecurityRecord, lastfulcpn) == 148);
static_assert(offsetof(SecurityRecord, dlastfulcpn_y) == 154);
static_assert(offsetof(SecurityRecord, dlastfulcpn_m) == 156);
static_assert(offsetof(SecurityRecord, dlastfulcpn_d) == 158);
static_assert(offsetof(SecurityRecord, cpntaxrate) == 160);
static_assert(offsetof(SecurityRecord, gaintaxrat) == 168);
static_assert(offsetof(SecurityRecord, paramt) == 176);
static_assert(offsetof(SecurityRecord, horizon) == 184);
static_assert(offsetof(SecurityRecord, dhorizon_y) == 190);
static_assert(offsetof(SecurityRecord, dhorizon_m) == 192);
static_assert(offsetof(SecurityRecord, dhorizon_d) == 194);
static_assert(offsetof(SecurityRecord, hrznvalue) == 196);
static_assert(offsetof(SecurityRecord, hrznbasis) == 204);
static_assert(offsetof(SecurityRecord, revestment) == 206);
static_assert(offsetof(SecurityRecord, partype) == 214);
static_assert(offsetof(SecurityRecord, tarvelin_version) == 216);
static_assert(offsetof(SecurityRecord, bond_version) == 220);
static_assert(offsetof(SecurityRecord, reserved) == 224);

// Coupon type (cpntype). Codes 3 and 4 are handled alike; cuponperyr gives the frequency.
enum CouponType : int16_t {
  CPN_DISCOUNT = 1,     // "Disc": no coupon, one payment of the redemption value at maturity
  CPN_AT_MATURITY = 2,  // "at Mat": simple interest from issue, paid with the principal at maturity
  CPN_SEMIANNUAL = 3,   // "Semi-An": periodic coupons
  CPN_ANNUAL = 4,       // "Annual": periodic coupons
};

// Accounting basis (acctbasis): the day count.
enum AccountingBasis : int16_t {
  BASIS_ACT_ACT = 1,  // "Act/Act"
  BASIS_ACT_360 = 2,  // "Act/360"
  BASIS_ACT_365 = 3,  // "Act/365"
  BASIS_30_360 = 4,   // "30/360"
};

// Yield method (yldmethod).
enum YieldMethod : int16_t {
  YLD_G33 = 1,         // odd coupon dates ignored; periodic securities count days 30/360
  YLD_NO_ODD_CPN = 2,  // odd coupon dates ignored; the accounting basis stays in force
  YLD_FORCED_PAR = 3,  // a yield equal to the coupon prices at exactly 100, and back
  YLD_SIA = 4,         // the standard price and yield formulas
  YLD_US_TREAS = 5,    // periodic securities use the Treasury form of the formula
};

// Rounding of dollar prices to pricedigit decimals (roundmeth); any code other than 1 truncates.
enum RoundingMethod : int16_t {
  ROUND_HALF_UP = 1,  // "Round"
  ROUND_TRUNCATE = 2, // "Trunc"
};

// Trade basis (tradebasis, hrznbasis): what tradevalue or hrznvalue holds.
enum TradeBasis : int16_t {
  BASIS_PRICE_DECIMAL = 0,  // "Price-deci": points per 100 par
  BASIS_PRICE_32NDS = 1,    // "price-32nd": points, and 32nds in the first two decimals
  BASIS_YIELD = 2,          // "Yield": percent per year
  BASIS_DISCOUNT = 3,       // "Discount": discount rate, percent per year
};

// Par method of the extension area (partype). The engine does not read it.
enum ParType : int16_t {
  PAR_DISCOUNT = 1,          // "DISCOUNT": the par amount is priced at the dollar price
  PAR_INTEREST_BEARING = 2,  // "INTEREST BEARING": the par amount is the principal paid
};

// True when the date text's first byte is not zero.
inline bool date_given(const DateText& text) { return text[0] != 0; }

}  // namespace tarvelin
