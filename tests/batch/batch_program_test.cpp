// The tarvelin-batch program run as a user runs it, from the build's runtime folder beside the
// calculator: its help and exit statuses, files and standard input in, an output file, JSON
// lines, the worked examples of --self-test, a --database run, and a program that links neither
// the terminal library nor the screens. Every run happens in a private folder, removed afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/bond_calculator.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "tarvelin_version.h"
#include "tests/store/store_test_support.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

const std::string kProgram = TARVELIN_TEST_RUNTIME_DIR "/tarvelin-batch";

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string errors;
};

class BatchProgram : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the program with the arguments (shell words) in the private folder.
  ProgramRun run(const std::string& arguments, const std::string& input = "/dev/null") const {
    const std::string command = "cd '" + dir_.path().string() + "' && '" + kProgram + "' " + arguments + " <" +
                                input + " >out.txt 2>errors.txt";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read(file("out.txt"));
    r.errors = read(file("errors.txt"));
    return r;
  }

  testing::TempDir dir_;
};

constexpr const char* kBonds =
    "security_type,settlement,maturity,coupon,trade_basis,trade_value\n"
    "1,2008-01-01,2016-01-01,8,Yield,9\n";

TEST_F(BatchProgram, HelpNamesTheExitStatuses) {
  const ProgramRun r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Exit status: 0 when every row priced, 2 when some rows failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 for a usage or file error"), std::string::npos);
  for (const char* option : {"--json", "--full-precision", "--jobs", "--database", "--settle", "--yield", "--price",
                             "--discount", "--self-test", "--output"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// The project's one version number, the one the calculator's --version prints, alone on standard
// output.
TEST_F(BatchProgram, VersionIsTheProjectsVersion) {
  const ProgramRun r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("tarvelin-batch ") + kTarvelinVersion + "\n");
  EXPECT_EQ(r.errors, "");
}

TEST_F(BatchProgram, UsageAndFileErrorsExitWithOne) {
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--jobs 0", "--jobs"},
      {"--settle 2008-01-01", "--settle requires --database"},
      {"--database --settle 2008-01-01 bonds.csv", "excludes"},
      {"--database", "--database needs --settle DATE"},
      {"--database --settle 2008-01-01 --price 100 --yield 5", "excludes"},
      {"missing.csv", "tarvelin-batch: missing.csv: No such file or directory"},
      {"--database NONE --settle 2008-01-01", "tarvelin-batch: the security database NONE has no readable file NONE.DAT"},
      {"-o no/such/folder/out.csv bonds.csv", "tarvelin-batch: no/such/folder/out.csv: No such file or directory"},
  };
  write("bonds.csv", kBonds);
  for (const Case& c : cases) {
    const ProgramRun r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.arguments << ": " << r.errors;
  }
}

TEST_F(BatchProgram, PricesAFileStandardInputAndWritesAnOutputFile) {
  write("bonds.csv", kBonds);
  const ProgramRun from_file = run("bonds.csv");
  EXPECT_EQ(from_file.status, 0) << from_file.errors;
  EXPECT_NE(from_file.out.find("\r\n1,2008-01-01,2016-01-01,8,Yield,9,94.3829920,12.26,9.000,"), std::string::npos)
      << from_file.out;
  const ProgramRun from_stdin = run("--jobs 3 -", file("bonds.csv"));
  EXPECT_EQ(from_stdin.out, from_file.out);
  const ProgramRun to_file = run("-o priced.csv bonds.csv");
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read(file("priced.csv")), from_file.out);
  const ProgramRun json = run("--json bonds.csv");
  EXPECT_EQ(json.out.substr(0, 2), "{\"");
  EXPECT_NE(json.out.find("\"mod_dur\":5.736,"), std::string::npos) << json.out;

  write("bad.csv", std::string(kBonds) + "1,2008-01-01,2016-01-01,8,Yield\n");
  const ProgramRun bad = run("bad.csv");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.errors, "tarvelin-batch: line 3: the row has 5 fields, the header 6\n");
}

TEST_F(BatchProgram, SelfTestAgreesWithEveryWorkedExample) {
  const ProgramRun r = run("--self-test");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" agree, 0 differ\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("DIFFERS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TBILLPRICE"), std::string::npos) << "the published examples name their source";
}

