// The program's command line: what each set of arguments asks for, and what the answer prints on
// which stream with which exit status.
#include "screens/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarvelin_version.h"

namespace tarvelin {
namespace {

// A stream into memory, read back as text.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    // Closing comes first, since it flushes the last output and may move the buffer; data_ is then
    // the caller's to free.
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() const { return file_; }
  std::string text() {
    // data_ and size_ are current only after a flush or a close; the stream stays open, so more
    // can be printed later.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  // Declared ahead of file_, because members are initialised in this order and open_memstream must
  // not have its results overwritten by these initial values.
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// What a command line led to; a status of -1 with both texts empty stands for Run, where nothing
// is answered.
struct Answer {
  int status;
  std::string out, err;
};

Answer answer(std::vector<const char*> args, int window_start = 1976) {
  // The tests list what the user types, so the program's name is added here as argv[0].
  args.insert(args.begin(), "tarvelin");
  MemoryStream out, err;
  const int argc = static_cast<int>(args.size());
  const CommandLineAction action = read_command_line(argc, args.data());
  if (action == CommandLineAction::Run) return {-1, "", ""};
  const int status = answer_command_line(action, argc, args.data(), window_start, out.file(), err.file());
  return {status, out.text(), err.text()};
}

TEST(CommandLine, EachSetOfArgumentsAsksForOneThing) {
  // An empty string still counts as an argument, so {""} is Misuse where {} is Run; two options
  // valid alone are Misuse together.
  struct Case {
    std::vector<const char*> args;
    CommandLineAction want;
  } cases[] = {
      {{}, CommandLineAction::Run},
      {{"--help"}, CommandLineAction::Help},
      {{"-h"}, CommandLineAction::Help},
      {{"--version"}, CommandLineAction::Version},
      {{"--verbose"}, CommandLineAction::Misuse},
      {{"-v"}, CommandLineAction::Misuse},
      {{"BONDTYPE"}, CommandLineAction::Misuse},
      {{""}, CommandLineAction::Misuse},
      {{"--help", "--version"}, CommandLineAction::Misuse},
      {{"--version", "extra"}, CommandLineAction::Misuse},
  };
  for (Case& c : cases) {
    std::vector<const char*> argv{"tarvelin"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(read_command_line(static_cast<int>(argv.size()), argv.data()), c.want)
        << (c.args.empty() ? "no arguments" : c.args[0]) << " and " << c.args.size() << " argument(s)";
  }
}

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const Answer a = answer({option});
    EXPECT_EQ(a.status, 0) << option;
    EXPECT_EQ(a.out, usage_text()) << option;
    EXPECT_EQ(a.err, "") << option;
  }
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(usage_text().rfind("Usage: tarvelin [--help | --version]\n", 0), 0u);
}

TEST(CommandLine, VersionPrintsTheVersionAndTheTwoDigitYearWindow) {
  const Answer a = answer({"--version"}, 1976);
  EXPECT_EQ(a.status, 0);
  std::string expected = "tarvelin ";
  expected += kTarvelinVersion;
  expected += "\nTwo-digit years: 00 to 99 mean 1976 to 2075 (from fifty years before this year).\n";
  EXPECT_EQ(a.out, expected);
  EXPECT_EQ(a.err, "");
  // A second window shows that both years follow window_start: 2001 + 99 = 2100, as 1976 + 99 =
  // 2075 above.
  EXPECT_NE(answer({"--version"}, 2001).out.find("mean 2001 to 2100"), std::string::npos);
}

TEST(CommandLine, MisuseNamesTheArgumentThenPrintsTheUsageOnStandardError) {
  // An unknown argument is reported ahead of the count: "--help prices.csv" names prices.csv,
  // while two known options get the message about the number.
  struct Case {
    std::vector<const char*> args;
    const char* first_line;
  } cases[] = {
      {{"--verbose"}, "tarvelin: unknown argument \"--verbose\"\n"},
      {{"--help", "prices.csv"}, "tarvelin: unknown argument \"prices.csv\"\n"},
      {{"--help", "--version"}, "tarvelin: one argument at the most\n"},
  };
  for (const Case& c : cases) {
    const Answer a = answer(c.args);
    EXPECT_EQ(a.status, 2) << c.first_line;
    EXPECT_EQ(a.out, "") << c.first_line;
    EXPECT_EQ(a.err, c.first_line + usage_text());
  }
}

}  // namespace
}  // namespace tarvelin
