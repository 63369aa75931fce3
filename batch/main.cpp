// tarvelin-batch: prices a CSV file of securities, a calc ticket or the security database with the
// calculator's engine and writes the figures the calculator's screen shows, as CSV or JSON lines.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/self_test.h"
#include "batch/store_reader.h"
#include "store/database_choice.h"
#include "store/database_copy.h"
#include "tarvelin_version.h"
#include "types/types_location.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::batch;

constexpr const char* kProgram = "tarvelin-batch";
constexpr const char* kTypesFileName = "BONDTYPE";
constexpr const char* kDefaultDatabase = "TARVELIN";
constexpr const char* kStoreRecordType = "bond";
// Two-digit years are read in the hundred years that start this many years before today, as in
// the calculator.
constexpr int kYearsBeforeToday = 50;
constexpr std::size_t kOutputBuffer = 1 << 20;

constexpr const char* kFooter =
    "Input: a header row naming the columns (security_type, settlement, maturity, coupon,\n"
    "trade_basis, trade_value, issue, first_coupon, last_full_coupon, call_date, call_price,\n"
    "concession, tax_coupon, tax_gain, reinvestment, yield_method, coupons_per_year, par,\n"
    "par_method, horizon, horizon_basis, horizon_value, security_id, description, calls, puts;\n"
    "any order, any subset), then one row per security. Dates are YYYY-MM-DD or MM-DD-YY; calls\n"
    "and puts hold YYYY-MM-DD:price entries separated by \";\" and add yield_to_worst,\n"
    "price_to_worst, workout_date and workout_price. A calc ticket\n"
    "written by the calculator (Alt-P) is read as its CSV rows.\n"
    "\n"
    "Exit status: 0 when every row priced, 2 when some rows failed (their reason is in the error\n"
    "column and on standard error) or a self-test figure differs, 1 for a usage or file error. A\n"
    "copy: 0 when every security was copied and checked, 1 when the copy was refused or failed\n"
    "(the target is left as it was).";

// tm_year counts from 1900, so 130 stands for 2030. The year is that of the machine's local time.
int current_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// The folder of the running program, with a trailing "/", or "" for the current folder.
std::string program_dir(const char* argv0) {
  // The link names the running binary however it was started. argv[0] is the fallback; a bare name
  // there has no slash and so gives the current folder.
  std::error_code error;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error || self.empty()) self = argv0 != nullptr ? argv0 : "";
  const std::size_t slash = self.rfind('/');
  // The slash is kept because run() appends a file name directly: "/opt/t/tarvelin-batch" gives
  // "/opt/t/", then "/opt/t/BONDTYPE".
  return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

// What the command line asks for. The parser writes into these fields by reference, so a value set
// beforehand stays when its option is not given.
struct Arguments {
  std::string input;
  std::string output;
  bool json = false;
  bool full_precision = false;
  int jobs = 1;
  bool database = false;
  DatabaseTerms terms;
  bool self_test = false;
  std::vector<std::string> copy;  // --copy-database FROM TO
};

// Parses the command line; returns -1 to go on, else the exit status (after help or a message).
int parse_arguments(int argc, char** argv, Arguments& a) {
  CLI::App app{"Prices a file of securities, a calc ticket or the security database with the\n"
               "calculator's engine, and writes the figures its screen shows.",
               kProgram};
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of one. This
  // has to stand before the parse, or it would overwrite the value of --jobs.
  a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  app.add_option("input", a.input, "CSV file or calc ticket to price (standard input when none or -)");
  app.add_option("-o,--output", a.output, "write to this file instead of standard output");
  app.add_flag("--json", a.json, "write JSON lines instead of CSV");
  app.add_flag("--full-precision", a.full_precision,
               "write the engine's figures in full (the shortest text that reads back exactly)\n"
               "instead of with the digits the screen shows");
  app.add_option("-j,--jobs", a.jobs, "worker threads (default: the machine's cores)")
      ->check(CLI::Range(1, 1024));
  // expected(0, 1) lets --database stand without a name; an empty name is replaced after the
  // parse.
  CLI::Option* database =
      app.add_option("--database", a.terms.name,
                     "price every security of the security database NAME (the files NAME.DAT and\n"
                     "NAME.K01, or a server's database named by a connection string; by default\n"
                     "TARVELIN_DATABASE, else TARVELIN) instead of a file")
          ->expected(0, 1);
  CLI::Option* settle = app.add_option("--settle", a.terms.settle, "settlement date of a --database run")
                            ->needs(database);
  CLI::Option* price = app.add_option("--price", a.terms.price, "price every security at this price")
                           ->needs(database);
  // A price covers every security and so shuts out a yield and a discount rate. Those two may
  // stand together, as they apply to different securities.
  CLI::Option* yield = app.add_option("--yield", a.terms.yield, "price the coupon securities at this yield")
                           ->needs(database)
                           ->excludes(price);
  CLI::Option* discount =
      app.add_option("--discount", a.terms.discount, "price the discount securities at this discount rate")
          ->needs(database)
          ->excludes(price);
  CLI::Option* self_test = app.add_flag("--self-test", a.self_test, "run the built-in worked examples");
  CLI::Option* copy =
      app.add_option("--copy-database", a.copy,
                     "copy every security of the database FROM into the empty database TO and check\n"
                     "the copy; each the files of a folder (its TARVELIN.DAT and TARVELIN.K01), a\n"
                     "database NAME, or a server's database named by a connection string")
          ->expected(2)
          ->type_name("FROM TO");
  // The self-test, a database run and a copy shut each other out here, so the order in which
  // main() tests for them settles no conflict.
  self_test->excludes(database);
  copy->excludes(database)->excludes(self_test)->excludes(app.get_option("input"));
  database->excludes(app.get_option("input"));
  // The project's one version number, as the calculator's --version gives it.
  app.set_version_flag("--version", std::string(kProgram) + " " + kTarvelinVersion,
                       "print the version and exit");
  app.footer(kFooter);
  // Success is itself a ParseError in CLI11, so its handler has to come first, or --help would end
  // with the usage status.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help or --version, answered on standard output
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsageOrFile;
  }
  a.database = database->count() > 0;
  if (a.database && a.terms.name.empty()) a.terms.name = database_in_use(kDefaultDatabase);
  // needs() works one way only: --settle calls for --database, and this test adds the reverse.
  if (a.database && settle->count() == 0) {
    std::fprintf(stderr, "%s: --database needs --settle DATE\n", kProgram);
    return kExitUsageOrFile;
  }
  // The counts tell a term that was given from one left at its default, whatever its value.
  a.terms.price_given = price->count() > 0;
  a.terms.yield_given = yield->count() > 0;
  a.terms.discount_given = discount->count() > 0;
  return -1;
}

