// The worked examples built into the batch program: securities in the batch format with the
// figures they must give, each with its source: the calculator's own worked examples (compared
// as the screen shows them) and the published examples of other calculators' manuals whose
// conventions this program shares (compared at the digits the manual gives). Each example is
// priced the way a row of a file is, under the built-in security types.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tarvelin::batch {

// One figure an example must give: the output column, the text it must read, and whether that
// text is the screen's figure (exact) or a published value (the engine's double rounded to the
// same number of decimals must read so). An empty screen text means the figure is not shown.
struct ExpectedFigure {
  const char* column;
  const char* text;
  bool published = false;
};

struct WorkedExample {
  const char* name;
  const char* source;
  std::vector<std::pair<const char*, const char*>> terms;  // input column, value
  std::vector<ExpectedFigure> figures;
};

// The built-in examples.
const std::vector<WorkedExample>& worked_examples();

// The outcome of one figure of one example.
struct FigureCheck {
  std::string example;
  std::string column;
  std::string expected;
  std::string got;  // the figure as compared (the screen's text, or the double at the decimals)
  bool agrees = false;
};

// Prices every example and checks its figures; a row that cannot be priced fails each figure.
std::vector<FigureCheck> check_worked_examples();

// Runs the examples, prints one line per figure and a summary to out; returns 0 when every figure
// agrees, 2 otherwise.
int run_self_test(std::FILE* out);

}  // namespace tarvelin::batch
