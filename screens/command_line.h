// The program's command line. The calculator runs full-screen and takes no arguments; it answers
// only --help (or -h), with a short usage on standard output, and --version, with the version and
// the window in which it reads two-digit years. Anything else is misuse: the usage goes to
// standard error and the exit status is 2. Reading and answering the command line never touches
// the terminal, so main() does it before anything else runs.
#pragma once

#include <cstdio>
#include <string>

namespace tarvelin {

enum class CommandLineAction {
  Run,      // no arguments: start the calculator
  Help,     // --help or -h
  Version,  // --version
  Misuse,   // any other argument, or more than one
};

// What the arguments ask for. Requires: argv holds argc entries (argv[0] the program).
CommandLineAction read_command_line(int argc, const char* const* argv);

// The short usage: the command forms, what the program is, where its files are.
std::string usage_text();

// The version line and the window of two-digit years, the hundred years from window_start on.
std::string version_text(int window_start);

// Answers what read_command_line found in the same arguments: Help and Version on `out` with
// status 0; Misuse on `err`, a line naming the argument not taken and then the usage, with status
// 2. Returns the exit status. Requires: action is not Run.
int answer_command_line(CommandLineAction action, int argc, const char* const* argv, int window_start,
                        std::FILE* out, std::FILE* err);

}  // namespace tarvelin
