/*
 * Puts a thin layer between SQLite and its default VFS that can refuse, count or pass on file
 * calls. The constructor copies the default VFS, swaps in Open and GetLastError and registers the
 * copy as the default; Open then gives each file the method table here, whose functions forward to
 * the real file behind it. The switches are reached through one global pointer, so one instance
 * may live at a time: a second would take this layer for the real one.
 */
#include "faulty_files.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstring>

namespace engine::testing {

namespace {

// Null while no instance lives, so each use checks it first.
FaultyFiles* g_faults = nullptr;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Our file: the methods table first, the system file right after it.
struct File {
  // Must stay the first member: SQLite hands back a pointer to base, and Real casts it to File.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real;
}

// Also counts the refusal, so refusedWrites includes truncations as well as writes.
bool RefuseWrite() {
  if (!g_faults || !g_faults->diskFull) return false;
  ++g_faults->refusedWrites;
  return true;
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (RefuseWrite()) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (RefuseWrite()) return SQLITE_FULL;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (g_faults) {
    // Counted before the real sync runs, so one that fails counts too.
    ++(std::this_thread::get_id() == g_faults->maker ? g_faults->syncsHere
                                                     : g_faults->syncsElsewhere);
  }
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  // The WAL index lives in a file beside the database: none in a read-only folder.
  if (g_faults && g_faults->readOnlyFolder) return SQLITE_CANTOPEN;
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// The entries go by position. The leading 3 is the interface version, which tells SQLite that the
// shared-memory and the fetch entries are present.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite closes a file after a failed open if its methods are set; null means an early return
  // leaves nothing to close.
  file->base.pMethods = nullptr;
  // The real file's bytes start right after ours; the constructor enlarges szOsFile to make room
  // for them.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Tells the save itself from its journal and WAL, which the two read-only switches treat
  // differently.
  const bool mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  // A read-only folder lets no new file in (the journal, the WAL); the save itself is there.
  if (g_faults && g_faults->readOnlyFolder && !mainDb && (flags & SQLITE_OPEN_CREATE) && name &&
      access(name, F_OK) != 0)
    return SQLITE_CANTOPEN;
  const bool noWrites = g_faults && g_faults->readOnlyFile;
  if (mainDb && noWrites && (flags & SQLITE_OPEN_READWRITE)) {
    // CREATE has to go together with READWRITE, as SQLite allows it only with that flag. A missing
    // save then fails to open.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  // SQLite may pass a null outFlags; the real layer still gets somewhere to write.
  int ignored = 0;
  const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags ? outFlags : &ignored);
  // Depends on the real file's methods and not on rc, so a failed open that still needs closing
  // reaches the real xClose.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  if (rc == SQLITE_OK && outFlags && mainDb && noWrites) {
    *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
  }
  return rc;
}

// Supplies the errno that fits the simulated fault, since no system call failed. A full disk wins
// if both switches are on.
int GetLastError(sqlite3_vfs*, int size, char* out) {
  if (g_faults && g_faults->diskFull) return ENOSPC;
  if (g_faults && g_faults->readOnlyFolder) return EACCES;
  return g_real->xGetLastError(g_real, size, out);
}

}  // namespace

FaultyFiles::FaultyFiles() {
  g_real = sqlite3_vfs_find(nullptr);
  g_vfs = *g_real;
  // The copied link belongs to SQLite's list of the real VFS; registering sets a new one.
  g_vfs.pNext = nullptr;
  g_vfs.zName = "bh_faulty";
  // SQLite allocates this many bytes per open file: our struct plus whatever the real layer needs.
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
  g_vfs.xOpen = Open;
  g_vfs.xGetLastError = GetLastError;
  // Set before the layer is registered, so the first open already sees the switches.
  g_faults = this;
  sqlite3_vfs_register(&g_vfs, 1);
}

FaultyFiles::~FaultyFiles() {
  sqlite3_vfs_unregister(&g_vfs);
  // Registering a VFS that is already known just makes it the default again.
  sqlite3_vfs_register(g_real, 1);
  g_faults = nullptr;
}

}  // namespace engine::testing
