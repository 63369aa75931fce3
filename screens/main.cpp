// The calculator's entry point: opens the terminal and runs the program on it. No command-line
// argument is read; the program finds its files beside itself.
#include <cstdio>

#include "forms/curses_console.h"
#include "screens/program.h"

int main(int, char** argv) {
  const tarvelin::ProgramPaths paths = tarvelin::program_paths(tarvelin::own_program_path(argv[0]));
  tarvelin::TerminalConsoleResult terminal = tarvelin::open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "tarvelin: %s\n", terminal.error.c_str());
    return 1;
  }
  return tarvelin::run_program(*terminal.console, paths);
}
