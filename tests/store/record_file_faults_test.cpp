// The record-file layer's own handling of a driver that fails, swept as the files' faults are:
// a script of the layer's operations runs over the keyed-store driver behind a failing table
// (failing_driver.h) once for every call it makes to the driver, that call answering each of the
// layer's failure statuses in turn. The operation answers the status and shows the layer's
// message with its tag, or nothing where the layer shows nothing; a read that met "locked" tries
// again and succeeds; the answer of an unlock after a change changes nothing; the run ends with
// status 1 where the layer says so (a failed start, a file found not open); and afterwards the
// same script goes through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "failing_driver.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::make_security;

constexpr int kFailingDriver = 3;

struct Script {
  std::string path;
  int handle = -1;
  SecurityRecord record{};
};

struct Step {
  const char* name;
  const char* tag;  // the tag of its report; nullptr where the layer shows nothing
  bool retried;     // tried again while the driver answers "locked"
  std::function<int(Script&)> run;
};

int add(Script& s, const char* id) {
  s.record = make_security(id, "Faulty");
  return add_rec(s.handle, &s.record);
}

const std::vector<Step> kScript = {
    {"init_file", nullptr, false, [](Script&) { return init_file("bond", nullptr, nullptr, kFailingDriver); }},
    {"open_file", "OPEN", false,
     [](Script& s) {
       s.handle = open_file(s.path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20, kFailingDriver);
       return s.handle < 0 ? s.handle : RF_OK;
     }},
    {"select_key", nullptr, false, [](Script& s) { return select_key(s.handle, kSecurityIdKey, MATCH_PARTIAL, 50); }},
    {"add_rec", "ADD", false, [](Script& s) { return add(s, "T1"); }},
    {"add_rec", "ADD", false, [](Script& s) { return add(s, "T2"); }},
    {"first_rec", "FRST", true, [](Script& s) { return first_rec(s.handle, &s.record); }},
    {"next_rec", "NEXT", true, [](Script& s) { return next_rec(s.handle, &s.record); }},
    {"last_rec", "LAST", true, [](Script& s) { return last_rec(s.handle, &s.record); }},
    {"prev_rec", "PREV", true, [](Script& s) { return prev_rec(s.handle, &s.record); }},
    {"select_key", nullptr, false, [](Script& s) { return select_key(s.handle, kSecurityIdKey, MATCH_EXACT, 50); }},
    {"find_rec", "FIND", true,
     [](Script& s) {
       s.record = make_security("T1", "");
       return find_rec(s.handle, &s.record);
     }},
    {"update_rec", "UPD", false,
     [](Script& s) {
       s.record.coupon = 9.5;
       return update_rec(s.handle, &s.record);
     }},
    {"lock_rec", "LOCK", true, [](Script& s) { return lock_rec(s.handle, &s.record); }},
    {"delete_rec", "DEL", false, [](Script& s) { return delete_rec(s.handle, &s.record); }},
    {"close_file", "CLOSE", false, [](Script& s) { return close_file(s.handle); }},
};

const int kStatuses[] = {RF_DRIVER_REPORTED, RF_NO_FILE,    RF_NOT_OPENED, RF_INDEX_CHANGED, RF_NOT_FOUND,
                         RF_DUPLICATE,       RF_NO_PRIOR,   RF_NO_MORE,    RF_LOCKED,        RF_NOT_LOCKED,
                         RF_NO_MORE_MATCHES, RF_TRANSACTION, RF_RECORD_CHANGED};

class RecordFileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    install_driver(kFailingDriver, testing::failing_driver(keyed_store_driver(), &fault_));
  }
  void TearDown() override {
    fault_ = {};
    close_all_files();
  }

  // Runs the script until a step meets the fault; the index of that step, or -1.
  int run_until_struck(Script& script, int& status) {
    for (size_t i = 0; i < kScript.size(); ++i) {
      status = kScript[i].run(script);
      if (fault_.struck != nullptr) return static_cast<int>(i);
      EXPECT_EQ(status, RF_OK) << kScript[i].name << " without a fault"
                               << (ui_.messages.empty() ? "" : ": " + ui_.messages.back());
    }
    return -1;
  }

  testing::RecordingUi ui_;
  testing::TempDir dir_{testing::memory_scratch_base()};
  testing::DriverFault fault_;
};

TEST_F(RecordFileFaultsTest, EveryFailingCallIsAnsweredAndToldAsTheLayerSays) {
  Script dry{dir_.file("DRY")};
  int status = RF_OK;
  ASSERT_EQ(run_until_struck(dry, status), -1);
  const int calls = fault_.calls;
  ASSERT_GT(calls, static_cast<int>(kScript.size()));
  int swept = 0;
  for (const int failure : kStatuses) {
    for (int nth = 1; nth <= calls; ++nth) {
      close_all_files();
      fault_ = {nth, failure, 0, nullptr};
      ui_.messages.clear();
      ui_.exit_statuses.clear();
      Script script{dir_.file("DB" + std::to_string(swept++))};
      const int at = run_until_struck(script, status);
      ASSERT_GE(at, 0) << "call " << nth << " was never made";
      const Step& step = kScript[static_cast<size_t>(at)];
      SCOPED_TRACE(std::string(step.name) + ": its call of " + fault_.struck + " answered " + std::to_string(failure));

      const bool ignored = std::string(fault_.struck) == "unlock";
      const bool tried_again = step.retried && failure == RF_LOCKED;
      if (ignored || tried_again) {
        EXPECT_EQ(status, RF_OK);
        EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
      } else {
        EXPECT_EQ(status, failure);
        if (step.tag != nullptr) {
          EXPECT_EQ(ui_.messages, std::vector<std::string>{file_error_message(failure, script.path, step.tag)});
        } else {
          EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
        }
      }
      const bool ends_run = !ignored && !tried_again &&
                            (at == 0 || (step.tag != nullptr && failure == RF_NOT_OPENED));
      EXPECT_EQ(ui_.exit_statuses, ends_run ? std::vector<int>{1} : std::vector<int>{});

      // Once the driver answers again, the whole script goes through.
      close_all_files();
      fault_ = {};
      ui_.messages.clear();
      Script again{dir_.file("DB" + std::to_string(swept++))};
      EXPECT_EQ(run_until_struck(again, status), -1);
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("%d failing calls swept: %d calls, each with %zu statuses\n", calls * 13, calls,
              std::size(kStatuses));
}

}  // namespace
}  // namespace tarvelin
