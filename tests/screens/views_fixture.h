// The calculator on the in-memory console in a scratch folder of its own (a calc ticket lands
// there and goes with it), with the example bond typed in and calculated as a user does it.
#pragma once

#include <filesystem>
#include <string>

#include "tests/scratch_folder.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {

class ViewsTest : public CalculatorTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
    CalculatorTest::SetUp();
  }
  void TearDown() override {
    CalculatorTest::TearDown();
    std::filesystem::current_path(previous_);
  }

  // The example bond typed in, ended on the Concession with F6: coupon 8, settled 1 Jan 2008,
  // maturing 1 Jan 2016, at a yield of 9.
  void calculate_example_bond() {
    console.type("1");
    for (const char* typed : {"010108", "010116", "8", "9"}) {
      console.type(typed);
      console.keys({keys::Enter});
    }
    console.type("Y");  // the basis list, on Yield
    console.keys({keys::Enter, keys::F6});
  }
  // Tab from the Concession back to the Trade Basis opens its list; Esc closes it and the field
  // waits.
  void wait_on_the_basis() { console.keys({keys::Tab, keys::Esc}); }

  std::size_t first_showing(const std::string& text, std::size_t from = 0) const {
    for (std::size_t i = from; i < snapshots.size(); ++i)
      if (snapshots[i].shows(text)) return i;
    return snapshots.size();
  }

  ScratchFolder scratch_;
  std::filesystem::path previous_;
};

using WorkingViewTest = ViewsTest;
using ConventionGridTest = ViewsTest;

}  // namespace tarvelin
