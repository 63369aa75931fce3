// Guarded arithmetic: the quotients and powers of the bond formulas go through these, so that a
// missing period length or an unsuitable base gives a defined number instead of a floating-point
// fault. Pure functions of their arguments; they never fail and keep no state.
#pragma once

namespace tarvelin {

// a / b; 0 when b is 0 (so 5 / 0 and 0 / 0 are both 0).
inline double safe_div(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// a raised to b; 0 when a is 0 and b <= 0 (so 0^0 is 0), and 0 when a is negative and b is not a
// whole number. Otherwise the ordinary power.
double safe_pow(double a, double b);

// floor(x + 0.5): halves go up, toward plus infinity (2.5 gives 3, -2.5 gives -2).
double round_half_up(double x);

}  // namespace tarvelin
