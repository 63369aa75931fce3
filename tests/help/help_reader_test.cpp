/*
 * Drives HelpReader through its public calls with help files built in memory and written to a
 * scratch folder. FixtureDatabase lays out a database, its bytes may then be damaged, and the
 * resulting file is opened to get a value whose upper 16 bits are the database handle and lower 16
 * bits a context. That value feeds help_find_context, whose answer goes to load_topic for the
 * decompressed topic, from which the helpers below collect visible lines. Databases stay open
 * inside a reader and are matched by name, so tests that rewrite one file repeatedly create a new
 * reader each time. The history test needs no files and uses a plain reader.
 */
#include "help/help_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "help/help_topic.h"
#include "tests/help/help_fixture.h"
#include "tests/support/fifo.h"

namespace tarvelin {
namespace {

using test::Bytes;
using test::FixtureDatabase;
using test::line;
using test::stored_lines;

std::string text_of(Bytes& topic, int number) {
  std::array<char, 128> buffer{};
  if (help_line_text(topic, number, buffer) == 0) return "<none>";
  return buffer.data();
}

// Takes the topic by value because text_of needs a modifiable lvalue: callers may pass a temporary
// straight from load_topic, and reading leaves their own copy untouched. Line numbers start at 1.
std::vector<std::string> lines_of(Bytes topic) {
  std::vector<std::string> out;
  for (int n = 1; n <= help_line_count(topic); ++n) out.push_back(text_of(topic, n));
  return out;
}

// Three topics, no tree and no keywords; topic 1 has two context strings.
FixtureDatabase three_topics() {
  FixtureDatabase db;
  db.file_name = "TARVELIN.HLP";
  db.topics = {stored_lines(line("Contents")), stored_lines(test::cat({line(":r up contents"), line("Coupon rate")})),
               stored_lines(line("Index"))};
  // String i belongs to context i + 1, and map[i] gives its topic number. So "1004" is context 2
  // and "coupon" context 3, both leading to topic 1, while "index" is context 4 and leads to topic
  // 2.
  db.strings = {"contents", "1004", "coupon", "index"};
  db.map = {0, 1, 1, 2};
  return db;
}

// GoogleTest constructs this fixture anew for each test, so every test begins with a reader that
// has no open database. That is why tests can expect the first handle to be 1.
class HelpReaderTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) { return dir_.write(name, bytes); }
  std::string write(const std::string& name, std::string_view text) { return dir_.write(name, text); }

  test::ScratchDir dir_;
  HelpReader reader_;
};

TEST_F(HelpReaderTest, OpenAnswersAnErrorCodeForFilesItCannotUse) {
  FixtureDatabase version3 = three_topics();
  version3.version = 3;
  FixtureDatabase alternate3 = three_topics();  // the second magic word is not version-checked
  alternate3.magic = help_format::kMagicAlternate;
  alternate3.version = 3;
  // 80 bytes is longer than the 69 that count as a truncated header, so the refusal here comes
  // from the byte 0x9C and not from the length. Text-only content would be taken as a plain text
  // file.
  Bytes binary(80, 0x41);
  binary[1] = 0x9C;
  struct Case {
    const char* scenario;
    std::string path;
    HelpContext expected;  // 0: any database value
  } cases[] = {
      {"a missing file", (dir_.path() / "missing.hlp").string(), kHelpCannotOpen},
      {"a folder", dir_.path().string(), kHelpCannotOpen},
      {"a device", "/dev/zero", kHelpCannotOpen},
      {"an empty file", write("empty.hlp", Bytes{}), kHelpCannotReadHeader},
      {"a truncated header", write("short.hlp", Bytes(69, 'x')), kHelpCannotReadHeader},
      {"binary bytes in the first word", write("binary.hlp", binary), kHelpNotHelpFile},
      {"version 3", write("v3.hlp", version3.bytes()), kHelpBadVersion},
      {"version 3 under the second magic", write("alt.hlp", alternate3.bytes()), 0},
  };
  for (const auto& c : cases) {
    const HelpContext value = reader_.help_open(c.path);
    if (c.expected == 0) {
      EXPECT_FALSE(help_open_failed(value)) << c.scenario << ": " << value;
    } else {
      EXPECT_EQ(value, c.expected) << c.scenario;
    }
  }
  // A FIFO in the help file's place cannot be opened, and is refused at once.
  test::Fifo fifo(dir_.path() / "fifo.hlp");
  ASSERT_TRUE(fifo.made());
  HelpContext value = 0;
  // The value is captured by reference, so the timing and the answer are checked separately.
  EXPECT_TRUE(fifo.returns_at_once([&] { value = reader_.help_open(fifo.path().string()); }))
      << "the open waited on the FIFO";
  EXPECT_EQ(value, kHelpCannotOpen);
  // A link to a help file elsewhere serves as the help file itself: an installation may link it.
  const std::string target = write("installed/linked.hlp", three_topics().bytes());
  std::filesystem::create_symlink(target, dir_.path() / "link.hlp");
  EXPECT_FALSE(help_open_failed(reader_.help_open((dir_.path() / "link.hlp").string())));
}

