/*
 * Prices CSV rows or stored securities on several threads and writes the results in input order.
 * The calling thread cuts the input into chunks and submits them to an ordered pool; workers price
 * each chunk into its own text buffers, and the emitter writes those buffers and adds up the
 * tally. Workers share one RowContext, which is filled before the pool is built. Both kinds of run
 * check their input first, then write the header, feed the chunks, finish the pool and only then
 * turn errors and tally into an exit status.
 */
#include "batch/batch_run.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "batch/calc_ticket.h"
#include "batch/csv_reader.h"
#include "batch/input_columns.h"
#include "batch/input_records.h"
#include "batch/ordered_pool.h"
#include "batch/progress_line.h"
#include "batch/record_row.h"
#include "batch/row_mapping.h"
#include "batch/row_pricing.h"
#include "store/record_file.h"

namespace tarvelin::batch {

namespace {

// A chunk holds about a thousand rows of a typical file: small enough that the chunks in flight
// stay within a few megabytes, large enough that handing them over costs nothing.
constexpr std::size_t kChunkBytes = 256 << 10;
// Needed beside the byte limit: a piece with a fault adds no text, so a run of them would never
// reach kChunkBytes.
constexpr std::size_t kChunkRows = 2048;
constexpr std::size_t kDatabaseChunkRows = 1024;
constexpr const char* kProgram = "tarvelin-batch";

// One record of a chunk: its bytes in the chunk's text and the line it begins on, or a fault
// found before it could be parsed.
struct Piece {
  // Offsets, not views: the chunk's text may move in memory as it grows and when the chunk is
  // handed to the pool.
  std::size_t begin = 0, end = 0;
  int line = 0;
  const char* fault = nullptr;
};

// A piece of work: the rows to price, then what they came out as.
struct Chunk {
  std::string text;
  std::vector<Piece> pieces;
  std::vector<SecurityRecord> records;  // a database run's securities
  // Output and messages are kept per chunk, so workers write to no shared stream.
  std::string out;
  std::string errors;
  std::size_t rows = 0;
  std::size_t failed = 0;
};

// What the workers read: the same for every chunk, never changed during a run.
struct RowContext {
  InputLayout layout;
  std::vector<std::string> header;
  MappingContext mapping;
  // Borrowed, like the writer: both must outlive the pool.
  const SecurityTypes* types = nullptr;
  const RowWriter* writer = nullptr;
};

std::string where(int line, int field, const std::vector<std::string>& header) {
  std::string text = "line " + std::to_string(line);
  if (field < 0) return text + ": ";
  text += ", column " + std::to_string(field + 1);
  if (static_cast<std::size_t>(field) < header.size()) text += " (" + header[static_cast<std::size_t>(field)] + ")";
  return text + ": ";
}

// Call it at most once per row, since each call counts one failed row.
void note_failure(Chunk& chunk, const std::string& error) {
  ++chunk.failed;
  chunk.errors += kProgram;
  chunk.errors += ": " + error + "\n";
}

// A row passes through splitting, parsing, conversion and pricing, and the first step to fail
// gives the reason. Every piece still yields one output row, failed or not.
void price_csv_chunk(Chunk& chunk, const RowContext& context) {
  std::vector<std::string> fields;
  SecurityRecord record;
  std::vector<ScheduleEntry> schedule;
  RowFigures figures;
  RowFault fault;
  std::string error;
  for (const Piece& piece : chunk.pieces) {
    ++chunk.rows;
    error.clear();
    // Stays null unless pricing is reached, so figures left from an earlier row are not written
    // for this one.
    const RowFigures* priced = nullptr;
    const std::string_view text = std::string_view(chunk.text).substr(piece.begin, piece.end - piece.begin);
    // A default ParseResult is ok, which is why the fault is tested before parsed.ok below.
    const ParseResult parsed = piece.fault == nullptr ? parse_record(text, fields) : ParseResult{};
    if (piece.fault != nullptr) {
      // The vector still holds the previous row's fields.
      fields.clear();
      error = where(piece.line, -1, context.header) + piece.fault;
    } else if (!parsed.ok) {
      error = where(piece.line, parsed.field, context.header) + parsed.message;
    } else if (!record_from_row(context.layout, fields, context.mapping, record, fault) ||
               !schedule_from_row(context.layout, fields, context.mapping.window_start, schedule, fault)) {
      error = where(piece.line, fault.field, context.header) + fault.reason;
    } else {
      price_record(record, *context.types, figures, &schedule);
      priced = &figures;
      // A pricing failure belongs to the whole row, so no column is named, and the figures still
      // go to the writer.
      if (!figures.failure.empty()) error = where(piece.line, -1, context.header) + figures.failure;
    }
    // A record read whole holds its fields as they stand, which is how the row writes them back.
    const bool read_whole = piece.fault == nullptr && parsed.ok;
    context.writer->row(chunk.out, fields, priced, error, read_whole ? text : std::string_view());
    if (!error.empty()) note_failure(chunk, error);
  }
}

// Writes what a chunk came out as and keeps the tally.
class Emitter {
 public:
  Emitter(std::FILE* out, std::FILE* errors, ProgressLine& progress, RunTally& tally)
      : out_(out), errors_(errors), progress_(progress), tally_(tally) {}

