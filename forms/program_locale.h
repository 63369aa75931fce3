#pragma once
// The locale every program of the system runs in. Number texts (the pictures' field texts, the
// results' texts, the stored field texts, the help compiler's figures) are written and read by
// the C library's formatted output and conversions, which follow the numeric locale: under a
// comma-decimal locale such as de_DE or tr_TR they would write "4,25" and read "4.25" as 4. So
// every category stays "C" for the whole run, C++ streams included, and only the character type
// follows the user's environment, so that the terminal gets UTF-8 where the user's locale is
// UTF-8. Messages of the C library (strerror) stay in English, as every text of the program is.

namespace tarvelin {

// Sets the locale as above. Every program's main calls it before anything else, and nothing
// calls setlocale after it. Returns false when the environment names a locale the system does
// not have; the character type then stays "C", as in a plain "C" environment.
bool use_program_locale();

}  // namespace tarvelin
