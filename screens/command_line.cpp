/*
 * Turns the arguments into one action, then answers that action with text and an exit status.
 * Reading settles only the kind of action; for misuse the answer goes through the arguments again
 * to find its words, so both steps must get the same argc and argv. Nothing is kept between the
 * calls.
 */
#include "screens/command_line.h"

#include <cassert>
#include <string_view>

#include "tarvelin_version.h"

namespace tarvelin {
namespace {

constexpr int kMisuseStatus = 2;

// What one argument asks for on its own.
CommandLineAction action_of(std::string_view argument) {
  if (argument == "--help" || argument == "-h") return CommandLineAction::Help;
  if (argument == "--version") return CommandLineAction::Version;
  return CommandLineAction::Misuse;
}

// The line that tells what was wrong: the first argument the program does not take, or that there
// were more than one.
std::string misuse_line(int argc, const char* const* argv) {
  // Starts at 1 to skip the program's name. For "--help x" it names x; for "--help --version" both
  // are known, so the loop ends and the count line is given.
  for (int i = 1; i < argc; ++i)
    if (action_of(argv[i]) == CommandLineAction::Misuse)
      return std::string("tarvelin: unknown argument \"") + argv[i] + "\"\n";
  return "tarvelin: one argument at the most\n";
}

}  // namespace

CommandLineAction read_command_line(int argc, const char* const* argv) {
  // An argc of 0, with no program name at all, also counts as no arguments.
  if (argc <= 1) return CommandLineAction::Run;
  if (argc > 2) return CommandLineAction::Misuse;
  return action_of(argv[1]);
}

std::string usage_text() {
  return "Usage: tarvelin [--help | --version]\n"
         "TARVELIN, a full-screen calculator for fixed-income securities. It takes no other\n"
         "arguments: start it in a terminal of at least 80 columns by 24 rows; F1 gives help.\n"
         "  --help, -h   print this text and exit\n"
         "  --version    print the version and the window of two-digit years, and exit\n"
         "BONDTYPE, TARVELIN.HLP and bond.dbd lie beside the program; the security database,\n"
         "TARVELIN.DAT and TARVELIN.K01, is kept in the current folder. See tarvelin(1).\n";
}

std::string version_text(int window_start) {
  // The closing words are fixed text, so they hold only when window_start is fifty years before
  // the current year. A start of 1975 prints 1975 to 2074.
  return std::string("tarvelin ") + kTarvelinVersion + "\n" + "Two-digit years: 00 to 99 mean " +
         std::to_string(window_start) + " to " + std::to_string(window_start + 99) +
         " (from fifty years before this year).\n";
}

int answer_command_line(CommandLineAction action, int argc, const char* const* argv, int window_start,
                        std::FILE* out, std::FILE* err) {
  assert(action != CommandLineAction::Run);
  switch (action) {
    case CommandLineAction::Help:
      std::fputs(usage_text().c_str(), out);
      return 0;
    case CommandLineAction::Version:
      std::fputs(version_text(window_start).c_str(), out);
      return 0;
    default:
      std::fputs((misuse_line(argc, argv) + usage_text()).c_str(), err);
      return kMisuseStatus;
  }
}

}  // namespace tarvelin