TEST_F(HelpReaderTest, OpeningTheSameNameAgainAnswersTheOpenDatabase) {
  const std::string path = write("TARVELIN.HLP", three_topics().bytes());
  const HelpContext first = reader_.help_open(path);
  ASSERT_FALSE(help_open_failed(first));
  // Handles count from 1, which keeps a database value distinct from 0, the answer for "not
  // found". The lower half is 0 because no context has been chosen yet.
  EXPECT_EQ(first >> 16, 1u);
  EXPECT_EQ(first & 0xFFFF, 0u);
  // Far more opens than there are handles: none of them takes a second one.
  for (int i = 0; i < 2 * HelpReader::kMaxDatabases; ++i) ASSERT_EQ(reader_.help_open(path), first);
  // These five bytes would be refused as a truncated header if they were read. Getting the first
  // handle back shows that the name alone decides, with folder and case ignored.
  EXPECT_EQ(reader_.help_open(write("other/tarvelin.hlp", "plain")), first) << "names compare without case";
  FixtureDatabase renamed = three_topics();
  renamed.file_name = "OLDNAME.HLP";
  const HelpContext second = reader_.help_open(write("new.hlp", renamed.bytes()));
  // No file exists at this path, so the match can come only from the name stored in the header of
  // new.hlp.
  EXPECT_EQ(reader_.help_open("elsewhere/oldname.hlp"), second) << "the header's file name counts too";
}

TEST_F(HelpReaderTest, AHundredAndFirstDatabaseFindsNoHandle) {
  const Bytes bytes = three_topics().bytes();
  for (int i = 0; i < HelpReader::kMaxDatabases; ++i) {
    FixtureDatabase db = three_topics();
    // Both the path and the header name must differ per database. A repeated name would answer the
    // database already open and use up no handle, and the limit would not be reached.
    db.file_name = "F" + std::to_string(i);
    ASSERT_FALSE(help_open_failed(reader_.help_open(write("f" + std::to_string(i), db.bytes())))) << i;
  }
  // A hundred text bytes are long enough to open as plain text, so the lack of a handle is what
  // stops this one.
  EXPECT_EQ(reader_.help_open(write("last", std::string(100, 'p'))), kHelpTooManyDatabases);
}

