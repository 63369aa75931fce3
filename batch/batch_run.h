// One run of the batch program: securities in (a CSV file or a calc ticket, or every security of
// the database), priced on worker threads in chunks, written out in input order as CSV or JSON
// lines, each failed row with its reason in the error column and on standard error. Memory stays
// bounded whatever the input's size: the input is read, priced and written a chunk at a time.
// The caller sets up the types table, the date window and, for a database run, the store. Every
// outcome is a status; nothing here ends the process.
#pragma once

#include <cstdio>
#include <string>

#include "batch/output_row.h"
#include "types/security_types.h"

namespace tarvelin::batch {

// Exit statuses of the program.
inline constexpr int kExitAllPriced = 0;
inline constexpr int kExitUsageOrFile = 1;
inline constexpr int kExitSomeFailed = 2;

// How a database run prices its securities: at its settlement date, at the stored trade basis
// and value unless one of the overrides applies (a price to every security; a yield to those
// quoted on yields, a discount rate to discount securities).
struct DatabaseTerms {
  std::string name;       // the database name (NAME.DAT and NAME.K01)
  std::string settle;     // as given: YYYY-MM-DD or MM-DD-YY
  bool price_given = false, yield_given = false, discount_given = false;
  double price = 0, yield = 0, discount = 0;
};

struct RunSettings {
  OutputOptions output;
  int jobs = 1;
  const SecurityTypes* types = nullptr;
  int window_start = 1956;  // the two-digit-year window's first year
  bool progress = false;    // show a progress line on standard error (a terminal) after a second
};

// What a run did.
struct RunTally {
  std::size_t rows = 0;    // rows written
  std::size_t failed = 0;  // of them with an error
};

// Prices the CSV rows (or the calc ticket) read from in and writes them to out; reasons of failed
// rows go to errors. input_name names the input in file errors. Returns kExitAllPriced,
// kExitSomeFailed, or kExitUsageOrFile after a message on errors (an unreadable input, a bad
// header, an output that cannot be written).
int run_csv(std::FILE* in, const std::string& input_name, std::FILE* out, std::FILE* errors,
            const RunSettings& settings, RunTally& tally);

// Prices every security of the database, which must be open through the record-file layer under
// handle. The same statuses as run_csv.
int run_database(int handle, const DatabaseTerms& terms, std::FILE* out, std::FILE* errors,
                 const RunSettings& settings, RunTally& tally);

}  // namespace tarvelin::batch
