// The texts the screens show for the convention codes of a security and of a security type:
// coupon type, accounting basis, yield method (the main screen's long form and the types
// screen's short form), rounding method, trade basis and par method. Each list holds one text
// per code in code order, so it serves both as a choice list's items and as the label of a
// stored code. Plain constant data; nothing here allocates or reads outside a list.
#pragma once

#include <span>

namespace tarvelin {

struct CodeLabels {
  int first_code;                      // the code of texts[0]
  std::span<const char* const> texts;  // one text per code, consecutive codes

  // The text of code, or "" when the code has none (outside the list).
  constexpr const char* label(int code) const {
    const int index = code - first_code;
    if (index < 0 || index >= static_cast<int>(texts.size())) return "";
    return texts[static_cast<std::size_t>(index)];
  }

  // Where a choice list of these texts opens for code: the code's index, or the first item when
  // the code has none. The item chosen at index i stands for code first_code + i.
  constexpr int start_index(int code) const {
    const int index = code - first_code;
    return index >= 0 && index < static_cast<int>(texts.size()) ? index : 0;
  }
};

namespace label_texts {
inline constexpr const char* kCouponType[] = {"Disc", "at Mat", "Semi-An", "Annual"};
inline constexpr const char* kAccountingBasis[] = {"Act/Act", "Act/360", "Act/365", "30/360"};
inline constexpr const char* kYieldMethod[] = {"G33", "No Odd Cpn", "Forced Par", "SIA",
                                               "US Treas"};
inline constexpr const char* kYieldMethodShort[] = {"G33", "No Odd", "Forced Par", "SIA",
                                                    "US Treas"};
inline constexpr const char* kRoundingMethod[] = {"Round", "Trunc"};
inline constexpr const char* kTradeBasis[] = {"Price-deci", "price-32nd", "Yield", "Discount"};
inline constexpr const char* kParType[] = {"DISCOUNT", "INTEREST BEARING"};
}  // namespace label_texts

// cpntype, codes 1 to 4.
inline constexpr CodeLabels coupon_type_labels{1, label_texts::kCouponType};
// acctbasis, codes 1 to 4.
inline constexpr CodeLabels accounting_basis_labels{1, label_texts::kAccountingBasis};
// yldmethod on the main screen, codes 1 to 5.
inline constexpr CodeLabels yield_method_labels{1, label_texts::kYieldMethod};
// yldmeth on the security types screen, whose column is narrower: code 2 reads "No Odd".
inline constexpr CodeLabels yield_method_short_labels{1, label_texts::kYieldMethodShort};
// roundmeth, codes 1 and 2.
inline constexpr CodeLabels rounding_method_labels{1, label_texts::kRoundingMethod};
// tradebasis and hrznbasis, codes 0 to 3.
inline constexpr CodeLabels trade_basis_labels{0, label_texts::kTradeBasis};
// partype, codes 1 and 2.
inline constexpr CodeLabels par_type_labels{1, label_texts::kParType};

}  // namespace tarvelin
