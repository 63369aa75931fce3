#include "store/database_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/window.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// The checks run with the current folder in a fresh temporary folder, on a toolkit over an
// in-memory console; every screen the user saw while a key was awaited is kept.
class DatabaseLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    init_w(console_);
    console_.on_read([this] {
      std::string screen;
      for (int r = 1; r <= console_.rows(); ++r) screen += console_.row_text(r) + "\n";
      screens_.push_back(screen);
    });
  }
  void TearDown() override {
    close_w(false);
    fs::current_path(previous_);
  }

  bool shown(const std::string& text) const {
    for (const std::string& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  static void touch(const std::string& path) { std::ofstream(path) << ""; }

  testing::TempDir dir_;
  fs::path previous_;
  MemoryConsole console_;
  std::vector<std::string> screens_;
};

TEST_F(DatabaseLocationTest, NewDatabaseIsCreatedOnlyWhenTheUserAgrees) {
  struct Case {
    int answer;
    bool accepted;
  };
  for (const Case c : {Case{'Y', true}, Case{'N', false}}) {
    screens_.clear();
    console_.keys({c.answer});
    EXPECT_EQ(check_database_for_save("TARVELIN"), c.accepted) << char(c.answer);
    EXPECT_TRUE(shown("does not exist.  Create it?"));
    EXPECT_TRUE(shown("TARVELIN"));
    // Agreeing creates nothing yet: the store makes both files when Save opens the database.
    EXPECT_FALSE(fs::exists("TARVELIN.DAT"));
    EXPECT_FALSE(fs::exists("TARVELIN.K01"));
  }
}

TEST_F(DatabaseLocationTest, ExistingPairIsAcceptedWithoutAQuestion) {
  touch("TARVELIN.DAT");
  touch("TARVELIN.K01");
  EXPECT_TRUE(check_database_for_save("TARVELIN"));  // a question would read a key and fail
  EXPECT_TRUE(check_database_exists("TARVELIN", 36));
}

TEST_F(DatabaseLocationTest, OnlyOneFileOfThePairIsRefusedNamingTheOneToDelete) {
  for (const char* present : {"TARVELIN.DAT", "TARVELIN.K01"}) {
    fs::remove("TARVELIN.DAT");
    fs::remove("TARVELIN.K01");
    touch(present);
    screens_.clear();
    console_.keys({keys::Enter});
    EXPECT_FALSE(check_database_for_save("TARVELIN")) << present;
    ASSERT_EQ(screens_.size(), 1u) << "one message and no question";
    const std::string& s = screens_[0];
    EXPECT_NE(s.find("Only one of these needed files exists:"), std::string::npos);
    EXPECT_NE(s.find("TARVELIN.DAT"), std::string::npos);
    EXPECT_NE(s.find("TARVELIN.K01"), std::string::npos);
    EXPECT_NE(s.find("until you delete the file"), std::string::npos);
    // The file to delete is named last, below the advice.
    EXPECT_GT(s.rfind(present), s.find("until you delete the file")) << present;
    EXPECT_FALSE(shown("Badly formed")) << present;
  }
}

TEST_F(DatabaseLocationTest, BadlyFormedNamesShowACaretUnderTheOffendingCharacter) {
  struct Case {
    const char* name;
    int offending;  // position from 1; one past the end when the end of the name is the fault
  };
  const Case cases[] = {
      {"TARVELINX", 9},  // a name part holds at most 8 letters and digits
      {"Tarvelin", 2},   // upper case only
      {"DB.DATA", 7},    // an extension holds at most 3
      {"DB.DAT", 7},     // a database name ends in a name part without extension
      {"C:DB", 2},       // no drive letters
      {"./", 3},         // a path that names no database
      {"//B", 2},        // an empty folder name
      {"A-B", 2},
  };
  for (const Case& c : cases) {
    screens_.clear();
    console_.keys({keys::Enter});
    EXPECT_FALSE(check_database_for_save(c.name)) << c.name;
    ASSERT_EQ(screens_.size(), 1u) << c.name;
    const std::string& s = screens_[0];
    const std::size_t path_row = s.find(std::string("  ") + c.name);
    ASSERT_NE(path_row, std::string::npos) << c.name;
    ASSERT_NE(s.find("Badly formed file path:"), std::string::npos) << c.name;
    // The pointer's row follows the path's row (an up arrow, "^" on this plain console); both
    // rows start at the same column of the box.
    const std::size_t path_line_start = s.rfind('\n', path_row) + 1;
    const std::size_t caret_line_start = s.find('\n', path_row) + 1;
    const std::size_t name_column = path_row + 2 - path_line_start;
    const std::size_t caret = s.find('^', caret_line_start);
    ASSERT_NE(caret, std::string::npos) << c.name << "\n" << s;
    EXPECT_LT(caret, s.find('\n', caret_line_start)) << c.name;
    EXPECT_EQ(caret - caret_line_start, name_column + static_cast<std::size_t>(c.offending) - 1) << c.name;
  }
  // Nothing was created on the way.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(DatabaseLocationTest, EightLetterNameIsAtTheLimit) {
  console_.keys({'Y'});
  EXPECT_TRUE(check_database_for_save("TARVELI8"));
  EXPECT_FALSE(shown("Badly formed"));
}

TEST_F(DatabaseLocationTest, MissingFoldersAreBuiltAfterOneAnswer) {
  console_.keys({'Y'});
  EXPECT_TRUE(check_database_for_save("SUB/DIR.X/TARVELIN"));
  EXPECT_TRUE(fs::is_directory("SUB/DIR.X"));
  EXPECT_TRUE(shown("The path SUB doesn't exist."));
  // The one answer covers the deeper folder and the new database: nothing else was asked.
  EXPECT_EQ(screens_.size(), 1u);
  EXPECT_FALSE(fs::exists("SUB/DIR.X/TARVELIN.DAT"));
}

TEST_F(DatabaseLocationTest, DecliningToBuildThePathRefusesSilently) {
  console_.keys({'N'});
  EXPECT_FALSE(check_database_for_save("SUB/TARVELIN"));
  EXPECT_FALSE(fs::exists("SUB"));
  EXPECT_EQ(screens_.size(), 1u) << "no message after the No";
}

TEST_F(DatabaseLocationTest, FolderThatCannotBeCreatedIsReported) {
  touch("FILE");  // a file where the folder would go
  console_.keys({'Y', keys::Enter});
  EXPECT_FALSE(check_database_for_save("FILE/SUB/TARVELIN"));
  EXPECT_TRUE(shown("Can't create directory"));
  EXPECT_TRUE(shown("  FILE "));
  EXPECT_FALSE(shown("Badly formed"));
}

TEST_F(DatabaseLocationTest, LoadNeedsBothFiles) {
  for (const char* present : {"", "TARVELIN.DAT"}) {
    if (*present != 0) touch(present);
    screens_.clear();
    console_.keys({keys::Enter});
    EXPECT_FALSE(check_database_exists("TARVELIN", 36)) << present;
    EXPECT_TRUE(shown("Unable to find database")) << present;
    EXPECT_TRUE(shown("  TARVELIN")) << present;
  }
}

TEST_F(DatabaseLocationTest, EmptyNameIsRefusedByBothChecks) {
  console_.keys({keys::Enter, keys::Enter});
  EXPECT_FALSE(check_database_for_save(""));
  EXPECT_FALSE(check_database_exists("", 36));
  EXPECT_EQ(screens_.size(), 2u);
  EXPECT_TRUE(shown("You must input a value for this field."));
}

// Permission bits do not bind the superuser, so the read-only case runs as an ordinary user.
void become_ordinary_user() {
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(3);
}

TEST_F(DatabaseLocationTest, ReadOnlyFilesCannotBeLoaded) {
  touch("TARVELIN.DAT");
  touch("TARVELIN.K01");
  ::chmod("TARVELIN.DAT", 0444);
  ::chmod("TARVELIN.K01", 0444);
  ::chmod(dir_.path().c_str(), 0755);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        become_ordinary_user();
        console_.keys({keys::Enter});
        const bool accepted = check_database_exists("TARVELIN", 36);
        std::_Exit(!accepted && shown("Unable to read or write database") && shown("  TARVELIN") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvelin
