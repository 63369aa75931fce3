// The calculator's entry point: holds the program's locale, answers --help and --version (and
// refuses any other argument) before anything else runs, then opens the terminal and runs the
// program on it. The program finds its files beside itself.
#include <cstdio>

#include "forms/curses_console.h"
#include "forms/program_locale.h"
#include "screens/command_line.h"
#include "screens/program.h"

int main(int argc, char** argv) {
  tarvelin::use_program_locale();  // an unknown locale leaves the plain "C" one, which serves
  const tarvelin::CommandLineAction action = tarvelin::read_command_line(argc, argv);
  if (action != tarvelin::CommandLineAction::Run) {
    return tarvelin::answer_command_line(action, argc, argv, tarvelin::two_digit_year_window_start(),
                                         stdout, stderr);
  }

  const tarvelin::ProgramPaths paths = tarvelin::program_paths(tarvelin::own_program_path(argv[0]));
  tarvelin::TerminalConsoleResult terminal = tarvelin::open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "tarvelin: %s\n", terminal.error.c_str());
    return 1;
  }
  return tarvelin::run_program(*terminal.console, paths);
}
