#pragma once
// The terminal console: the console seam on the user's terminal through wide-character curses.
// It owns everything terminal-specific: raw input (Ctrl-C arrives as a key), a 25 ms Esc delay,
// the decoding of terminal key sequences into the program's key codes (function, cursor and
// Ctrl-cursor keys through terminfo, with the standard xterm sequences where the entry lacks
// them; Alt-letters and Alt-digits as Esc followed by the key, Alt-1 .. Alt-0 also giving F1 ..
// F10; Backspace whether the terminal sends ^H or DEL), mouse press, drag, release and
// right-button release, the palette on the terminal's colours (bright foregrounds from the
// 16-colour range, else bold) or on monochrome attributes, the display characters as Unicode
// look-alikes in a UTF-8 locale and ASCII otherwise. The program sees a fixed 80 × 24 screen at
// the terminal's top left. A terminal smaller than that says so (on one line, or on two from
// 40 columns up) and waits for a resize, or for Esc, which ends the program with exit status 1.
// The terminal is restored when the console is destroyed, at exit, and on SIGTERM and SIGHUP. A
// terminal that goes away while a key is awaited (its reads fail: end of file, EIO, or failure
// after failure) ends the run as a hang-up does, also when SIGHUP is blocked or ignored: the
// terminal given back as far as it can be and exit status 129, nothing else touched.

#include <memory>
#include <string>

#include "forms/console.h"

namespace tarvelin {

struct TerminalConsoleResult {
  std::unique_ptr<Console> console;  // null on failure
  std::string error;                 // why, when `console` is null
};

// Opens the terminal on standard input and output. Fails (with a one-line message for the error
// output) when either is not a terminal, the terminal type is unknown, or the terminal cannot
// place its cursor (TERM=dumb). At most one terminal console exists at a time. Requires:
// use_program_locale (program_locale.h) has run, so that the terminal gets UTF-8 where the
// user's locale is UTF-8.
TerminalConsoleResult open_terminal_console();

}  // namespace tarvelin