TEST_F(HelpReaderTest, FindsContextStrings) {
  FixtureDatabase folded = three_topics();
  FixtureDatabase with_case = three_topics();
  with_case.file_name = "CASE.HLP";
  with_case.flags = help_format::kFlagCaseSensitive;
  FixtureDatabase predefined = three_topics();
  predefined.file_name = "PRE.HLP";
  // Predefined contexts shift the numbering of the strings: "coupon" is the third string, so its
  // context becomes 3 + 2 = 5.
  predefined.predefined = 2;
  const HelpContext a = reader_.help_open(write("a.hlp", folded.bytes()));
  const HelpContext b = reader_.help_open(write("b.hlp", with_case.bytes()));
  const HelpContext c = reader_.help_open(write("c.hlp", predefined.bytes()));
  // The lower half of `where` is the context at which the search starts, itself included: from 2,
  // "1004" is still found, but from 3 it is missed because the search does not wrap round. A name
  // starting with a zero byte carries a little-endian context number, so 2A 01 means 0x012A. Those
  // strings are built with an explicit length, since the zero would otherwise end them, and a
  // number byte equal to '!' must not be read as a file separator.
  struct Case {
    const char* scenario;
    std::string name;
    HelpContext where;
    HelpContext expected;
  } cases[] = {
      {"the first string", "contents", a, a | 1},
      {"a later string", "index", a, a | 4},
      {"a number as text", "1004", a, a | 2},
      {"another case, folded", "CoUpOn", a, a | 3},
      {"another case, with case on", "CONTENTS", b, 0},
      {"the same case, with case on", "contents", b, b | 1},
      {"after predefined contexts", "coupon", c, c | 5},
      {"part of a string", "cont", a, 0},
      {"an empty name", "", a, 0},
      {"searching on from context 2", "1004", a | 2, a | 2},
      {"searching on from context 3 misses 2", "1004", a | 3, 0},
      {"a context number in two bytes", std::string("\0\x2A\x01", 3), a, a | 0x012A},
      {"a context number whose byte is '!'", std::string("\0\x21\x00", 3), a, a | 0x21},
      {"an unknown database", "contents", 0x00630000, 0},
  };
  for (const auto& cs : cases) EXPECT_EQ(reader_.help_find_context(cs.name, cs.where), cs.expected) << cs.scenario;
}

TEST_F(HelpReaderTest, ReadsTopicsOfADatabaseWithoutATree) {
  FixtureDatabase db = three_topics();
  // Two lines, one byte per symbol: "A" and three blanks (0x18, 3); then a literal 0x12, two
  // blanks, "x.". 17 bytes once expanded.
  db.topics[2] = test::stored(17, Bytes{5, 'A', 0x18, 3, 3, 0, 0xFF, 6, 0x1A, 0x12, 0x18, 2, 'x', '.', 3, 0, 0xFF});
  const HelpContext file = reader_.help_open(write("t.hlp", db.bytes()));
  auto coupon = test::load_topic(reader_, reader_.help_find_context("coupon", file));
  // The ":r" line is stored in the topic but stays hidden until control lines are switched on.
  EXPECT_EQ(lines_of(coupon), (std::vector<std::string>{"Coupon rate"}));
  help_show_control_lines(coupon, true);
  EXPECT_EQ(lines_of(coupon), (std::vector<std::string>{":r up contents", "Coupon rate"}));
  auto index = test::load_topic(reader_, reader_.help_find_context("index", file));
  EXPECT_EQ(lines_of(index), (std::vector<std::string>{"A   ", "\x12  x."}));
  // The decompressed header: control character twice, the kind, the line cache at 1 and 7.
  auto contents = test::load_topic(reader_, file | 1);
  EXPECT_EQ(Bytes(contents.begin(), contents.begin() + 7), (Bytes{':', ':', 3, 1, 0, 7, 0}));
  // The first of two sizes a caller needs: help_topic_size is for the compressed bytes, and
  // help_read_topic then returns the size for the decompressed topic. Here 12 is the line
  // "Contents", a length byte and 8 characters plus 3 attribute bytes.
  Bytes compressed(reader_.help_topic_size(file | 1));
  EXPECT_EQ(reader_.help_read_topic(file | 1, compressed), 7u + 12 + 1) << "header, count, zero byte";
}

TEST_F(HelpReaderTest, DecompressesThroughTheHuffmanTreeAndKeywords) {
  // A comb tree: word 0 node (1: leaf 0x00, 0: byte 4), word 2 node (1: leaf 0x14, 0: byte 8), and
  // so on. Codes: 0x00 = 1, 0x14 = 01, 'x' = 001, 0x08 = 0001, 0x03 = 00001, 0xFF = 00000.
  FixtureDatabase db;
  db.file_name = "H.HLP";
  db.keywords = {"Yield"};
  // Links are byte offsets, so the 4 in word 0 leads to word 2. A 1 bit takes the word after the
  // node, and a word with 0x8000 set is a leaf holding its symbol in the low byte. The final 20
  // points at word 10, the leaf 0xFF, which therefore needs no 1 bit.
  db.tree = {4, 0x8000, 8, 0x8014, 12, 0x8078, 16, 0x8008, 20, 0x8003, 0x80FF};
  // Symbols 0x08 | 0x14 0x00 (keyword 0 and a blank) | 'x' | 0x03 0x00 0xFF: the line "Yield x".
  // Bits 0001 01 1 001 00001 1 00000, padded: 00010110 01000011 00000000.
  db.topics = {test::stored(11, Bytes{0x16, 0x43, 0x00})};
  db.strings = {"yield"};
  const HelpContext file = reader_.help_open(write("h.hlp", db.bytes()));
  auto topic = test::load_topic(reader_, reader_.help_find_context("yield", file));
  EXPECT_EQ(lines_of(topic), (std::vector<std::string>{"Yield x"}));
}

