// A VFS for tests that stands in front of SQLite's own, as SQLite's own tests do, and fails the
// Nth call of one kind: a read, a write, a sync, a lock or an open of any file of any connection
// made while it is installed (database files, journals, the super-journal of a change over both
// files). A write fails as an I/O error or, for a full disk, as SQLITE_FULL. Every other call, and
// every call while it is not armed, goes to SQLite's default VFS unchanged. One at a time; not
// thread-safe.
#pragma once

#include <sqlite3.h>

namespace tarvelin::testing {

enum class Fault { read, write, full_disk, sync, lock, open };

const char* fault_name(Fault fault);

class FaultyVfs {
 public:
  // Installs the VFS as SQLite's default for the connections opened from now on.
  FaultyVfs();
  // Puts the default VFS back. Requires: no connection made through it is open.
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // From now on the nth call of the fault's kind (from 1) fails, and with persistent every one
  // after it too, until disarm(). The count starts afresh.
  void arm(Fault fault, int nth, bool persistent);
  void disarm();
  // A call failed since the last arm().
  bool struck() const;
};

}  // namespace tarvelin::testing
