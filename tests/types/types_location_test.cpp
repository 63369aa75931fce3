// Where the security types table is read and changed: the user's own copy's path from the
// environment; the choice between changing BONDTYPE beside the program and the user's copy; the
// load that takes a sound copy and otherwise tells why and takes the installed table; the copy a
// visit of the types screen makes from the installed table and drops again when nothing changed.
// Messages shown before the screen toolkit is up go to the error output, where these tests read
// them. Files the user may not write or read are made by taking permissions away; as the
// superuser, whom permissions do not stop, those cases run in a child that becomes nobody.
#include "types/types_edit.h"
#include "types/types_location.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/scratch_folder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUnprivilegedUser = 65534;  // nobody, whom no permission bit names
constexpr gid_t kUnprivilegedGroup = 65534;
constexpr const char* kInUse = "\nThe installed security types table is in use.";

using Bytes = std::string;

Bytes bytes_of(const SecurityTypeRows& rows) { return Bytes(reinterpret_cast<const char*>(rows.data()), sizeof(rows)); }

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The defaults with one row renamed and its rounding method switched to the other one, so that a
// table read from it tells itself from the built-in one.
SecurityTypeRows rows_named(int row, const char* name) {
  SecurityTypeRows rows = default_security_types();
  std::memset(rows[row].name, 0, sizeof rows[row].name);
  std::memcpy(rows[row].name, name, std::strlen(name));
  rows[row].roundmeth = rows[row].roundmeth == 1 ? 2 : 1;
  return rows;
}

// Sets an environment variable (or unsets it, for nullopt) for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Gives up the superuser's privileges, so that permissions apply; ends the child on failure.
void as_ordinary_user() {
  if (geteuid() != 0) return;
  if (setgid(kUnprivilegedGroup) != 0 || setuid(kUnprivilegedUser) != 0) std::_Exit(2);
}

// ---- The user's own copy's path ----

TEST(OwnTypesPath, FollowsXdgConfigHomeElseTheHomeFolder) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  const std::string from_password = std::string(entry->pw_dir) + "/.config/tarvelin/BONDTYPE";
  struct Case {
    const char* scenario;
    std::optional<std::string> xdg, home;
    std::string want;
  } cases[] = {
      {"an absolute XDG_CONFIG_HOME", "/srv/conf", "/home/ann", "/srv/conf/tarvelin/BONDTYPE"},
      {"XDG_CONFIG_HOME not set", std::nullopt, "/home/ann", "/home/ann/.config/tarvelin/BONDTYPE"},
      {"an empty XDG_CONFIG_HOME", "", "/home/ann", "/home/ann/.config/tarvelin/BONDTYPE"},
      {"a relative XDG_CONFIG_HOME is not used", "conf", "/home/ann", "/home/ann/.config/tarvelin/BONDTYPE"},
      {"neither set: the password entry's home", std::nullopt, std::nullopt, from_password},
  };
  for (const Case& c : cases) {
    const ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(own_types_path(), c.want) << c.scenario;
  }
}

// ---- Changed in place or in the user's copy ----

class TypesLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";  // the child is a fork: no second scratch folder
    fs::create_directories(program);
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  }

  // The installed table and a location whose own copy lies under the scratch folder.
  TypesLocation own_copy_location() const { return {installed.string(), own.string()}; }

  ScratchFolder scratch{"types_location"};
  const fs::path program = scratch / "lib";
  const fs::path installed = program / "BONDTYPE";
  const fs::path own = scratch / "config" / "tarvelin" / "BONDTYPE";
  const ScopedVariable xdg{"XDG_CONFIG_HOME", (scratch / "config").string()};
};

TEST_F(TypesLocationTest, BesideAWritableProgramTheTableItselfIsChanged) {
  for (bool file_there : {true, false}) {
    if (file_there) write_file(installed, bytes_of(default_security_types()));
    else fs::remove(installed);
    const TypesLocation where = find_types_location(installed.string());
    EXPECT_EQ(where.installed, installed.string());
    EXPECT_EQ(where.own, "") << (file_there ? "a writable file" : "no file, a writable folder");
    EXPECT_EQ(where.edited(), installed.string());
  }
}

