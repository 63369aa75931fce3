// The steps that make the sample security database of the files test: adds of every kind of
// record the keyed store must keep byte for byte (quotes, a 9-character ID without terminator,
// bytes left behind a shorter ID, equal descriptions), an update that changes both keys and a
// delete. tests/store/data/made_before_split holds the pair these steps made with the driver as
// it was before the keyed store was split over back ends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin::testing {

// The securities the sample database holds at the end, in Security ID order.
inline std::vector<SecurityRecord> sample_securities() {
  SecurityRecord quoted = make_security("O'B\"1", "O'Brien \"quoted\"; --");
  SecurityRecord full = make_security("ABCDEFGHI", "Nine characters fill the ID");
  SecurityRecord trailing = make_security("H400", "Same description");
  std::memcpy(trailing.id + 5, "\0ZZ", 3);
  trailing.reserved[0] = 0x7f;
  SecurityRecord renamed = make_security("M500", "Same description", 6.25);
  std::memcpy(renamed.settle, "991231", 6);
  return {full, trailing, renamed, quoted};
}

// Makes the sample database under path (path.DAT and path.K01) through the record-file layer.
// Requires: the keyed-store driver is installed and started.
inline void make_sample_database(const std::string& path) {
  const int handle = open_file(path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                               kKeyedStoreDriver);
  ASSERT_GE(handle, 0);
  std::vector<SecurityRecord> all = sample_securities();
  SecurityRecord gone = make_security("D200", "Deleted later");
  SecurityRecord before_rename = make_security("C300", "Renamed later");
  for (SecurityRecord* r : {&all[3], &gone, &all[0], &before_rename, &all[1]}) {
    ASSERT_EQ(add_rec(handle, r), RF_OK);
  }
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord found = make_security("C300", "");
  ASSERT_EQ(find_rec(handle, &found), RF_OK);
  ASSERT_EQ(update_rec(handle, &all[2]), RF_OK);
  found = make_security("D200", "");
  ASSERT_EQ(find_rec(handle, &found), RF_OK);
  ASSERT_EQ(delete_rec(handle, &found), RF_OK);
  ASSERT_EQ(close_file(handle), RF_OK);
}

}  // namespace tarvelin::testing
