// F1 across the running calculator on the in-memory console with the program's own help file:
// a message box shows the topic on its message, the Yield Method field its own topic, and the
// topics that name the two-digit-year window show the program's window. The program runs in a
// fresh temporary folder, so that its database files start absent and are removed afterwards.
#include <filesystem>
#include <string>

#include "store/day_number.h"
#include "tests/help/help_fixture.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using keys::Enter;
using keys::Esc;
using keys::F1;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ProgramHelpTest : public CalculatorTest {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(scratch_.path());
    CalculatorTest::SetUp();
  }
  void TearDown() override {
    CalculatorTest::TearDown();
    fs::current_path(previous_);
  }

  static bool in_viewer(const Snapshot& s) { return s.rows[24].find("Home Top End Bottom") != std::string::npos; }

  // The title (the first line) of the first help topic the user saw after `shown` was on the
  // screen; empty when no help followed it.
  std::string help_title_after(const std::string& shown) const {
    bool seen = false;
    for (const Snapshot& s : snapshots) {
      if (!seen) {
        seen = s.shows(shown) && !in_viewer(s);
      } else if (in_viewer(s)) {
        return trimmed(s.text(4, 3, 76));
      }
    }
    ADD_FAILURE() << "no help topic was shown after \"" << shown << "\"";
    return {};
  }

  // The first snapshot of the viewer on the topic titled `title`.
  const Snapshot* viewer_on(const std::string& title) const {
    for (const Snapshot& s : snapshots)
      if (in_viewer(s) && trimmed(s.text(4, 3, 76)) == title) return &s;
    return nullptr;
  }

 private:
  test::ScratchDir scratch_;
  fs::path previous_;
};

// Types a text, then Enter.
void enter_text(MemoryConsole& c, const char* text) {
  c.type(text);
  c.keys({Enter});
}

struct MessageCase {
  const char* name;
  void (*script)(MemoryConsole&);  // from the empty main screen to the message box
  const char* message;             // the message's opening words
  const char* title;               // the first line of its help topic
  friend void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }
};

class MessageHelp : public ProgramHelpTest, public ::testing::WithParamInterface<MessageCase> {};

// F1 in the box, Esc out of help, Enter on Ok, and the program can be left as usual.
TEST_P(MessageHelp, F1ShowsTheTopicOnTheMessage) {
  const MessageCase& c = GetParam();
  c.script(console);
  console.keys({F1, Esc, Enter});
  run_and_exit();
  EXPECT_EQ(help_title_after(c.message), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageHelp,
    ::testing::Values(
        // Type 1 chosen, F6 on the Settlement Date with nothing else typed.
        MessageCase{"missing_fields", [](MemoryConsole& c) { c.keys({'1', keys::F6}); },
                    "You must enter values for the following field(s):", "Checks before a calculation"},
        // Settled 2008, maturing 1976 (76 lies in the window that starts 50 years back).
        MessageCase{"inconsistent_dates",
                    [](MemoryConsole& c) {
                      c.keys({'1'});
                      for (const char* text : {"010108", "010176", "8", "9"}) enter_text(c, text);
                      c.keys({Enter, keys::F6});  // the basis list's Yield, then Calculate
                    },
                    "The dates are inconsistent in the following way(s):", "Checks before a calculation"},
        // A negative coupon, refused by the check of the values after the dates agree.
        MessageCase{"impossible_values",
                    [](MemoryConsole& c) {
                      c.keys({'1'});
                      for (const char* text : {"010108", "010116", "-8", "9"}) enter_text(c, text);
                      c.keys({Enter, keys::F6});
                    },
                    "The values are impossible in the following way(s):", "Checks before a calculation"},
        MessageCase{"bad_date", [](MemoryConsole& c) { c.keys({'1'}); enter_text(c, "023008"); },
                    "Bad numbers for date (MM-DD-YY)", "Typing dates"},
        MessageCase{"load_without_a_database", [](MemoryConsole& c) { c.keys({keys::F5}); },
                    "Unable to find database", "File:"},
        // The data file a symbolic link (to nothing), in the scratch folder the program runs in.
        MessageCase{"database_through_a_link",
                    [](MemoryConsole& c) {
                      fs::create_symlink("elsewhere.DAT", "TARVELIN.DAT");
                      c.keys({keys::F5});
                    },
                    "Cannot use the database file", "File:"},
        // A security saved, then deleted: the message that names it.
        MessageCase{"security_deleted",
                    [](MemoryConsole& c) {
                      c.keys({'1', keys::F2, 'Y'});
                      enter_text(c, "A1");
                      c.keys({Enter, keys::F4, 'Y'});
                    },
                    "Security deleted:", "Delete (F4)"},
        MessageCase{"calc_ticket", [](MemoryConsole& c) { c.keys({'1', keys::alt('p')}); },
                    "Calc ticket written to", "Calc ticket (Alt-P)"}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.name); });

// A Load key after every stored security: the record files' message, then Load's own, each with
// its topic; then the key selection again, where Esc gives the Load up.
TEST_F(ProgramHelpTest, LoadPastTheLastKeyHelpsOnBothMessages) {
  console.keys({'1', keys::F2, 'Y'});  // type 1, Save; create the database
  enter_text(console, "A1");
  console.keys({Enter});          // no description: saved
  console.keys({keys::F5, Enter});  // Load by Security ID
  enter_text(console, "ZZZ");
  console.keys({F1, Esc, Enter, F1, Esc, Enter, Esc});
  run_and_exit();
  EXPECT_EQ(help_title_after("No more records in TARVELIN"), "Messages of the stored records");
  EXPECT_EQ(help_title_after("Record not found."), "Load (F5)");
}

// The Yield Method list shows the field's own topic, which leads to the general one.
TEST_F(ProgramHelpTest, YieldMethodShowsItsOwnTopic) {
  console.keys({'1'});
  // From the Settlement Date to the Yield Method: thirteen fields, the trade basis list's Enter
  // choosing on the way.
  for (int i = 0; i < 14; ++i) console.keys({Enter});
  console.keys({F1, Esc, keys::Tab});  // help; back in the list; Tab to the Reinvestment Rate
  run_and_exit();
  // The script's one F1: the first topic shown at all.
  EXPECT_EQ(help_title_after("Yield Method:"), "Yield Method");
  const Snapshot* topic = viewer_on("Yield Method");
  ASSERT_NE(topic, nullptr);
  EXPECT_TRUE(topic->shows("Each method is explained in Yield methods."));
}

// The topic on typing dates names this year's window, as the program reads two-digit years.
TEST_F(ProgramHelpTest, TheDatesTopicShowsTheWindowInForce) {
  console.keys({'1', F1, 't', Enter, Esc});  // help on the Settlement Date; "Typing dates"
  run_and_exit();
  const int first = stored_date_window();
  const std::string window = std::to_string(first) + " to " + std::to_string(first + 99);
  const Snapshot* dates = viewer_on("Typing dates");
  ASSERT_NE(dates, nullptr);
  EXPECT_TRUE(dates->shows("current year: this year from " + window + ".")) << window;
  const std::string yy = std::to_string(first).substr(2) + " is " + std::to_string(first);
  EXPECT_TRUE(dates->shows(yy)) << yy;
}

}  // namespace
}  // namespace tarvelin
