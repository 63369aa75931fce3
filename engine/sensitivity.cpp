#include "engine/sensitivity.h"

#include "engine/guarded_math.h"
#include "engine/pricing.h"

namespace tarvelin {

double rate_sensitivity(const SecurityRecord& r, const ResultItems& it, int order) {
  if (order != 1 && order != 2) return 0;
  Redemption to;
  if (it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL)
    to = Redemption::CALL;
  else if (it[ITEM_REDEMPTION_CASE] == REDEEM_TO_MATURITY)
    to = Redemption::MATURITY;
  else
    return 0;
  const double f = r.cuponperyr;
  const double y = safe_div(it[ITEM_YIELD], 100 * f);
  const PeriodicForm form = periodic_form(r, it, to);
  const PeriodTerms& t = form.terms;
  double per_period;
  if (form.several) {
    // Every yield method, US Treas included, takes the derivatives of the standard expression.
    const PriceDerivatives d =
        multi_period_derivatives(t.AF(), t.FC(), t.TF(), t.LF(), t.N, t.c, t.RV, y);
    per_period = order == 1 ? d.first : d.second;
  } else {
    // One cash flow W at time t periods, discounted with simple interest.
    const double time = form.odd_last ? safe_div(t.DSN, t.E) + t.LF() - t.PBF + t.PSF : form.p2;
    const double W = t.RV + 100 * t.c * form.p1;
    const double growth = 1 + y * time;
    per_period = order == 1 ? safe_div(-time * W, growth * growth)
                            : safe_div(2 * time * time * W, growth * growth * growth);
  }
  return safe_div(per_period, order == 1 ? f : f * f);
}

}  // namespace tarvelin
