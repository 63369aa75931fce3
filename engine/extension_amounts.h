// The money amounts of the extension area: the per-100 results of a calculation turned into
// amounts for the record's par amount (paramt, thousands of face): the principal, the accrued
// interest, their total, and the amount at maturity (the face value with its discount interest
// for an interest-bearing discount security, the discount earned for other discount securities,
// the interest paid at maturity for an interest-at-maturity one). Pure functions of the record and
// the items of the calculation just run; quotients are guarded.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// The picture every amount is shown through, on the screen and in the batch program's figures: a
// par amount of up to 9,999,999.99999 thousands (ten billion of face) at a price near par, with
// every thousands separator: ten digits and an eleventh in the "$" cell.
inline constexpr const char* kExtensionAmountPicture = "$z,zzz,zzz,zz9.99";

double extension_principal(const SecurityRecord& record, const ResultItems& items);
double extension_interest(const SecurityRecord& record, const ResultItems& items);
double extension_total(const SecurityRecord& record, const ResultItems& items);
double extension_at_maturity(const SecurityRecord& record, const ResultItems& items);

}  // namespace tarvelin
