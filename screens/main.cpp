// The calculator's entry point: holds the program's locale, opens the terminal and runs the
// program on it. No command-line argument is read; the program finds its files beside itself.
#include <cstdio>

#include "forms/curses_console.h"
#include "forms/program_locale.h"
#include "screens/program.h"

int main(int, char** argv) {
  tarvelin::use_program_locale();  // an unknown locale leaves the plain "C" one, which serves
  const tarvelin::ProgramPaths paths = tarvelin::program_paths(tarvelin::own_program_path(argv[0]));
  tarvelin::TerminalConsoleResult terminal = tarvelin::open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "tarvelin: %s\n", terminal.error.c_str());
    return 1;
  }
  return tarvelin::run_program(*terminal.console, paths);
}
