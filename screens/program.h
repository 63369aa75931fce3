// The program: where its files are, the start-up of the calculator on a console and its run
// until the user confirms leaving. Start-up prepares, in order, the working record and the
// two-digit year window of the screens and of the stored dates, the record-file layer with its
// messages and its two drivers, the paths, the security types table (from the user's own copy
// where one is in use, else from BONDTYPE, silently keeping the built-in table when the file is
// missing or short, and the built-in row of a type whose codes are out of range, which the run
// names before its first key), the toolkit with the help viewer on TARVELIN.HLP and its two
// full-screen windows, every form of the calculator and the figure areas of the lower half
// registered, the painted main screen and the main screen's record-store binding, whose handlers
// run Save, Load, browse and Delete. The run state (run_state.h) holds everything this sets up.
#pragma once

#include <string>
#include <string_view>

#include "forms/console.h"
#include "screens/run_state.h"
#include "types/types_location.h"

namespace tarvelin {

// The paths of the program's files from the program's own full path: its directory up to and
// including the last "/" (empty, the current directory, when the path has none), and beside it
// BONDTYPE and TARVELIN.HLP; and the user's own copy of the types table where the user may not
// write BONDTYPE there (find_types_location).
ProgramPaths program_paths(std::string_view program_path);

// The security types table's location the paths give.
TypesLocation types_location(const ProgramPaths& paths);

// The first year of the hundred years in which this run reads two-digit years: fifty years
// before the current year.
int two_digit_year_window_start();

// The running program's own full path: the executable the system reports, else `argv0`.
std::string own_program_path(const char* argv0);

// Sets the calculator up on the console and paints the main screen, with the main form (form 4)
// current and ready for run_main_screen. Requires: nothing else uses the toolkit.
void start_up(Console& console, const ProgramPaths& paths);

// Runs the main screen as one form until the user answers Yes to "Exit the TARVELIN?", after
// showing what start-up's load of the security types table had to tell (a user's copy that could
// not be read, the types refused for codes out of range). Requires: start_up has run.
void run_main_screen();

// Ends the run as every normal end does: closes the open record files, forgets the mouse and
// gives the console back cleared. Returns the exit status, 0.
int end_program();

// start_up, run_main_screen and end_program in turn; returns the exit status (0).
int run_program(Console& console, const ProgramPaths& paths);

}  // namespace tarvelin
