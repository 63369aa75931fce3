#include "store/database_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/window.h"
#include "store/database_choice.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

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

  // True when the screen shows a message box of these lines, one below the other from the same
  // column.
  static bool boxed(const std::string& screen, const std::string& message) {
    std::vector<std::string> rows, lines;
    for (std::size_t at = 0, end; at < screen.size(); at = end + 1) {
      end = screen.find('\n', at);
      rows.push_back(screen.substr(at, end - at));
    }
    for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
      end = message.find('\n', at);
      lines.push_back(message.substr(at, end == std::string::npos ? end : end - at));
    }
    for (std::size_t r = 0; r + lines.size() <= rows.size(); ++r) {
      const std::size_t column = rows[r].find(lines[0]);
      if (column == std::string::npos) continue;
      bool all = true;
      for (std::size_t i = 1; i < lines.size() && all; ++i) all = rows[r + i].compare(column, lines[i].size(), lines[i]) == 0;
      if (all) return true;
    }
    return false;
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
    std::ofstream(present) << "a file of another program";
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

// A first Save whose creation of the database failed (a full disk, an I/O error) leaves the data
// file empty and no key file: that holds no database, and the next Save offers to create it
// there, so that the program goes on working once the fault is gone.
TEST_F(DatabaseLocationTest, AnEmptyDataFileAloneIsAFailedCreationAndOffersANewDatabase) {
  touch("TARVELIN.DAT");
  console_.keys({'Y'});
  EXPECT_TRUE(check_database_for_save("TARVELIN"));
  EXPECT_TRUE(shown("does not exist.  Create it?"));
  EXPECT_FALSE(shown("Only one of these needed files exists:"));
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

// The database's files must be plain files of the folder: a symbolic link in the place of
// either, dangling or not, a folder or a FIFO is refused by its name before anything is offered,
// so no Save creates or writes a database through a link, and no Load reads one.
TEST_F(DatabaseLocationTest, FilesThatAreNotPlainFilesAreRefusedByName) {
  const fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  touch((elsewhere / "OTHER.DAT").string());
  touch((elsewhere / "OTHER.K01").string());
  struct Case {
    const char* scenario;
    std::function<void()> make;
    const char* file;
    const char* what;
  } cases[] = {
      {"a dangling link as the data file",
       [&] { fs::create_symlink(elsewhere / "NEW.DAT", "TARVELIN.DAT"); }, "TARVELIN.DAT",
       "a symbolic link"},
      {"links to a database elsewhere",
       [&] {
         fs::create_symlink(elsewhere / "OTHER.DAT", "TARVELIN.DAT");
         fs::create_symlink(elsewhere / "OTHER.K01", "TARVELIN.K01");
       },
       "TARVELIN.DAT", "a symbolic link"},
      {"a dangling link as the key file",
       [&] { fs::create_symlink(elsewhere / "NEW.K01", "TARVELIN.K01"); }, "TARVELIN.K01",
       "a symbolic link"},
      {"a folder as the data file",
       [&] {
         fs::create_directory("TARVELIN.DAT");
         touch("TARVELIN.K01");
       },
       "TARVELIN.DAT", "a directory"},
      {"a FIFO as the key file",
       [&] {
         touch("TARVELIN.DAT");
         ASSERT_EQ(::mkfifo("TARVELIN.K01", 0644), 0);
       },
       "TARVELIN.K01", "a FIFO, a device or a socket"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"TARVELIN.DAT", "TARVELIN.K01"}) fs::remove_all(name);
    c.make();
    const std::string expected = std::string("Cannot use the database file\n  ") + c.file + "\nIt is " +
                                 c.what + ", not a plain file.";
    for (bool save : {true, false}) {
      screens_.clear();
      console_.keys({keys::Enter});
      EXPECT_FALSE(save ? check_database_for_save("TARVELIN") : check_database_exists("TARVELIN", 36))
          << c.scenario << (save ? ", Save" : ", Load");
      ASSERT_EQ(screens_.size(), 1u) << c.scenario << ": one message and no question";
      EXPECT_TRUE(boxed(screens_[0], expected)) << c.scenario << "\n" << screens_[0];
    }
    EXPECT_FALSE(fs::exists(elsewhere / "NEW.DAT")) << c.scenario;
    EXPECT_FALSE(fs::exists(elsewhere / "NEW.K01")) << c.scenario;
  }
}

