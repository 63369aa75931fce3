/*
 * Puts itself in front of SQLite's default VFS so that a chosen read, write, sync, lock or open
 * can be made to fail. While a FaultyVfs exists, a connection opened without naming a VFS goes
 * through x_open, which lets the real VFS open the file and hands SQLite a table of forwarding
 * methods. The forwarders for the five kinds of call ask strikes() first and return an SQLite
 * error code without reaching the real file when it says so. What fails, and when, sits in one
 * file-wide state that arm() sets, so all open files count towards the same fault.
 */
#include "faulty_vfs.h"

#include <cstring>

namespace tarvelin::testing {
namespace {

struct Armed {
  bool on = false;
  Fault fault = Fault::read;
  int nth = 0;
  bool persistent = false;
  int calls = 0;
  bool struck = false;
};

Armed armed;
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs faulty_vfs;

// A file opened through the VFS: SQLite's own file follows it in the same allocation.
struct FaultyFile {
  // Must stay the first member: SQLite passes a pointer to this base, and real_of() casts it back
  // to the whole struct.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

// A full disk shows itself on writes, so that fault counts and strikes write calls; only the code
// returned differs.
bool kind_of(Fault fault, Fault call) {
  return fault == call || (fault == Fault::full_disk && call == Fault::write);
}

// True when this call is to fail.
bool strikes(Fault call) {
  // Calls of another kind, or made while disarmed, are not counted. With nth 3, writes 1 and 2
  // pass and write 3 fails; write 4 passes again unless the fault is persistent, when it and all
  // later ones fail.
  if (!armed.on || !kind_of(armed.fault, call)) return false;
  ++armed.calls;
  if (armed.calls == armed.nth || (armed.persistent && armed.calls > armed.nth)) {
    armed.struck = true;
    return true;
  }
  return false;
}

int error_of(Fault fault) {
  switch (fault) {
    case Fault::read: return SQLITE_IOERR_READ;
    case Fault::write: return SQLITE_IOERR_WRITE;
    case Fault::full_disk: return SQLITE_FULL;
    case Fault::sync: return SQLITE_IOERR_FSYNC;
    case Fault::lock: return SQLITE_IOERR_LOCK;
    case Fault::open: return SQLITE_CANTOPEN;
  }
  return SQLITE_IOERR;
}

int x_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int x_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (strikes(Fault::read)) return error_of(Fault::read);
  return real_of(f)->pMethods->xRead(real_of(f), buffer, amount, offset);
}
int x_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // Takes the armed fault, not Fault::write, so that a full disk answers SQLITE_FULL rather than
  // an I/O error.
  if (strikes(Fault::write)) return error_of(armed.fault);
  return real_of(f)->pMethods->xWrite(real_of(f), buffer, amount, offset);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) { return real_of(f)->pMethods->xTruncate(real_of(f), size); }
int x_sync(sqlite3_file* f, int flags) {
  if (strikes(Fault::sync)) return error_of(Fault::sync);
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int x_lock(sqlite3_file* f, int level) {
  if (strikes(Fault::lock)) return error_of(Fault::lock);
  return real_of(f)->pMethods->xLock(real_of(f), level);
}
int x_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); }
int x_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), offset, amount, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), offset, p);
}

// The methods of an opened file, of the version of SQLite's own file's methods.
sqlite3_io_methods methods_like(const sqlite3_io_methods* real) {
  sqlite3_io_methods m{};
  m.iVersion = real->iVersion;
  m.xClose = x_close;
  m.xRead = x_read;
  m.xWrite = x_write;
  m.xTruncate = x_truncate;
  m.xSync = x_sync;
  m.xFileSize = x_file_size;
  m.xLock = x_lock;
  m.xUnlock = x_unlock;
  m.xCheckReservedLock = x_check_reserved;
  m.xFileControl = x_file_control;
  m.xSectorSize = x_sector_size;
  m.xDeviceCharacteristics = x_device;
  // SQLite looks at iVersion before it uses the shared-memory and fetch methods, so they are set
  // only where the real file has them to forward to.
  if (real->iVersion >= 2) {
    m.xShmMap = x_shm_map;
    m.xShmLock = x_shm_lock;
    m.xShmBarrier = x_shm_barrier;
    m.xShmUnmap = x_shm_unmap;
  }
  if (real->iVersion >= 3) {
    m.xFetch = x_fetch;
    m.xUnfetch = x_unfetch;
  }
  return m;
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* faulty = reinterpret_cast<FaultyFile*>(file);
  // SQLite calls xClose after a failed open if pMethods is set, so it must be null before an
  // injected failure returns.
  faulty->base.pMethods = nullptr;
  faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
  if (strikes(Fault::open)) return error_of(Fault::open);
  const int rc = real_vfs->xOpen(real_vfs, name, faulty->real, flags, out_flags);
  // Tested instead of rc: a real open that fails but leaves methods behind still needs its xClose,
  // which then goes through the wrapper.
  if (faulty->real->pMethods != nullptr) {
    // One table of methods per version that SQLite's files use; they live as long as the test.
    static sqlite3_io_methods methods[4];
    const int version = faulty->real->pMethods->iVersion;
    if (methods[version].xClose == nullptr) methods[version] = methods_like(faulty->real->pMethods);
    faulty->base.pMethods = &methods[version];
  }
  return rc;
}

}  // namespace

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::read: return "read";
    case Fault::write: return "write";
    case Fault::full_disk: return "write to a full disk";
    case Fault::sync: return "sync";
    case Fault::lock: return "lock";
    case Fault::open: return "open";
  }
  return "";
}

FaultyVfs::FaultyVfs() {
  real_vfs = sqlite3_vfs_find(nullptr);
  faulty_vfs = *real_vfs;
  faulty_vfs.zName = "tarvelin-faulty";
  // SQLite allocates this many bytes for each file, so the sum leaves room for the real file that
  // x_open places right behind the wrapper.
  faulty_vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + real_vfs->szOsFile;
  faulty_vfs.xOpen = x_open;
  sqlite3_vfs_register(&faulty_vfs, 1);
}

FaultyVfs::~FaultyVfs() {
  disarm();
  sqlite3_vfs_unregister(&faulty_vfs);
  // Registering the real VFS again with 1 makes it the default once more.
  sqlite3_vfs_register(real_vfs, 1);
}

// Restarts the count and clears struck, so nth counts from this call on.
void FaultyVfs::arm(Fault fault, int nth, bool persistent) { armed = {true, fault, nth, persistent, 0, false}; }

void FaultyVfs::disarm() { armed.on = false; }

// Stays readable after disarm(), which leaves the result alone; the next arm() resets it.
bool FaultyVfs::struck() const { return armed.struck; }

}  // namespace tarvelin::testing
