// The calculator under a comma-decimal locale, as a German user's environment gives it
// (LC_ALL=de_DE.UTF-8, whose numbers read "4,25"): the test switches the process to that locale
// and then runs the program's own start-up of its locale, as main does. A Treasury bill typed at
// 4.25 must show and price at 4.25, and its Save and Load must give back the same field texts.
// The locale is the system's when it is installed, else generated with localedef into a
// temporary folder named by LOCPATH; without either the test is skipped with a message.
#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "calculator_fixture.h"
#include "forms/program_locale.h"
#include "screens/main_fields.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "tests/store/store_test_support.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// The comma-decimal locale for the whole test program: found or generated once, removed at the
// end. `usable` says whether setlocale accepts it.
struct CommaLocale {
  bool usable = false;
  std::string why_not;
  fs::path folder;  // the generated locale's folder, when one was generated

  void find_or_make() {
    if (std::setlocale(LC_ALL, kCommaLocale) != nullptr) {
      usable = true;
    } else {
      make();
    }
    std::setlocale(LC_ALL, "C");
  }

  void make() {
    std::string pattern = (fs::temp_directory_path() / "tarvelin-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      why_not = "no temporary folder for the locale";
      return;
    }
    folder = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / kCommaLocale).string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());  // warnings give a non-zero status; setlocale decides
    setenv("LOCPATH", folder.c_str(), 1);
    usable = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
    if (!usable) why_not = "localedef could not make " + std::string(kCommaLocale) + " (status " + std::to_string(status) + ")";
  }

  void remove() {
    if (folder.empty()) return;
    unsetenv("LOCPATH");
    std::error_code ignored;  // a leftover folder in the temporary folder is harmless
    fs::remove_all(folder, ignored);
  }
};

CommaLocale comma_locale;

class CommaLocaleTest : public CalculatorTest {
 protected:
  static void SetUpTestSuite() { comma_locale.find_or_make(); }
  static void TearDownTestSuite() { comma_locale.remove(); }

  void SetUp() override {
    if (!comma_locale.usable) GTEST_SKIP() << "no comma-decimal locale: " << comma_locale.why_not;
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    setenv("LC_ALL", kCommaLocale, 1);
    ASSERT_NE(std::setlocale(LC_ALL, kCommaLocale), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale must write a decimal comma";
    ASSERT_TRUE(use_program_locale());
    CalculatorTest::SetUp();
  }
  void TearDown() override {
    if (!comma_locale.usable) return;
    CalculatorTest::TearDown();
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    fs::current_path(previous_);
  }

  // What the database holds under the Security ID, read without any message.
  SecurityRecord stored(const char* id) {
    SecurityRecord r{};
    set_messages_off(true);
    const int handle = open_file(kDatabaseName, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                                 kKeyedStoreDriver);
    std::memcpy(r.id, id, std::strlen(id));
    if (handle >= 0) {
      select_key(handle, kSecurityIdKey, MATCH_EXACT, 0);
      if (find_rec(handle, &r) != RF_OK) ADD_FAILURE() << id << " is not stored";
      close_file(handle);
    }
    set_messages_off(false);
    return r;
  }

  // The last snapshot of the main form before `form` was left for another one.
  const Snapshot& last_on(int form) const {
    const Snapshot* last = nullptr;
    for (const Snapshot& s : snapshots)
      if (s.form == form && !s.shows("Exit the TARVELIN?")) last = &s;
    if (last == nullptr) ADD_FAILURE() << "form " << form << " never waited for a key";
    return last ? *last : snapshots.front();
  }

  testing::TempDir dir_;
  fs::path previous_;
};

TEST_F(CommaLocaleTest, ATreasuryBillAt425IsPricedSavedAndLoadedAt425) {
  // Only the character type follows the user; numbers keep their point.
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");

  // Type 0 by its quick key, settled 2 January and maturing 2 April 1992, discount rate 4.25:
  // 100 - 4.25 × 91 / 360 = 98.9256944, and .9256944 × 32 = 29.62 32nds.
  console.keys({'0'});
  for (const char* keys_typed : {"010292", "040292", "4.25"}) {
    for (const char* p = keys_typed; *p != 0; ++p) console.keys({*p});
    console.keys({keys::Enter});
  }
  console.keys({keys::Enter, keys::F6});  // Discount from the basis list, then Calculate
  // Save as T1 "Bill" (creating the database), clear, and load T1 again.
  console.keys({keys::F2, 'Y', 'T', '1', keys::Enter, 'B', 'i', 'l', 'l', keys::Enter, keys::F10});
  console.keys({keys::F5, keys::Enter, 'T', '1', keys::Enter});
  run_and_exit();

  const Snapshot& priced = first_on(2, 9);  // the Save form opens over the priced screen
  EXPECT_EQ(priced.text(16, 17, 12), "  98.9256944");
  EXPECT_EQ(priced.text(16, 31, 13), "(29.62 32nds)");
  EXPECT_EQ(priced.text(17, 19, 10), "    4.250%");
  EXPECT_EQ(priced.text(7, 24, 10), "4.2500000 ") << "the trade value as Calculate shows it";

  const SecurityRecord saved = stored("T1");
  EXPECT_EQ(double{saved.tradevalue}, 4.25);
  EXPECT_EQ(std::string(saved.maturity, 6), "920402");

  EXPECT_TRUE(run_state().record_current);
  EXPECT_EQ(double{record().tradevalue}, 4.25);
  const Snapshot& loaded = last_on(2);  // form 2: a discount security
  EXPECT_EQ(loaded.text(11, 3, 2), "T1");
  EXPECT_EQ(loaded.text(7, 24, 10), "4.25      ") << "the trade value as it was stored";
  EXPECT_EQ(std::string(record().maturity, 6), "920402");
}

}  // namespace
}  // namespace tarvelin
