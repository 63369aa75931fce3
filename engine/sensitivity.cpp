#include "engine/sensitivity.h"

#include "engine/guarded_math.h"
#include "engine/pricing.h"
#include "engine/run_memo.h"

namespace tarvelin {

namespace {

// Both derivatives with respect to the annual yield, to one redemption.
RunMemo::Sensitivity both_orders(const SecurityRecord& r, const ResultItems& it, Redemption to) {
  const double f = r.cuponperyr;
  const double y = safe_div(it[ITEM_YIELD], 100 * f);
  PeriodicForm fresh;
  const PeriodicForm& form = run_periodic_form(r, it, to, fresh);
  const PeriodTerms& t = form.terms;
  double first, second;
  if (form.several) {
    // Every yield method, US Treas included, takes the derivatives of the standard expression.
    const PriceDerivatives d =
        multi_period_derivatives(t.AF(), t.FC(), t.TF(), t.LF(), t.N, t.c, t.RV, y);
    first = d.first;
    second = d.second;
  } else {
    // One cash flow W at time t periods, discounted with simple interest.
    const double time = form.odd_last ? safe_div(t.DSN, t.E) + t.LF() - t.PBF + t.PSF : form.p2;
    const double W = t.RV + 100 * t.c * form.p1;
    const double growth = 1 + y * time;
    first = safe_div(-time * W, growth * growth);
    second = safe_div(2 * time * time * W, growth * growth * growth);
  }
  return RunMemo::Sensitivity{safe_div(first, f), safe_div(second, f * f)};
}

}  // namespace

double rate_sensitivity(const SecurityRecord& r, const ResultItems& it, int order) {
  if (order != 1 && order != 2) return 0;
  Redemption to;
  if (it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL)
    to = Redemption::CALL;
  else if (it[ITEM_REDEMPTION_CASE] == REDEEM_TO_MATURITY)
    to = Redemption::MATURITY;
  else
    return 0;
  // Within a results run Mod Dur and Convex read the derivatives of one computation.
  RunMemo::Sensitivity both;
  if (it.memo == nullptr) {
    both = both_orders(r, it, to);
  } else {
    if (!it.memo->sensitivity) it.memo->sensitivity = both_orders(r, it, to);
    both = *it.memo->sensitivity;
  }
  return order == 1 ? both.first : both.second;
}

}  // namespace tarvelin