// A current folder deleted under the running program: both checks name it and say it is gone,
// and Save offers no database it could not create.
TEST_F(DatabaseLocationTest, DeletedFolderIsNamedAndNothingIsOffered) {
  const fs::path gone = dir_.path() / "gone";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  for (bool save : {true, false}) {
    screens_.clear();
    console_.keys({keys::Enter});
    EXPECT_FALSE(save ? check_database_for_save("TARVELIN") : check_database_exists("TARVELIN", 36));
    ASSERT_EQ(screens_.size(), 1u) << (save ? "Save" : "Load") << ": one message and no question";
    EXPECT_TRUE(boxed(screens_[0], "The folder of the database\n  " + gone.string() + "\ndoes not exist."))
        << screens_[0];
  }
  fs::current_path(dir_.path());
}

// Permission bits do not bind the superuser, so the read-only cases run as an ordinary user.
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

// Save writes the database and its journal in the folder: in a folder the program may not write,
// nothing can be saved, and no database is offered that could not be made.
TEST_F(DatabaseLocationTest, ReadOnlyFolderIsNamedBeforeAnySave) {
  ::chmod(dir_.path().c_str(), 0555);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  const std::string expected = "The folder of the database\n  " + dir_.path().string() +
                               "\nis not writable: nothing can be saved there.";
  EXPECT_EXIT(
      {
        become_ordinary_user();
        console_.keys({keys::Enter});
        const bool accepted = check_database_for_save("TARVELIN");
        std::_Exit(!accepted && screens_.size() == 1 && boxed(screens_[0], expected) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::chmod(dir_.path().c_str(), 0755);
}

// A database on a server is there when the server holds the store's schema. Save offers to create
// it when it holds none, naming the server, and creates nothing itself (the first Save that opens
// it makes the tables); Load refuses it. Neither check ever shows the connection string.
TEST_F(DatabaseLocationTest, ServerDatabaseIsOfferedWhenAbsentAndAcceptedWhenPresent) {
  TARVELIN_REQUIRE_SERVER();
  const std::string conninfo = test::PgServer::instance().conninfo();
  test::PgClient server(conninfo);
  ASSERT_EQ(server.exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "") << conninfo;
  const std::string server_name = shown_database_name(conninfo);
  for (const int answer : {'N', 'Y'}) {
    screens_.clear();
    console_.keys({answer});
    EXPECT_EQ(check_database_for_save(conninfo), answer == 'Y');
    ASSERT_EQ(screens_.size(), 1u);
    EXPECT_TRUE(boxed(screens_[0], "The database\n  " + server_name + "\ndoes not exist.  Create it?")) << screens_[0];
  }
  EXPECT_EQ(server.integer("SELECT count(*) FROM pg_namespace WHERE nspname = 'tarvelin'"), 0)
      << "the check creates nothing";
  screens_.clear();
  console_.keys({keys::Enter});
  EXPECT_FALSE(check_database_exists(conninfo, 36));
  EXPECT_TRUE(shown("Unable to find database")) << screens_[0];
  EXPECT_TRUE(shown("  " + server_name.substr(0, 36))) << screens_[0];

  ASSERT_EQ(server.exec("CREATE SCHEMA tarvelin; COMMENT ON SCHEMA tarvelin IS 'TARVELIN security database'"), "");
  screens_.clear();
  EXPECT_TRUE(check_database_for_save(conninfo));  // a question would read a key and fail
  EXPECT_TRUE(check_database_exists(conninfo, 36));
  for (const std::string& s : screens_) EXPECT_EQ(s.find("host="), std::string::npos) << s;
}

// A server that cannot be reached refuses both checks, named with libpq's reason.
TEST_F(DatabaseLocationTest, UnreachableServerRefusesBothChecksNamingIt) {
  const std::string conninfo = "host=" + dir_.path().string() + " dbname=tarvelin connect_timeout=2";
  const std::string message = "No connection to the database\n  tarvelin on " + dir_.path().string() + ":5432";
  for (const bool for_save : {true, false}) {
    screens_.clear();
    console_.keys({keys::Enter});
    EXPECT_FALSE(for_save ? check_database_for_save(conninfo) : check_database_exists(conninfo, 36));
    ASSERT_EQ(screens_.size(), 1u) << "one message and no question";
    EXPECT_TRUE(boxed(screens_[0], message)) << screens_[0];
    EXPECT_TRUE(shown("No such file or directory")) << screens_[0];
  }
}

}  // namespace
}  // namespace tarvelin