TEST_F(HelpReaderTest, SearchesTheDatabasesChainedInOneFile) {
  FixtureDatabase first = three_topics();
  FixtureDatabase second;
  second.file_name = "SECOND";
  second.topics = {stored_lines(line("Second file"))};
  second.strings = {"second", "contents"};
  // Both strings lead to the one topic. "contents" also exists in the first database, which lets
  // the test tell which of the two answered.
  second.map = {0, 0};
  const Bytes chain = test::cat({first.bytes(), second.bytes()});
  const HelpContext file = reader_.help_open(write("chain.hlp", chain));
  ASSERT_FALSE(help_open_failed(file));
  const HelpContext found = reader_.help_find_context("second", file);
  // A search that finds nothing in one database goes on to the next in the chain. With the file at
  // handle 1, the result is 0x00020001.
  EXPECT_EQ(found, ((file >> 16) + 1) << 16 | 1) << "the next handle, its context 1";
  auto topic = test::load_topic(reader_, found);
  EXPECT_EQ(lines_of(topic), (std::vector<std::string>{"Second file"}));
  EXPECT_EQ(reader_.help_find_context("contents", file), file | 1) << "the first database comes first";
  EXPECT_EQ(reader_.help_find_context("contents", found), (found & 0xFFFF0000) | 2)
      << "searching from the second database finds its own second string";

  // Chains that end: a total size of 0 would point at the database itself, and a wrong magic or
  // a short tail is ignored. Each file opens its one database and nothing else.
  Bytes no_total = chain;
  test::set32(no_total, test::table_field(help_format::kTableTotalSize), 0);
  Bytes bad_magic = chain;
  // This is the first byte of the second database, so its magic word no longer matches.
  bad_magic[first.bytes().size()] = 'Q';
  Bytes short_tail = test::cat({first.bytes(), Bytes(20, 'L')});
  for (const auto& [name, bytes] : {std::pair{"no_total", no_total}, {"bad_magic", bad_magic}, {"tail", short_tail}}) {
    // A reader per variant, because the first database carries the same header name in all three
    // files.
    HelpReader reader;
    const HelpContext value = reader.help_open(write(name, bytes));
    ASSERT_FALSE(help_open_failed(value)) << name;
    EXPECT_EQ(reader.help_find_context("second", value), 0u) << name;
    EXPECT_EQ(reader.help_find_context("index", value), value | 4) << name;
  }
}

TEST_F(HelpReaderTest, FileBangNameOpensAFileBesideTheHelpFile) {
  const HelpContext main = reader_.help_open(write("TARVELIN.HLP", three_topics().bytes()));
  FixtureDatabase other;
  other.file_name = "OTHER.HLP";
  other.topics = {stored_lines(line("Other topic"))};
  other.strings = {"topic"};
  // Written but not opened: the "file!name" lookup below has to open it itself, which is why it
  // receives handle 2.
  write("OTHER.HLP", other.bytes());
  // A valid database in a subfolder, so the refusal of "sub/SUB.HLP" comes from the folder in the
  // name and not from a missing file.
  write("sub/SUB.HLP", other.bytes());
  const HelpContext found = reader_.help_find_context("OTHER.HLP!topic", main);
  ASSERT_NE(found, 0u);
  EXPECT_EQ(found >> 16, 2u);
  auto topic = test::load_topic(reader_, found);
  EXPECT_EQ(lines_of(topic), (std::vector<std::string>{"Other topic"}));
  EXPECT_EQ(reader_.help_find_context("other.hlp!TOPIC", main), found) << "the open file is used again";
  // The search starts from the other database here, yet the file part selects the one already open
  // and its handle.
  EXPECT_EQ(reader_.help_find_context("TARVELIN.HLP!index", found), main | 4) << "a file already open";
  EXPECT_EQ(reader_.help_find_context("!index", main), 0u) << "a '!' in the first place is part of the name";
  const std::string outside = (dir_.path() / "OTHER.HLP").string();
  // Names with a folder part are refused even where they lead to an existing help file, as the
  // absolute path to OTHER.HLP does. A missing file and ".." give the same 0.
  for (const std::string& name : {std::string("sub/SUB.HLP!topic"), std::string("../OTHER.HLP!topic"), outside + "!topic",
                                 std::string("sub\\SUB.HLP!topic"), std::string("MISSING.HLP!topic"),
                                 std::string("..!topic")}) {
    EXPECT_EQ(reader_.help_find_context(name, main), 0u) << name;
  }
}

