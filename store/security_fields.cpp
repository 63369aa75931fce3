/*
 * Describes the bytes of a SecurityRecord in constant tables that open_database hands to open_file
 * along with the record's size. Sizes and offsets come from the struct itself through two macros,
 * while kinds, pictures and key lengths are written by hand and must be kept in step with it.
 */
#include "store/security_fields.h"

#include <cstddef>

#include "engine/security_record.h"

namespace tarvelin {
namespace {

constexpr const char* kIdPicture = "xxxxxxxxx";
constexpr const char* kDescriptionPicture = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
constexpr const char* kReservedPicture =
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
// How a date is shown, not how it is stored: use_remembered_settle puts the settlement date into
// the record as YYMMDD.
constexpr const char* kDatePicture = "MM-DD-YY";
constexpr const char* kYearPicture = "9999";
// Same text as kCodePicture but a separate constant, so either can change alone.
constexpr const char* kMonthDayPicture = "z9";
constexpr const char* kCodePicture = "z9";
// Rates show six decimals and prices seven; amounts show two and have no place for a minus sign.
constexpr const char* kRatePicture = "-z,zz9.999999";
constexpr const char* kPricePicture = "-z,zz9.9999999";
constexpr const char* kAmountPicture = "z,zzz,zzz,zz9.99";
constexpr const char* kVersionPicture = "zz9.9999";

}  // namespace

// The member's own name becomes the field name, so renaming a member renames the field. Size and
// offset follow the struct, but nothing checks that the kind fits the member's type.
#define TARVELIN_FIELD(name, kind, picture)                                       \
  FieldDef {                                                                     \
    #name, kind, static_cast<int16_t>(sizeof(SecurityRecord::name)),             \
        static_cast<int16_t>(offsetof(SecurityRecord, name)), picture             \
  }

// A date text with its three numbers of year, month and day.
#define TARVELIN_DATE(name)                                                       \
  TARVELIN_FIELD(name, FIELD_DATE_TEXT, kDatePicture),                            \
      TARVELIN_FIELD(d##name##_y, FIELD_INT16, kYearPicture),                     \
      TARVELIN_FIELD(d##name##_m, FIELD_INT16, kMonthDayPicture),                 \
      TARVELIN_FIELD(d##name##_d, FIELD_INT16, kMonthDayPicture)

// Seven dates give four entries each and 24 fields stand alone: 28 + 24 = 52, plus the ending
// entry. Change kSecurityFieldCount with the rows: too many rows do not compile, but too few leave
// extra zeroed entries unnoticed.
const FieldDef kSecurityFields[kSecurityFieldCount + 1] = {
    TARVELIN_FIELD(id, FIELD_TEXT, kIdPicture),
    // The description's field holds 30 characters and its terminator; 30 are stored.
    FieldDef{"descript", FIELD_TEXT, 30, static_cast<int16_t>(offsetof(SecurityRecord, descript)),
             kDescriptionPicture},
    TARVELIN_FIELD(sectype, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(cpntype, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(acctbasis, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(roundmeth, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(pricedigit, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(coupon, FIELD_REAL64, kRatePicture),
    TARVELIN_DATE(settle),
    TARVELIN_DATE(maturity),
    TARVELIN_FIELD(tradevalue, FIELD_REAL64, kPricePicture),
    TARVELIN_FIELD(tradebasis, FIELD_INT16, kCodePicture),
    TARVELIN_DATE(issue),
    TARVELIN_DATE(firstcupon),
    TARVELIN_FIELD(cuponperyr, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(yldmethod, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(concession, FIELD_REAL64, kRatePicture),
    TARVELIN_DATE(calldate),
    TARVELIN_FIELD(callprice, FIELD_REAL64, kPricePicture),
    TARVELIN_DATE(lastfulcpn),
    TARVELIN_FIELD(cpntaxrate, FIELD_REAL64, kRatePicture),
    TARVELIN_FIELD(gaintaxrat, FIELD_REAL64, kRatePicture),
    TARVELIN_FIELD(paramt, FIELD_REAL64, kAmountPicture),
    TARVELIN_DATE(horizon),
    TARVELIN_FIELD(hrznvalue, FIELD_REAL64, kPricePicture),
    TARVELIN_FIELD(hrznbasis, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(revestment, FIELD_REAL64, kRatePicture),
    TARVELIN_FIELD(partype, FIELD_INT16, kCodePicture),
    TARVELIN_FIELD(tarvelin_version, FIELD_REAL32, kVersionPicture),
    TARVELIN_FIELD(bond_version, FIELD_REAL32, kVersionPicture),
    TARVELIN_FIELD(reserved, FIELD_TEXT, kReservedPicture),
    FieldDef{nullptr, 0, 0, 0, nullptr},
};

#undef TARVELIN_DATE
#undef TARVELIN_FIELD

// An entry's place gives its key number, so swapping the first two would make kSecurityIdKey
// select the description.
const KeyDef kSecurityKeys[3] = {
    KeyDef{1, 0, {offsetof(SecurityRecord, id)}, {9}, {0}},
    KeyDef{1, 1, {offsetof(SecurityRecord, descript)}, {30}, {1}},
    KeyDef{-1, 0, {}, {}, {}},
};

}  // namespace tarvelin
