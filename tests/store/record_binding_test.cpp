/*
 * Checks how a record bound to its field table is compared with a second copy, and how the
 * binding's message switch reaches the record-file layer. Both copies start out equal, so a
 * reported difference comes from the bytes a test changed in the copy.
 */
#include "store/record_binding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/security_record.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

class RecordBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_binding(binding_);
    binding_.fields = kSecurityFields;
    // The binding keeps this address, so filling screen_ afterwards still changes the record it
    // compares.
    binding_.record = reinterpret_cast<unsigned char*>(&screen_);
    binding_.record_length = sizeof screen_;
    screen_ = testing::make_security("T1", "Bill");
    image_ = screen_;
  }
  int differ() { return records_differ(binding_, reinterpret_cast<unsigned char*>(&image_)); }

  RecordBinding binding_;
  SecurityRecord screen_, image_;
};

TEST_F(RecordBindingTest, TextsCompareAsStringsOtherFieldsByBytes) {
  EXPECT_EQ(differ(), 0);
  // "T1" ends with its zero at id[2], so these bytes land in id[3] to id[5].
  std::memcpy(image_.id + 3, "xyz", 3);  // behind the terminator: not part of the text
  EXPECT_EQ(differ(), 0);
  image_.reserved[100] = 1;  // reserved is text too: a zero first byte ends it
  EXPECT_EQ(differ(), 0);

  // The first case turns "Bill" into "bill", so texts must compare case-sensitively.
  struct Case {
    const char* why;
    void (*change)(SecurityRecord&);
  } cases[] = {
      {"the description", [](SecurityRecord& r) { r.descript[0] = 'b'; }},
      {"the coupon", [](SecurityRecord& r) { r.coupon += 0.125; }},
      {"a date text", [](SecurityRecord& r) { r.maturity[5] = '6'; }},
      {"a date's year number", [](SecurityRecord& r) { r.dmaturity_y += 1; }},
      {"a version", [](SecurityRecord& r) { r.bond_version = 2.0f; }},
  };
  for (const Case& c : cases) {
    // Starting afresh keeps one case's change from hiding a miss in the next.
    image_ = screen_;
    c.change(image_);
    EXPECT_EQ(differ(), 1) << c.why;
  }
}

TEST_F(RecordBindingTest, SwitchingMessagesSwitchesTheLayersMessages) {
  set_binding_messages(binding_, false);
  EXPECT_EQ(binding_.messages, 0);
  EXPECT_TRUE(messages_off());
  set_binding_messages(binding_, true);
  EXPECT_EQ(binding_.messages, 1);
  EXPECT_FALSE(messages_off());
}

}  // namespace
}  // namespace tarvelin