// A "file!name" reference opens only a regular file of the help file's own folder: a symbolic
// link there (to a help file or to the password file), a FIFO (refused at once, never waited
// on), a device link or a folder finds nothing, while a help file through the very same
// reference opens once it is a plain file.
TEST_F(HelpReaderTest, FileBangNameOpensOnlyARegularFileBesideTheHelpFile) {
  const HelpContext main = reader_.help_open(write("TARVELIN.HLP", three_topics().bytes()));
  ASSERT_FALSE(help_open_failed(main));
  FixtureDatabase other;
  other.topics = {stored_lines(line("Other topic"))};
  other.strings = {"topic"};
  const std::string elsewhere = write("elsewhere/OTHER.HLP", other.bytes());
  namespace fs = std::filesystem;
  fs::create_symlink(elsewhere, dir_.path() / "LINKED.HLP");
  fs::create_symlink("/etc/passwd", dir_.path() / "sib");
  fs::create_symlink("/dev/zero", dir_.path() / "ZERO.HLP");
  fs::create_directory(dir_.path() / "FOLDER.HLP");
  test::Fifo fifo(dir_.path() / "FIFO.HLP");
  ASSERT_TRUE(fifo.made());
  // An empty name after '!' finds the whole of a plain text file, so "sib!" would give a nonzero
  // answer if the link were followed and its target opened as text.
  for (const char* name : {"LINKED.HLP!topic", "sib!", "ZERO.HLP!topic", "FOLDER.HLP!topic"}) {
    EXPECT_EQ(reader_.help_find_context(name, main), 0u) << name;
  }
  // Starts nonzero, so the 0 checked afterwards must have come from the lookup.
  HelpContext through_fifo = 1;
  EXPECT_TRUE(fifo.returns_at_once([&] { through_fifo = reader_.help_find_context("FIFO.HLP!topic", main); }))
      << "the FIFO was waited on";
  EXPECT_EQ(through_fifo, 0u);

  // The name that was just refused now belongs to a regular file with the same contents. Finding
  // the topic shows that the link was the reason for the refusal, and that the earlier failure is
  // not remembered.
  fs::remove(dir_.path() / "LINKED.HLP");
  fs::copy_file(elsewhere, dir_.path() / "LINKED.HLP");
  const HelpContext found = reader_.help_find_context("LINKED.HLP!topic", main);
  ASSERT_NE(found, 0u) << "the plain file of the same name";
  EXPECT_EQ(lines_of(test::load_topic(reader_, found)), (std::vector<std::string>{"Other topic"}));
}

