#include "engine/convergence_bound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/pricing.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// The block the yield to maturity solves, for a record priced at P.
struct Block {
  double t[PT_COUNT];
};
Block maturity_block(const Security& s, double P) {
  const ResultItems items = s.run();
  const PeriodicForm form = periodic_form(s.r, items, Redemption::MATURITY);
  EXPECT_TRUE(form.several);
  const PeriodTerms& p = form.terms;
  return Block{{p.AF(), p.FC(), p.TF(), p.LF(), p.N, p.c, p.RV, P, static_cast<double>(p.method)}};
}

// Newton's plain iteration from 0.05, step by step, as an oracle: whether it converges within its
// 31 evaluations, and the first estimate left of the root with the evaluations still to come.
struct PlainRun {
  bool converged = false;
  bool went_left = false;
  double left_x = 0;
  PriceValue left_value;
  int left_evaluations = 0;
};
PlainRun plain_iteration(const Block& b) {
  PlainRun run;
  double x = 0.05;
  for (int i = 0; i < 31; ++i) {
    const PriceValue v = price_function(x, b.t);
    if (v.converged) {
      run.converged = true;
      return run;
    }
    if (!run.went_left && v.f > 0) {
      run = PlainRun{false, true, x, v, 31 - (i + 1)};
    }
    const double next = x - (v.df != 0 ? v.f / v.df : 0);
    if (std::isnan(next) || std::fabs(next - x) <= 5e-6) return run;
    x = next;
  }
  return run;
}

struct BoundCase {
  std::string scenario;
  Security security;
  double price;
  bool proven;  // whether the proof is expected to settle it
};

Security bond(int freq, double coupon, const char* settle, const char* maturity) {
  return Security::periodic(BASIS_30_360, YLD_SIA, freq, coupon).settle(settle).maturity(maturity);
}

TEST(NeverConverges, ProvenOnlyWhereThePlainIterationFails) {
  const BoundCase cases[] = {
      // From 0.05 a month the first step lands near -0.4, where the price is ~1e50 times P.
      {"30-year monthly at a discount", bond(12, 5.75, "080213", "380215"), 96.5, true},
      {"30-year monthly at a premium", bond(12, 5.75, "080213", "380215"), 110, true},
      {"9-year monthly at par", bond(12, 6, "000815", "090815"), 100, true},
      {"9-year monthly at 90", bond(12, 6, "000815", "090815"), 90, true},
      // Ordinary cases: the iteration converges, or overshoots too little for a proof.
      {"10-year semi-annual", bond(2, 5.75, "080215", "171115"), 94.634362, false},
      {"7-year monthly at par", bond(12, 6, "000815", "070815"), 100, false},
      {"27-year quarterly 2 % at 80", bond(4, 2, "080215", "350215"), 80, false},
      {"US Treas form, 30-year monthly",
       Security::periodic(BASIS_30_360, YLD_US_TREAS, 12, 5.75).settle("080213").maturity("380215"), 96.5,
       false},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    const Block b = maturity_block(Security(c.security).price(c.price), c.price);
    const PlainRun plain = plain_iteration(b);
    bool proven = false;
    Evaluation nearest;
    if (plain.went_left)
      proven = several_period_never_converges(b.t, plain.left_x, plain.left_value,
                                              plain.left_evaluations, nearest);
    EXPECT_EQ(proven, c.proven);
    if (proven) {
      EXPECT_FALSE(plain.converged);
      // A point between the estimate and the root.
      EXPECT_GT(nearest.x, plain.left_x);
      EXPECT_GT(nearest.v.f, 0);
      EXPECT_EQ(nearest.v.f, price_function(nearest.x, b.t).f);
    }
  }
}

TEST(NeverConverges, NoProofFromAPriceThatOverflowed) {
  // Close to -1 a period the price of a long bond overflows: the estimate proves nothing.
  const Block b = maturity_block(bond(12, 5.75, "080213", "380215").price(96.5), 96.5);
  const PriceValue overflowed = price_value(HUGE_VAL, -HUGE_VAL);
  Evaluation nearest;
  EXPECT_FALSE(several_period_never_converges(b.t, -0.999999, overflowed, 20, nearest));
}

TEST(NeverConverges, SolverGivesTheSameYieldWithAndWithoutTheProof) {
  // Where the plain iteration converges the two solves agree to the bit; elsewhere both find a
  // yield that prices at P.
  struct SolveCase {
    std::string scenario;
    Security security;
    double price;
  };
  const SolveCase cases[] = {
      {"30-year monthly", bond(12, 5.75, "080213", "380215"), 96.5},
      {"30-year monthly near par", bond(12, 6.5, "000513", "300815"), 99.1},
      {"9-year monthly at 110", bond(12, 6, "000815", "090815"), 110},
      {"10-year semi-annual", bond(2, 5.75, "080215", "171115"), 94.634362},
      {"10-year semi-annual at 150 (negative yield)", bond(2, 5, "080215", "171115"), 150},
      {"annual 20-year deep discount", bond(1, 1, "080215", "280215"), 40},
  };
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    const Block b = maturity_block(Security(c.security).price(c.price), c.price);
    const double with_proof = solve_yield(price_function, b.t, several_period_never_converges);
    const double without = solve_yield(price_function, b.t);
    if (plain_iteration(b).converged) {
      EXPECT_EQ(with_proof, without);
    } else {
      EXPECT_NEAR(with_proof, without, 1e-9);
      EXPECT_LT(std::fabs(price_function(with_proof, b.t).f), kPriceTolerance);
    }
  }
}

}  // namespace
}  // namespace tarvelin
