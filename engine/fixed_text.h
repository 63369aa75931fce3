// Fixed-point texts of numbers, as printf's "%.*f" writes them: the value's exact binary value
// rounded to the given decimals, an exact half to the even digit, a minus sign for every negative
// value (also one that rounds to zero). The result items write their prices in 32nds and the
// reinvestment yield this way. Pure; writes only into the caller's buffer and never terminates it.
#pragma once

namespace tarvelin {

// Writes x with the given decimals (0 to 9) at out, not past limit; returns the end of the text,
// or out itself when the text does not fit.
char* write_fixed(char* out, char* limit, double x, int decimals);

}  // namespace tarvelin