TEST_F(HelpReaderTest, MalformedDatabasesAnswerFailures) {
  const Bytes good = three_topics().bytes();
  // Byte position of the topic index, an array of 32-bit offsets. A topic runs from its own entry
  // to the following one, so changing index + 4 moves the end of topic 0 and changing index moves
  // its start.
  const std::size_t index = help_format::read_u32(good, test::table_field(help_format::kTableTopicIndex));
  // Applies one change to a fresh copy, so faults do not add up from case to case.
  auto with = [&good](auto change) {
    Bytes bytes = good;
    change(bytes);
    return bytes;
  };
  struct Case {
    const char* scenario;
    Bytes bytes;
  } cases[] = {
      {"a topic offset past the end", with([&](Bytes& b) { test::set32(b, index + 4, 100000); })},
      {"a topic ending before it starts", with([&](Bytes& b) { test::set32(b, index + 4, 70); })},
      {"a topic offset inside the header", with([&](Bytes& b) { test::set32(b, index, 3); })},
      {"the topic index past the end", with([](Bytes& b) { test::set32(b, test::table_field(0), 900000); })},
      {"tables out of order", with([](Bytes& b) { test::set32(b, test::table_field(2), 75); })},
      {"a map entry to a topic beyond the count", with([&](Bytes& b) {
         help_format::write_u16(b, help_format::read_u32(b, test::table_field(2)), 7);
       })},
      {"the file cut in its tables", Bytes(good.begin(), good.end() - 6)},
  };
  for (const auto& c : cases) {
    // Each case rewrites bad.hlp. A reader that already had that name open would answer the
    // earlier database and not look at the new bytes.
    HelpReader reader;
    const HelpContext file = reader.help_open(write("bad.hlp", c.bytes));
    // Opening succeeds in spite of these faults. They show up later, either as a name that is not
    // found or as a topic that does not load.
    ASSERT_FALSE(help_open_failed(file)) << c.scenario;
    // "contents" is context 1, topic 0; each fault leaves it unreadable or not found.
    const HelpContext context = reader.help_find_context("contents", file);
    EXPECT_TRUE(context == 0 || test::load_topic(reader, context).empty()) << c.scenario;
  }
  // A topic count larger than the index: topics past the index's end are not read.
  HelpReader reader;
  const HelpContext file = reader.help_open(write("count.hlp", with([](Bytes& b) { help_format::write_u16(b, 8, 900); })));
  // With 0x8000 set, the lower bits are a topic number and the context map is not consulted. The
  // database has three topics, so number 3 is the first beyond them although the changed count of
  // 900 admits it.
  EXPECT_FALSE(test::load_topic(reader, file | 0x8000).empty()) << "topic 0 lies within the index";
  EXPECT_EQ(reader.help_topic_size(file | 0x8000 | 3), 0u);
  EXPECT_EQ(reader.help_topic_size(file | 0x8000 | 500), 0u);
}

TEST_F(HelpReaderTest, DamagedTopicsFailToDecompress) {
  FixtureDatabase db = three_topics();
  // The second topic's length byte of 9 claims eight more bytes where four follow. The third has a
  // link ending at column 9 on a line of two characters.
  db.topics = {
      test::stored(50, test::literal_symbols(line("short"))),          // a count larger than the data
      stored_lines(test::cat({Bytes{9, 'a'}, Bytes{3, 0, 0xFF}})),     // a length byte past its line
      stored_lines(line("ab", {}, {{2, 9, "x"}})),                     // a link past the line's text
      Bytes{5},                                                        // a topic too short for its count
  };
  db.strings = {"a", "b", "c", "d"};
  db.map = {0, 1, 2, 3};
  db.keywords = {"one"};
  FixtureDatabase looping = three_topics();
  looping.file_name = "LOOP.HLP";
  // A 0 bit at word 0 jumps to byte 0, the same node, so zero bits consume input without yielding
  // a symbol. A 1 bit reaches the leaf 0x41.
  looping.tree = {0, 0x8041};
  const HelpContext file = reader_.help_open(write("damaged.hlp", db.bytes()));
  const HelpContext loop = reader_.help_open(write("loop.hlp", looping.bytes()));
  for (const HelpContext context : {file | 1, file | 2, file | 3, file | 4, loop | 1}) {
    EXPECT_TRUE(test::load_topic(reader_, context).empty()) << std::hex << context;
  }
  // Buffers smaller than the reader asked for are refused, not overrun.
  const std::size_t size = reader_.help_topic_size(file | 3);
  Bytes small(size - 1);
  EXPECT_EQ(reader_.help_read_topic(file | 3, small), 0u);
  Bytes compressed(size);
  const std::size_t needed = reader_.help_read_topic(file | 3, compressed);
  // Reading context 3 succeeds because the fault lies in the link data, which is examined during
  // decompression.
  ASSERT_GT(needed, 0u);
  Bytes topic(needed - 1);
  // The two calls signal failure in opposite ways: help_read_topic returns 0, help_decompress a
  // nonzero value.
  EXPECT_NE(reader_.help_decompress(compressed, topic, file | 3), 0);
  test::set32(compressed, 0, static_cast<std::uint32_t>(size));  // a byte count past the buffer
  topic.resize(needed);
  EXPECT_NE(reader_.help_decompress(compressed, topic, file | 3), 0);
}