TEST_F(BatchProgram, PricesTheSecurityDatabaseInTheCurrentFolder) {
  {
    testing::RecordingUi ui;
    testing::start_record_files();
    const int handle = open_file(file("TARVELIN"), sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 0,
                                 kKeyedStoreDriver);
    ASSERT_GE(handle, 0);
    SecurityRecord r = new_security_record();
    ASSERT_TRUE(SecurityTypes().apply_type(1, r));
    r.cuponperyr = 2;
    testing::copy_field_text(r.id, "T8S16");
    r.coupon = 8;
    r.tradebasis = BASIS_YIELD;
    r.tradevalue = 7;
    ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "160101", 1976));
    ASSERT_EQ(add_rec(handle, &r), RF_OK);
    close_all_files();
  }
  const ProgramRun stored = run("--database --settle 2008-01-01");
  EXPECT_EQ(stored.status, 0) << stored.errors;
  EXPECT_NE(stored.out.find(",T8S16,"), std::string::npos) << stored.out;
  const ProgramRun at_yield = run("--database TARVELIN --settle 01-01-08 --yield 9 --json");
  EXPECT_EQ(at_yield.status, 0) << at_yield.errors;
  EXPECT_NE(at_yield.out.find("\"dollar_price\":94.3829920,"), std::string::npos) << at_yield.out;
  EXPECT_NE(at_yield.out.find("\"security_id\":\"T8S16\""), std::string::npos);
}

// An installed program (its folder not the user's to write) prices by the user's own copy of the
// security types table, as the calculator does: with type 1 given type 3's conventions in the copy,
// a type 1 bond prices as the type 3 bond beside it does by the installed table. The install is a
// read-only folder; as the superuser, whom permissions do not stop, the program runs as nobody.
TEST_F(BatchProgram, AnInstalledProgramPricesByTheUsersOwnTypesTable) {
  namespace fs = std::filesystem;
  const fs::path install = dir_.path() / "lib";
  const fs::path config = dir_.path() / "config";
  fs::create_directories(install);
  fs::create_directories(config / "tarvelin");
  for (const char* companion : {"tarvelin-batch", "BONDTYPE", "bond.dbd"})
    fs::copy_file(fs::path(TARVELIN_TEST_RUNTIME_DIR) / companion, install / companion);
  SecurityTypes own;
  own.load(install / "BONDTYPE");
  SecurityTypeRows rows = own.rows();
  SecurityType corporate = rows[3];
  std::memcpy(corporate.name, rows[1].name, sizeof corporate.name);
  rows[1] = corporate;
  std::ofstream(config / "tarvelin" / "BONDTYPE", std::ios::binary)
      .write(reinterpret_cast<const char*>(rows.data()), sizeof rows);
  write("bonds.csv",
        "security_id,security_type,settlement,maturity,coupon,trade_basis,trade_value\n"
        "A,1,2008-01-01,2016-02-10,8,Price-deci,99\n"
        "B,3,2008-01-01,2016-02-10,8,Price-deci,99\n");
  fs::permissions(install, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(install / "BONDTYPE", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(install, fs::perms::owner_write, fs::perm_options::remove);
  fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);

  const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  auto priced = [&](const fs::path& xdg) {
    const std::string command = "cd '" + dir_.path().string() + "' && XDG_CONFIG_HOME='" + xdg.string() +
                                "' " + as_user + "'" + (install / "tarvelin-batch").string() +
                                "' bonds.csv >out.txt 2>errors.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(file("errors.txt"));
    return read(file("out.txt"));
  };
  // Every figure after the row's own security type and terms, keyed by the security.
  auto figures = [](const std::string& out, const std::string& id) {
    const std::size_t row = out.find("\n" + id + ",");
    if (row == std::string::npos) return std::string("no row ") + id;
    const std::size_t end = out.find('\n', row + 1);
    const std::string line = out.substr(row + 1, end - row - 1);
    return line.substr(line.find(",99,") + 4);
  };
  const std::string installed = priced(dir_.path() / "nothing");
  const std::string with_own = priced(config);
  ASSERT_NE(figures(installed, "A"), figures(installed, "B")) << installed;
  EXPECT_EQ(figures(with_own, "A"), figures(installed, "B")) << with_own;
  EXPECT_EQ(figures(with_own, "B"), figures(installed, "B")) << with_own;
  fs::permissions(install, fs::perms::owner_write, fs::perm_options::add);  // so that it can be removed
}

// The batch program links the engine, the conventions table, the display digits and the store,
// never the terminal library.
TEST_F(BatchProgram, LinksNoTerminalLibrary) {
  const std::string command = "readelf -d '" + kProgram + "' > '" + file("needed.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string needed = read(file("needed.txt"));
  EXPECT_NE(needed.find("NEEDED"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("curses"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("tinfo"), std::string::npos) << needed;
}

}  // namespace
}  // namespace tarvelin