// Prints the system's reason while errno still holds it and returns null, so a caller has only to
// choose the status.
std::FILE* open_or_report(const std::string& path, const char* mode) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), std::strerror(errno));
  return f;
}

// A database of --copy-database: a folder stands for the database of the fixed name in it.
std::string copy_side(const std::string& name) {
  // The error_code form keeps a bad path from throwing; a name that is no folder passes unchanged.
  // The folder /data/a becomes /data/a/TARVELIN, the name without its file endings.
  std::error_code error;
  if (is_server_database(name) || !std::filesystem::is_directory(name, error)) return name;
  return (std::filesystem::path(name) / kDefaultDatabase).string();
}

// Entries 0 and 1 exist because the option takes exactly two values and main() comes here only
// when the list is filled.
int run_copy(const Arguments& a, const std::string& dir) {
  const std::string from = copy_side(a.copy[0]);
  const std::string to = copy_side(a.copy[1]);
  const CopyResult copied = copy_database(dir, kStoreRecordType, from, to);
  if (!copied.ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, copied.error.c_str());
    return kExitUsageOrFile;
  }
  std::printf("%ld securities copied from %s to %s, each checked under both keys\n", copied.securities,
              shown_database_name(from).c_str(), shown_database_name(to).c_str());
  return 0;
}

// Loads the types table, opens the output, then opens the input or the database and hands it to
// the matching run function. settings holds a pointer to the local types, which therefore has to
// live until that function returns.
int run(const Arguments& a, const std::string& dir) {
  // The table the calculator reads: the user's own copy where there is a sound one, else BONDTYPE
  // beside the program (a missing or short file keeps the built-in rows it lacks).
  SecurityTypes types;
  const std::string types_message = load_types_table(types, find_types_location(dir + kTypesFileName));
  if (!types_message.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, types_message.c_str());
  RunSettings settings;
  settings.output = OutputOptions{a.json, a.full_precision};
  settings.jobs = a.jobs;
  settings.types = &types;
  // In 2030 the window starts at 1980, so 80 is read as 1980 and 79 as 2079.
  settings.window_start = current_year() - kYearsBeforeToday;
  settings.progress = ::isatty(STDERR_FILENO) == 1;

  std::FILE* out = a.output.empty() ? stdout : open_or_report(a.output, "wb");
  if (out == nullptr) return kExitUsageOrFile;
  // Static because standard output stays open after run() returns and is flushed at exit, when a
  // local array would be gone. setvbuf() has to come before the first write to the stream.
  static char buffer[kOutputBuffer];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  RunTally tally;
  // Starts as the failure value, so the branches below that cannot open their input just leave it.
  int status = kExitUsageOrFile;
  if (a.database) {
    std::string error;
    const int handle = open_security_database(dir, a.terms.name, settings.window_start, error);
    if (handle < 0) {
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    } else {
      status = run_database(handle, a.terms, out, stderr, settings, tally);
      close_security_database(handle);
    }
  } else {
    const bool from_stdin = a.input.empty() || a.input == "-";
    std::FILE* in = from_stdin ? stdin : open_or_report(a.input, "rb");
    if (in != nullptr) {
      status = run_csv(in, from_stdin ? "standard input" : a.input, out, stderr, settings, tally);
      if (!from_stdin) std::fclose(in);
    }
  }
  // fclose() writes the last buffered bytes, so a full disk may show up only here. It stands
  // before the status test so that the file is closed after a failed run too; such a run keeps its
  // status and gets no second message.
  if (out != stdout && std::fclose(out) != 0 && status != kExitUsageOrFile) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, a.output.c_str(), std::strerror(errno));
    status = kExitUsageOrFile;
  }
  return status;
}

}  // namespace

// A parse result of 0 or more is already the exit status, 0 after --help included. Pricing is what
// remains when neither the self-test nor a copy is asked for.
int main(int argc, char** argv) {
  Arguments arguments;
  const int parsed = parse_arguments(argc, argv, arguments);
  if (parsed >= 0) return parsed;
  if (arguments.self_test) return run_self_test(stdout);
  if (!arguments.copy.empty()) return run_copy(arguments, program_dir(argc > 0 ? argv[0] : nullptr));
  return run(arguments, program_dir(argc > 0 ? argv[0] : nullptr));
}