TEST_F(HelpReaderTest, SameTopic) {
  const HelpContext file = reader_.help_open(write("same.hlp", three_topics().bytes()));
  const HelpContext other = reader_.help_open(write("other.hlp", [] {
    FixtureDatabase db = three_topics();
    // Its own header name keeps this database distinct from the first, which has the same topics
    // and contexts.
    db.file_name = "OTHER";
    return db.bytes();
  }()));
  EXPECT_TRUE(reader_.help_same_topic(file | 2, file | 3)) << "two context strings of topic 1";
  EXPECT_TRUE(reader_.help_same_topic(file | 2, file | 0x8001)) << "a context and its topic number";
  EXPECT_FALSE(reader_.help_same_topic(file | 1, file | 2));
  EXPECT_FALSE(reader_.help_same_topic(file | 1, other | 1)) << "another database";
  // The fixture has four contexts, so 9 and 10 both lead nowhere. Two failed lookups do not count
  // as the same topic.
  EXPECT_FALSE(reader_.help_same_topic(file | 9, file | 10)) << "contexts that name no topic";
}

TEST(HelpHistory, KeepsTheLastTwentyDistinctSteps) {
  HelpReader reader;
  // An empty history answers 0, which serves as "no step" since it is no valid context value.
  EXPECT_EQ(reader.help_history_pop(), 0u);
  reader.help_history_push(5);
  reader.help_history_push(5);  // the same as the top: not stored again
  reader.help_history_push(6);
  EXPECT_EQ(reader.help_history_pop(), 6u);
  EXPECT_EQ(reader.help_history_pop(), 5u);
  EXPECT_EQ(reader.help_history_pop(), 0u);
  reader.help_history_push(5);  // the ring is empty, so 5 is stored though it was the old top
  EXPECT_EQ(reader.help_history_pop(), 5u);

  // Twenty steps fit, so pushing 1 to 25 overwrites 1 to 5 and leaves 25 down to 6 to be popped,
  // newest first.
  for (HelpContext v = 1; v <= 25; ++v) reader.help_history_push(v);
  for (HelpContext v = 25; v >= 6; --v) EXPECT_EQ(reader.help_history_pop(), v);
  EXPECT_EQ(reader.help_history_pop(), 0u) << "the five oldest were overwritten";

  reader.help_history_push(7);
  reader.help_history_clear();
  EXPECT_EQ(reader.help_history_pop(), 0u);
}

TEST_F(HelpReaderTest, ContextMarkedTextFiles) {
  // Mixes both line endings, and puts a blank and a tab after marker names to show that either
  // ends the name: "Second extra words" is found as "second".
  const std::string text =
      ">>intro\r\nFirst line\r\n\r\n>not a marker, a hidden line\r\nLast of intro\r\n"
      ">>Second extra words\nSecond topic\n"
      ">>third\tx\nThird\n";
  const HelpContext file = reader_.help_open(write("marked.txt", text));
  ASSERT_FALSE(help_open_failed(file));
  const HelpContext second = reader_.help_find_context("SECOND", file);
  ASSERT_NE(second, 0u);
  // A context in marked text is the marker's byte offset divided by 4. ">>Second" starts at byte
  // 68, giving 17. The third marker is at byte 102, which is no multiple of 4, so by the same rule
  // its context leads to byte 100 and the reader has to move on to the marker.
  EXPECT_EQ(second & 0xFFFF, text.find(">>Second") / 4);
  EXPECT_EQ(lines_of(test::load_topic(reader_, second)), (std::vector<std::string>{"Second topic"}));
  // The empty line comes back as a single blank, and the line starting with one '>' is left out.
  EXPECT_EQ(lines_of(test::load_topic(reader_, reader_.help_find_context("intro", file))),
            (std::vector<std::string>{"First line", " ", "Last of intro"}));
  EXPECT_EQ(lines_of(test::load_topic(reader_, reader_.help_find_context("third", file))),
            (std::vector<std::string>{"Third"}));
  // Marked text gives no answer to an empty name, unlike a plain text file, where that name stands
  // for the whole file.
  EXPECT_EQ(reader_.help_find_context("", file), 0u);
  EXPECT_EQ(reader_.help_find_context("sec", file), 0u) << "whole names only";
  EXPECT_EQ(reader_.help_find_context("not", file), 0u) << "a single '>' is no marker";
}