  void operator()(Chunk& chunk) {
    // The failure is remembered rather than acted on: later chunks are still taken and counted,
    // and finish_run reports it.
    if (std::fwrite(chunk.out.data(), 1, chunk.out.size(), out_) != chunk.out.size()) write_failed_ = true;
    if (!chunk.errors.empty()) {
      progress_.clear();
      std::fputs(chunk.errors.c_str(), errors_);
    }
    tally_.rows += chunk.rows;
    tally_.failed += chunk.failed;
    progress_.update(tally_.rows);
  }

  bool write_failed() const { return write_failed_; }

 private:
  std::FILE* out_;
  std::FILE* errors_;
  ProgressLine& progress_;
  RunTally& tally_;
  bool write_failed_ = false;
};

// The flush comes first because buffered bytes may fail only then. An output failure outranks
// failed rows in the status.
int finish_run(std::FILE* out, std::FILE* errors, const Emitter& emitter, const RunTally& tally) {
  if (std::fflush(out) != 0 || emitter.write_failed() || std::ferror(out)) {
    std::fprintf(errors, "%s: the output cannot be written: %s\n", kProgram, std::strerror(errno));
    return kExitUsageOrFile;
  }
  return tally.failed == 0 ? kExitAllPriced : kExitSomeFailed;
}

}  // namespace

int run_csv(std::FILE* in, const std::string& input_name, std::FILE* out, std::FILE* errors,
            const RunSettings& settings, RunTally& tally) {
  InputWindow input(in);
  const int first_line = skip_preamble(input);
  if (first_line == 0) {
    // The marker is a string_view, so its length is passed as the precision, which must be an int.
    std::fprintf(errors, "%s: %s: a calc ticket without its line \"%.*s\"\n", kProgram, input_name.c_str(),
                 static_cast<int>(kTicketRowsMarker.size()), kTicketRowsMarker.data());
    return kExitUsageOrFile;
  }
  RecordSource records(input, first_line);
  std::string_view record;
  int line = 0;
  const char* fault = nullptr;
  RowContext context;
  // A read error is reported ahead of a fault in the header record, and an input with neither but
  // no record has no header row.
  if (!records.next(record, line, fault) || fault != nullptr) {
    std::fprintf(errors, "%s: %s: %s\n", kProgram, input_name.c_str(),
                 input.error() ? std::strerror(errno) : fault != nullptr ? fault : "no header row");
    return kExitUsageOrFile;
  }
  const ParseResult header = parse_record(record, context.header);
  int field = 0;
  std::string reason;
  if (!header.ok || !layout_from_header(context.header, context.layout, field, reason)) {
    if (!header.ok) {
      field = header.field;
      reason = header.message;
    }
    // No header names are passed, because the header itself was refused; only the column number is
    // shown.
    std::fprintf(errors, "%s: %s: header, %s%s\n", kProgram, input_name.c_str(),
                 where(line, field, {}).c_str(), reason.c_str());
    return kExitUsageOrFile;
  }
  const RowWriter writer(context.header, context.layout.has(COL_PAR), context.layout.has(COL_HORIZON),
                         settings.output, context.layout.has(COL_CALLS) || context.layout.has(COL_PUTS));
  context.mapping = MappingContext{settings.types, settings.window_start};
  context.types = settings.types;
  context.writer = &writer;

  std::string head;
  writer.header(head);
  // A failure here sets the stream's error flag, which finish_run tests.
  std::fwrite(head.data(), 1, head.size(), out);
  ProgressLine progress(errors, settings.progress, input_size(in));
  Emitter emit(out, errors, progress, tally);
  {
    OrderedPool<Chunk> pool(
        settings.jobs, [&context](Chunk& c) { price_csv_chunk(c, context); }, [&emit](Chunk& c) { emit(c); });
    Chunk chunk;
    while (records.next(record, line, fault)) {
      // The end is set once the bytes are in. Records of 40 and 25 bytes span 0 to 40 and 40 to
      // 65; a faulty one after them spans 65 to 65 and still counts as a row.
      Piece piece{chunk.text.size(), 0, line, fault};
      if (fault == nullptr) chunk.text.append(record);
      piece.end = chunk.text.size();
      chunk.pieces.push_back(piece);
      // Tested after the record is added, so a chunk can exceed kChunkBytes by part of its last
      // record.
      if (chunk.text.size() >= kChunkBytes || chunk.pieces.size() >= kChunkRows) {
        progress.consumed(input.consumed());
        pool.submit(std::move(chunk));
        // Moving leaves the strings and vectors in an unspecified state, so the next chunk starts
        // from a fresh value.
        chunk = Chunk{};
      }
    }
    if (!chunk.pieces.empty()) pool.submit(std::move(chunk));
    // Must precede the use of the tally and the emitter's state below, which chunks in flight
    // still change.
    pool.finish();
  }
  progress.clear();
  // Tested after the pool has finished, so rows read before the error are written, yet the status
  // is kExitUsageOrFile whatever the tally.
  if (input.error()) {
    std::fprintf(errors, "%s: %s: %s\n", kProgram, input_name.c_str(), std::strerror(errno));
    return kExitUsageOrFile;
  }
  return finish_run(out, errors, emit, tally);
}

namespace {

// The terms a database run prices a stored security at.
void apply_terms(SecurityRecord& r, const DatabaseTerms& terms, const CalDate& settle) {
  put_date(r, COL_SETTLEMENT, settle);
  if (terms.price_given) {
    r.tradebasis = BASIS_PRICE_DECIMAL;
    r.tradevalue = terms.price;
  } else if (r.cpntype == CPN_DISCOUNT && terms.discount_given) {
    r.tradebasis = BASIS_DISCOUNT;
    r.tradevalue = terms.discount;
  } else if (r.cpntype != CPN_DISCOUNT && terms.yield_given) {
    r.tradebasis = BASIS_YIELD;
    r.tradevalue = terms.yield;
  }
}

void price_database_chunk(Chunk& chunk, const RowContext& context) {
  std::vector<std::string> fields;
  RowFigures figures;
  for (SecurityRecord& record : chunk.records) {
    ++chunk.rows;
    // Taken before pricing, so the row shows the record as it went in, with the run's terms
    // applied.
    record_to_row(record, fields);
    price_record(record, *context.types, figures);
    std::string error;
    if (!figures.failure.empty()) {
      // A stored security has no line number, so its identifier locates the failure.
      error = "security \"" + fields[COL_SECURITY_ID] + "\": " + figures.failure;
      note_failure(chunk, error);
    }
    context.writer->row(chunk.out, fields, &figures, error);
  }
}

// A walk that ends this way without a single record is a run of zero rows and returns
// kExitAllPriced.
bool end_of_records(int status) { return status == RF_NO_MORE || status == RF_NO_PRIOR; }

}  // namespace

int run_database(int handle, const DatabaseTerms& terms, std::FILE* out, std::FILE* errors,
                 const RunSettings& settings, RunTally& tally) {
  CalDate settle;
  if (!read_date(terms.settle, settings.window_start, settle)) {
    std::fprintf(errors, "%s: --settle \"%s\" is not a date (YYYY-MM-DD or MM-DD-YY)\n", kProgram,
                 terms.settle.c_str());
    return kExitUsageOrFile;
  }
  RowContext context;
  const InputLayout layout = full_layout();
  // The names follow the full layout's column order.
  for (int c : layout.columns) context.header.emplace_back(input_column_name(c));
  const RowWriter writer(context.header, true, true, settings.output);
  context.types = settings.types;
  context.writer = &writer;

  std::string head;
  writer.header(head);
  std::fwrite(head.data(), 1, head.size(), out);
  ProgressLine progress(errors, settings.progress, 0);
  Emitter emit(out, errors, progress, tally);
  // Declared outside the block because the status that ended the walk is judged after the pool has
  // finished.
  int status = RF_OK;
  {
    OrderedPool<Chunk> pool(
        settings.jobs, [&context](Chunk& c) { price_database_chunk(c, context); },
        [&emit](Chunk& c) { emit(c); });
    Chunk chunk;
    SecurityRecord record = {};
    const bool were_off = messages_off();
    set_messages_off(true);  // the end of the records is no news; other failures are told below
    for (status = first_rec(handle, &record); status == RF_OK; status = next_rec(handle, &record)) {
      // Both steps run on the reading thread, before the record is copied into the chunk, so
      // workers receive it ready to price.
      settings.types->refresh_conventions(record);
      apply_terms(record, terms, settle);
      chunk.records.push_back(record);
      if (chunk.records.size() >= kDatabaseChunkRows) {
        pool.submit(std::move(chunk));
        chunk = Chunk{};
      }
    }
    set_messages_off(were_off);
    if (!chunk.records.empty()) pool.submit(std::move(chunk));
    pool.finish();
  }
  progress.clear();
  if (!end_of_records(status)) {
    // Without a slot for the handle, the message names the database instead of its path.
    const FileSlot* slot = file_slot(handle);
    std::fprintf(errors, "%s: %s\n", kProgram,
                 file_error_message(status, slot != nullptr ? slot->path : terms.name, "NEXT").c_str());
    return kExitUsageOrFile;
  }
  return finish_run(out, errors, emit, tally);
}

}  // namespace tarvelin::batch
