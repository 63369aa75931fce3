/*
 * Checks record_to_text and text_to_record, which carry one field between a packed record and the
 * text a screen edits. The fixture binds a single Sample to kSampleFields; shown() fills a text
 * from the record and returns it, while store() puts typed characters in the text and carries them
 * into the record. Both get their descriptor from field(), which wipes the one shared buffer, so a
 * descriptor made earlier loses its text. The tests set or read sample directly to check the far
 * side of each conversion.
 */
#include "store/field_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace tarvelin {
namespace {

// A small record with one field of every kind the screens bind, packed as stored records are
// (fields are copied out before they are compared).
#pragma pack(push, 1)
struct Sample {
  char name[9];
  int16_t count;
  int32_t big;
  float ratio;
  double rate;
  char date[6];
  uint32_t stamp;
  char plain[4];
};
#pragma pack(pop)

// Packing leaves no gaps, so count lies at 9, big at 11, rate at 19 and stamp at 33. offsetof
// follows the struct by itself, but the lengths are typed by hand and must be changed with it.
const FieldDef kSampleFields[] = {
    {"name", FIELD_TEXT, 9, offsetof(Sample, name), "xxxxxxxxx"},
    {"count", FIELD_INT16, 2, offsetof(Sample, count), "z9"},
    {"big", FIELD_INT32, 4, offsetof(Sample, big), "zzzzzzz9"},
    {"ratio", FIELD_REAL32, 4, offsetof(Sample, ratio), "zz9.99"},
    {"rate", FIELD_REAL64, 8, offsetof(Sample, rate), "-zzz9.999%"},
    {"date", FIELD_DATE_TEXT, 6, offsetof(Sample, date), "MM-DD-YY"},
    {"stamp", FIELD_DATE_SECONDS, 4, offsetof(Sample, stamp), "MM-DD-YY"},
    {"plain", FIELD_TEXT_PLAIN, 4, offsetof(Sample, plain), "xxxx"},
    {nullptr, 0, 0, 0, nullptr},
};
// Indexes into kSampleFields, so these must stay in the order of its rows.
enum { NAME, COUNT, BIG, RATIO, RATE, DATE, STAMP, PLAIN };

class FieldTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binding.fields = kSampleFields;
    binding.record = reinterpret_cast<unsigned char*>(&sample);
    binding.record_length = sizeof sample;
  }
  // The screen field of a record field: its picture, a fresh 81-character text.
  FieldDescriptor field(int index, const char* picture = nullptr) {
    FieldDescriptor f;
    f.picture = picture ? picture : kSampleFields[index].picture;
    f.width = static_cast<int16_t>(std::strlen(f.picture));
    std::memset(text, 0, sizeof text);
    f.text = text;
    return f;
  }
  std::string shown(int index, const char* picture = nullptr) {
    FieldDescriptor f = field(index, picture);
    record_to_text(f, binding, kSampleFields[index]);
    // Read through the descriptor, not the buffer: for FIELD_TEXT, record_to_text points f.text at
    // the record's own bytes.
    return f.text;
  }
  void store(int index, const char* typed, const char* picture = nullptr) {
    FieldDescriptor f = field(index, picture);
    // typed and its terminator must fit in kFieldTextCapacity characters.
    std::strcpy(text, typed);
    text_to_record(f, binding, kSampleFields[index]);
  }

  Sample sample{};
  RecordBinding binding{};
  char text[kFieldTextCapacity];
};

TEST_F(FieldTextTest, NumbersBecomeTextAndBack) {
  sample.count = -12;
  sample.big = 1234567;
  sample.ratio = 2.5f;
  sample.rate = 8.12549;
  EXPECT_EQ(shown(COUNT), "-12");
  EXPECT_EQ(shown(BIG), "1234567");
  EXPECT_EQ(shown(RATIO), "2.5") << "the picture's two decimals, trailing zeros dropped";
  EXPECT_EQ(shown(RATE), "8.125") << "rounded to the screen picture's three decimals";
  EXPECT_EQ(shown(RATE, "zzzzzzzzzz"), "8.12549") << "a picture without decimals gives five";

  store(COUNT, "7");
  store(BIG, "-40000");
  store(RATIO, "0.25");
  store(RATE, "4.0625");
  // The braces make an aligned copy: EXPECT_EQ takes its arguments by reference, and count sits at
  // the odd offset 9 of a packed struct.
  EXPECT_EQ(int{sample.count}, 7);
  EXPECT_EQ(int32_t{sample.big}, -40000);
  EXPECT_FLOAT_EQ(float{sample.ratio}, 0.25f);
  EXPECT_DOUBLE_EQ(double{sample.rate}, 4.0625);
  store(RATE, "");
  EXPECT_EQ(double{sample.rate}, 0) << "an empty number is 0";
}

TEST_F(FieldTextTest, DatesAreYearFirstInTheRecordAndInPictureOrderOnScreen) {
  std::memcpy(sample.date, "920102", 6);
  // The stored 92, 01, 02 comes out as 01, 02, 92: the order of the picture MM-DD-YY, without its
  // dashes.
  EXPECT_EQ(shown(DATE), "010292");
  store(DATE, "123199");
  EXPECT_EQ(std::string(sample.date, 6), "991231");
  store(DATE, "");
  EXPECT_EQ(std::string(sample.date, 6), std::string(6, '\0')) << "no date";
  EXPECT_EQ(shown(DATE), "");
  store(DATE, "133192");
  EXPECT_EQ(std::string(sample.date, 6), std::string(6, '\0')) << "month 13 is no date";
  store(DATE, "0102");
  EXPECT_EQ(std::string(sample.date, 6), std::string(6, '\0')) << "a part of a date is no date";

  store(STAMP, "070493");
  EXPECT_GT(uint32_t{sample.stamp}, 0u);
  EXPECT_EQ(shown(STAMP), "070493");
}

TEST_F(FieldTextTest, TextIsEditedInPlace) {
  std::memcpy(sample.name, "ABCDEFGHI", 9);  // fills its nine bytes: no terminator
  FieldDescriptor f = field(NAME);
  record_to_text(f, binding, kSampleFields[NAME]);
  // EXPECT_EQ on two char pointers compares addresses, which is the point here; a string
  // comparison would read past the nine bytes into count.
  EXPECT_EQ(f.text, sample.name) << "the field's text is the record's bytes";
  f.text[0] = 'Z';
  text_to_record(f, binding, kSampleFields[NAME]);
  EXPECT_EQ(std::string(sample.name, 9), "ZBCDEFGHI");
}

TEST_F(FieldTextTest, PlainTextIsNeitherFilledNorStored) {
  std::memcpy(sample.plain, "abcd", 4);
  FieldDescriptor f = field(PLAIN);
  std::strcpy(text, "keep");
  record_to_text(f, binding, kSampleFields[PLAIN]);
  EXPECT_STREQ(f.text, "keep");
  std::strcpy(text, "wxyz");
  text_to_record(f, binding, kSampleFields[PLAIN]);
  EXPECT_EQ(std::string(sample.plain, 4), "abcd");
}

}  // namespace
}  // namespace tarvelin