TEST_F(HelpReaderTest, PlainTextFiles) {
  // The row of dots gives the file enough length: the first two lines are 46 bytes, which would be
  // refused as a truncated header, and with the dots it has 107.
  const std::string text = "A plain text file of help,\nread as one topic.\n" + std::string(60, '.') + "\n";
  const HelpContext file = reader_.help_open(write("plain.txt", text));
  ASSERT_FALSE(help_open_failed(file));
  EXPECT_EQ(reader_.help_find_context("anything", file), 0u);
  const HelpContext whole = reader_.help_find_context("", file);
  EXPECT_EQ(whole, file | 1);
  EXPECT_EQ(lines_of(test::load_topic(reader_, whole)),
            (std::vector<std::string>{"A plain text file of help,", "read as one topic.", std::string(60, '.')}));
}

// Every byte of a small database set to each of a few values: whatever the damage, every call
// answers within its buffers and whatever lines come back keep to their bounds.
TEST_F(HelpReaderTest, SurvivesDamageToAnyByte) {
  FixtureDatabase db = three_topics();
  db.keywords = {"alpha", "beta"};
  // Covers a control line, attribute runs and a link in one topic. Link columns start at 1 and
  // include both ends, so 5 to 12 spans "{coupon}".
  db.topics[0] = stored_lines(test::cat({line(":r nxt 1004"), line("See {coupon}.", {{0, 4}, {2, 8}}, {{5, 12, "coupon"}})}));
  const Bytes good = db.bytes();
  int readable = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
      Bytes bytes = good;
      bytes[at] = value;
      // The same file name is rewritten for every variant, so a reader kept from the previous
      // round would answer from its open database.
      HelpReader reader;
      const HelpContext file = reader.help_open(write("fuzz.hlp", bytes));
      // Refusing the file is an acceptable outcome, as is a topic that does not load. The checks
      // below apply to what does load.
      if (help_open_failed(file)) continue;
      for (const std::string name : {"contents", "coupon", "index"}) {
        auto topic = test::load_topic(reader, reader.help_find_context(name, file));
        if (topic.empty()) continue;
        ++readable;
        // Brings hidden lines into the count as well, so the loop also reads the ":r" line.
        help_show_control_lines(topic, true);
        for (int n = 1; n <= help_line_count(topic); ++n) {
          std::array<char, 256> text{};
          // A length byte counts itself, so a line has at most 254 characters, and the closing
          // zero makes 255.
          ASSERT_LE(help_line_text(topic, n, text), 255u);
          ASSERT_GT(help_line_text(topic, n, text), 0u) << "line " << n << " of a counted topic";
        }
        // Continuing one column past the link's end moves the search forward each time, which is
        // what lets the loop finish.
        for (auto link = help_next_link(topic, 1, 1); link; link = help_next_link(topic, link->line, link->end + 1)) {
          std::array<char, 256> text{};
          // Leaves out the closing zero, so a link may end on the last character but not beyond
          // it.
          const std::size_t length = help_line_text(topic, link->line, text) - 1;
          ASSERT_LE(static_cast<std::size_t>(link->end), length) << "byte " << at;
          ASSERT_GE(link->start, 1);
        }
      }
    }
  }
  // Guards against an empty success: if no variant loaded, none of the checks inside the loops
  // would have run.
  EXPECT_GT(readable, 0) << "some damage (in unused bytes) leaves topics readable";
}

}  // namespace
}  // namespace tarvelin