// An installed program: the table and its folder belong to someone else and may only be read.
TEST_F(TypesLocationTest, WhereTheTableCannotBeWrittenTheUsersCopyIsChanged) {
  write_file(installed, bytes_of(default_security_types()));
  fs::permissions(installed, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string want = own.string();
  for (bool file_there : {true, false}) {
    const std::string path = (file_there ? installed : program / "NOT-THERE").string();
    EXPECT_EXIT(
        {
          as_ordinary_user();
          const TypesLocation where = find_types_location(path);
          std::_Exit(where.own == want && where.edited() == want ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (file_there ? "a read-only table" : "no table in a read-only folder");
  }
}

// ---- Loading ----

TEST_F(TypesLocationTest, LoadTakesASoundCopyElseTellsWhyAndTakesTheInstalledTable) {
  const SecurityTypeRows installed_rows = rows_named(2, "2 Installed Agency Note");
  const SecurityTypeRows own_rows = rows_named(5, "5 My Municipal Note");
  write_file(installed, bytes_of(installed_rows));
  struct Case {
    const char* scenario;
    std::optional<Bytes> copy;  // nullopt: no copy; "<folder>": a folder in its place
    const SecurityTypeRows* want;
    std::string message;
  } cases[] = {
      {"no copy: the installed table, silently", std::nullopt, &installed_rows, ""},
      {"a sound copy", bytes_of(own_rows), &own_rows, ""},
      {"a copy cut short", bytes_of(own_rows).substr(0, 520), &installed_rows,
       "File " + own.string() + " is damaged." + kInUse},
      {"a copy with bytes after the fifteenth row", bytes_of(own_rows) + "extra", &installed_rows,
       "File " + own.string() + " is damaged." + kInUse},
      {"an empty copy", Bytes(), &installed_rows, "File " + own.string() + " is damaged." + kInUse},
      {"a folder by the copy's name", "<folder>", &installed_rows, "File " + own.string() + " is damaged." + kInUse},
  };
  for (const Case& c : cases) {
    fs::remove_all(own);
    if (c.copy == "<folder>") fs::create_directories(own);
    else if (c.copy) write_file(own, *c.copy);
    SecurityTypes table;
    EXPECT_EQ(load_types_table(table, own_copy_location()), c.message) << c.scenario;
    EXPECT_EQ(bytes_of(table.rows()), bytes_of(*c.want)) << c.scenario;
    EXPECT_STREQ(table.type_name(2), c.want == &own_rows ? "2 Agency, Corporate Note" : "2 Installed Agency Note")
        << c.scenario;
  }
}

TEST_F(TypesLocationTest, LoadTellsOfACopyThatCannotBeReadAndTakesTheInstalledTable) {
  const SecurityTypeRows installed_rows = rows_named(2, "2 Installed Agency Note");
  write_file(installed, bytes_of(installed_rows));
  write_file(own, bytes_of(rows_named(5, "5 My Municipal Note")));
  fs::permissions(own, fs::perms::owner_write);  // there, of the right size, but not readable
  for (const fs::path& folder : {own.parent_path(), own.parent_path().parent_path()})
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const std::string want_message = "Can't read file " + own.string() + "." + kInUse;
  const TypesLocation where = own_copy_location();
  EXPECT_EXIT(
      {
        as_ordinary_user();
        SecurityTypes table;
        const bool told = load_types_table(table, where) == want_message;
        std::_Exit(told && bytes_of(table.rows()) == bytes_of(installed_rows) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- A visit of the types screen ----

TEST_F(TypesLocationTest, InPlaceTheVisitOpensTheInstalledTableAndMakesNothing) {
  write_file(installed, bytes_of(default_security_types()));
  TypesEdit edit;
  ASSERT_TRUE(begin_types_edit({installed.string(), ""}, edit));
  EXPECT_EQ(edit.path, installed.string());
  EXPECT_EQ(edit.own, "") << "no copy made";
  end_types_edit(edit);
  EXPECT_EQ(read_file(installed), bytes_of(default_security_types()));
  EXPECT_FALSE(fs::exists(scratch / "config"));
}

TEST_F(TypesLocationTest, TheFirstChangeMakesTheCopyFromTheInstalledTable) {
  const SecurityTypeRows installed_rows = rows_named(2, "2 Installed Agency Note");
  const SecurityTypeRows changed = rows_named(4, "4 My Municipal Note");
  struct Case {
    const char* scenario;
    std::optional<Bytes> copy_before;  // what the copy's place held; nullopt: nothing
  } cases[] = {
      {"no copy yet", std::nullopt},
      {"a damaged copy is replaced at the first change", Bytes(100, 'x')},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch / "config");
    write_file(installed, bytes_of(installed_rows));
    if (c.copy_before) write_file(own, *c.copy_before);
    TypesEdit edit;
    ASSERT_TRUE(begin_types_edit(own_copy_location(), edit)) << c.scenario;
    EXPECT_NE(edit.path, own.string()) << c.scenario << ": the visit works on a copy of its own";
    EXPECT_EQ(read_file(edit.path), bytes_of(installed_rows)) << c.scenario << ": made from the installed bytes";
    EXPECT_EQ(fs::exists(own), c.copy_before.has_value()) << c.scenario << ": nothing in the copy's place yet";

    // The screen keeps the file it opened open and saves rows into it.
    std::fstream opened(edit.path, std::ios::in | std::ios::out | std::ios::binary);
    opened << bytes_of(changed) << std::flush;
    ASSERT_TRUE(keep_types_edit(edit)) << c.scenario;
    EXPECT_EQ(edit.path, own.string()) << c.scenario;
    EXPECT_EQ(read_file(own), bytes_of(changed)) << c.scenario;
    opened.seekp(0);
    opened << bytes_of(installed_rows) << std::flush;  // later saves of the visit reach the copy too
    opened.close();
    EXPECT_TRUE(keep_types_edit(edit)) << c.scenario;
    end_types_edit(edit);
    EXPECT_EQ(read_file(own), bytes_of(installed_rows)) << c.scenario;
    EXPECT_EQ(std::distance(fs::directory_iterator(own.parent_path()), fs::directory_iterator()), 1)
        << c.scenario << ": the copy alone in its folder";
    EXPECT_EQ(read_file(installed), bytes_of(installed_rows)) << c.scenario << ": the installed table is unchanged";
  }
}

TEST_F(TypesLocationTest, AVisitWithoutAChangeLeavesEverythingAsItWas) {
  write_file(installed, bytes_of(default_security_types()));
  fs::create_directories(scratch / "config");
  for (const std::optional<Bytes>& before : {std::optional<Bytes>(), std::optional<Bytes>(Bytes(100, 'x'))}) {
    fs::remove_all(own.parent_path());
    if (before) write_file(own, *before);
    TypesEdit edit;
    ASSERT_TRUE(begin_types_edit(own_copy_location(), edit));
    end_types_edit(edit);
    EXPECT_EQ(fs::exists(own.parent_path()), before.has_value()) << "the folder made for the copy goes again";
    if (before) {
      EXPECT_EQ(read_file(own), *before) << "a damaged copy is left to the user without a change";
      EXPECT_EQ(std::distance(fs::directory_iterator(own.parent_path()), fs::directory_iterator()), 1);
    } else {
      EXPECT_FALSE(fs::exists(own));
    }
  }
  EXPECT_TRUE(fs::exists(scratch / "config")) << "the configuration folder was there before";
}

TEST_F(TypesLocationTest, AUsersCopyThatIsThereIsChangedInPlace) {
  write_file(installed, bytes_of(default_security_types()));
  const SecurityTypeRows rows = rows_named(4, "4 My Municipal Note");
  write_file(own, bytes_of(rows));
  TypesEdit edit;
  ASSERT_TRUE(begin_types_edit(own_copy_location(), edit));
  EXPECT_EQ(edit.path, own.string());
  EXPECT_TRUE(keep_types_edit(edit)) << "nothing to rename";
  end_types_edit(edit);
  EXPECT_EQ(read_file(own), bytes_of(rows));
}

TEST_F(TypesLocationTest, TheVisitIsRefusedWithAMessageWhenNoCopyCanBeMade) {
  struct Case {
    const char* scenario;
    bool installed_there;
    bool config_is_a_file;  // the folder the copy needs cannot be made
    std::string message;
  } cases[] = {
      {"no installed table", false, false, "Can't find file " + installed.string() + ".\n"},
      {"no folder for the copy", true, true, "Can't write file " + own.string() + ".\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch / "config");
    fs::remove(installed);
    if (c.installed_there) write_file(installed, bytes_of(default_security_types()));
    if (c.config_is_a_file) write_file(scratch / "config", "not a folder");
    TypesEdit edit;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(begin_types_edit(own_copy_location(), edit)) << c.scenario;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.scenario;
    EXPECT_FALSE(fs::exists(own)) << c.scenario;
  }
}

TEST_F(TypesLocationTest, AChangeThatCannotBecomeTheCopyIsTold) {
  write_file(installed, bytes_of(default_security_types()));
  fs::create_directories(own / "in the way");  // a folder, not empty, in the copy's place
  TypesEdit edit;
  ASSERT_TRUE(begin_types_edit(own_copy_location(), edit));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(keep_types_edit(edit));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't write file " + own.string() + ".\n");
  end_types_edit(edit);
  EXPECT_TRUE(fs::is_directory(own / "in the way"));
  EXPECT_FALSE(fs::exists(edit.path)) << "the visit's copy goes";
}

TEST_F(TypesLocationTest, AnUnreadableInstalledTableIsToldAndNoCopyIsMade) {
  write_file(installed, bytes_of(default_security_types()));
  fs::permissions(installed, fs::perms::owner_write);
  fs::create_directories(scratch / "config");
  fs::permissions(scratch / "config", fs::perms::all);  // the copy could be made, were the table readable
  const std::string want = "^Can't read file " + installed.string() + "\\.\n$";
  EXPECT_EXIT(
      {
        as_ordinary_user();
        TypesEdit edit;
        const bool refused = !begin_types_edit(own_copy_location(), edit);
        std::_Exit(refused && !fs::exists(own) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), want);
}

}  // namespace
}  // namespace tarvelin
