// What one results run used, for the working view: the pricing form of a periodic security to
// each redemption it was priced to, and the solver's work on each yield it solved. A results run
// given a trace (run_results) starts it afresh and fills it during the same calculation whose
// items it computes, so that what a reader sees laid out is what made the figures; a run without
// one records nothing.
#pragma once

#include <optional>

#include "engine/pricing.h"
#include "engine/solver.h"

namespace tarvelin {

struct CalcTrace {
  std::optional<PeriodicForm> form_to_maturity;
  std::optional<PeriodicForm> form_to_call;
  // Present only where the yield to that redemption was solved over several periods.
  std::optional<SolverTrace> to_maturity;
  std::optional<SolverTrace> to_call;
};

}  // namespace tarvelin
