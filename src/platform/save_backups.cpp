// The save file's backups: the last few full saves, each a whole SQLite file beside the save.
#include "platform/save_store.h"

#ifndef SKYCITY_NO_SQLITE
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky {

namespace fs = std::filesystem;

namespace {

const char* const kBackupInfix = ".backup-";
// The part after the dash is not a number, so backup_files() passes over an unfinished copy under
// this name.
const char* const kBackupNew = ".backup-new";

struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};
// Declared after its Db in read_backup(), so it is finalized first; sqlite3_close refuses a
// connection that still has statements open.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

std::string errno_text() { return std::strerror(errno); }

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SaveStoreError("cannot read " + path + ": " + errno_text());
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw SaveStoreError("cannot read " + path + ": " + errno_text());
  return std::move(out).str();
}

// Makes a rename in the folder last; some file systems cannot sync a folder, and the rename
// stands all the same.
void sync_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Folds a read failure into the problem text, so one unreadable backup shows up in the list with a
// reason and does not stop backups() with an exception.
std::string file_problem(const std::string& path) {
  try {
    return save_file_problem(read_whole(path));
  } catch (const SaveStoreError&) {
    return "存档文件无法读取。";
  }
}

}  // namespace

std::string SqliteSaveBackend::folder() const {
  auto dir = fs::path(path_).parent_path();
  return dir.empty() ? "." : dir.string();
}

std::vector<SqliteSaveBackend::BackupFile> SqliteSaveBackend::backup_files() const {
  std::vector<BackupFile> out;
  std::string prefix = fs::path(path_).filename().string() + kBackupInfix;
  std::error_code ec;
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    // At most 18 digits keeps the number below 10^18, which fits 64 bits, so stoull cannot
    // overflow. The digit test also drops the temporary copy's name.
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    out.push_back({name, std::stoull(digits)});
  }
  // Compared as numbers: backup 10 comes before 9, where a comparison of names would put 9 first.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.number > b.number; });
  return out;
}

void SqliteSaveBackend::back_up() {
  try {
    // No save is created here. A failure to open is passed on as SaveDamagedError, the type
    // restore_backup() catches to set the save aside.
    open(false);
  } catch (const SaveStoreError& e) {
    throw SaveDamagedError(e.what());
  }
  if (!db_) return;
  if (read_only_) throw SaveStoreError("save file " + path_ + " cannot be written (read-only)");
  auto step = [this](const char* what) {
    if (backup_step) backup_step(what);
  };
  const std::string next = path_ + kBackupNew;
  // Callers build the reason before the call, so errno is read before unlink can change it. This
  // does not return.
  auto fail = [&](const std::string& why) {
    ::unlink(next.c_str());
    throw SaveStoreError("cannot back up save file " + path_ + ": " + why);
  };
  // What a kill left of an earlier try never counts; start over.
  ::unlink(next.c_str());
  {
    // This block closes the copy before its header is patched and its bytes are checked below.
    Db dest;
    if (sqlite3_open_v2(next.c_str(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      fail(sqlite3_errmsg(dest.db));
    // The copy needs no journal of its own: it counts only once checked, synced and renamed.
    sqlite3_exec(dest.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(dest.db, "main", db_, "main");
    if (!copy) fail(sqlite3_errmsg(dest.db));
    // Copies 32 pages at a time until something other than SQLITE_OK comes back. A 70-page save
    // takes three steps, 32, 32 and 6; the last returns SQLITE_DONE, so the hook runs twice.
    int rc;
    while ((rc = sqlite3_backup_step(copy, 32)) == SQLITE_OK) step("copying");
    sqlite3_backup_finish(copy);
    // A page the save cannot give back is damage in the save itself.
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
      ::unlink(next.c_str());
      throw SaveDamagedError("save file " + path_ + " is damaged: " + sqlite3_errstr(rc));
    }
    if (rc != SQLITE_DONE) fail(sqlite3_errstr(rc));
  }
  // The copy says write-ahead mode, as the save does; a backup is one plain file (the two
  // header bytes that say so), so reading it never makes a log beside it.
  {
    int fd = ::open(next.c_str(), O_WRONLY | O_CLOEXEC);
    const unsigned char plain[2] = {1, 1};
    if (fd < 0) fail(errno_text());
    // The sync stands in for the one switched off during the copy: the bytes must be on disk
    // before the rename makes them count.
    bool ok = ::pwrite(fd, plain, 2, 18) == 2 && ::fsync(fd) == 0;
    // Taken before close, which may set errno itself.
    std::string why = errno_text();
    ::close(fd);
    if (!ok) fail(why);
  }
  step("copied");
  // Reads the file back from its path, so what is checked is the finished file, patched header
  // included.
  if (auto problem = file_problem(next); !problem.empty()) {
    ::unlink(next.c_str());
    throw SaveDamagedError("save file " + path_ + " gave a backup that fails its check: " + problem);
  }
  step("checked");
  auto kept = backup_files();
  // With 7, 6 and 5 kept the new one is 8; with none it is 1.
  std::uint64_t number = kept.empty() ? 1 : kept.front().number + 1;
  std::string name = fs::path(path_).filename().string() + kBackupInfix + std::to_string(number);
  std::string target = (fs::path(folder()) / name).string();
  if (::rename(next.c_str(), target.c_str()) != 0) fail(errno_text());
  sync_folder(folder());
  step("renamed");
  kept.insert(kept.begin(), {name, number});
  // The new backup is in place before an old one goes. From 8, 7, 6, 5 the loop starts at index 3
  // and removes 5.
  for (std::size_t i = kBackupsKept; i < kept.size(); ++i)
    ::unlink((fs::path(folder()) / kept[i].name).c_str());
}

std::vector<SaveBackup> SqliteSaveBackend::backups() {
  std::vector<SaveBackup> out;
  auto files = backup_files();
  if (files.size() > kBackupsKept) files.resize(kBackupsKept);
  for (auto& f : files) {
    SaveBackup b;
    b.name = f.name;
    b.number = f.number;
    std::string path = (fs::path(folder()) / f.name).string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) b.written = st.st_mtime;
    b.problem = file_problem(path);
    out.push_back(std::move(b));
  }
  return out;
}

std::string SqliteSaveBackend::kept_backup(const std::string& name) const {
  auto files = backup_files();
  if (files.size() > kBackupsKept) files.resize(kBackupsKept);
  // The name must equal a listed file name, so a name with a folder part in it matches nothing.
  if (std::none_of(files.begin(), files.end(), [&](auto& f) { return f.name == name; }))
    throw SaveStoreError("no backup " + name + " beside " + path_);
  return (fs::path(folder()) / name).string();
}

std::map<std::string, StoredValue> SqliteSaveBackend::read_backup(const std::string& name) {
  std::string path = kept_backup(name);
  if (auto problem = file_problem(path); !problem.empty()) throw SaveStoreError(name + ": " + problem);
  // Read only: nothing is written beside a backup by looking at it.
  Db db;
  if (sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw SaveStoreError("cannot read backup " + path + ": " + sqlite3_errmsg(db.db));
  Stmt st;
  if (sqlite3_prepare_v2(db.db, "SELECT key, type, layout, value FROM save", -1, &st.s, nullptr) != SQLITE_OK)
    throw SaveStoreError("cannot read backup " + path + ": " + sqlite3_errmsg(db.db));
  std::map<std::string, StoredValue> rows;
  auto text = [&](int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st.s, col));
    return std::string(p ? p : "");
  };
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) rows[text(0)] = StoredValue{text(1), text(3), sqlite3_column_int(st.s, 2)};
  if (rc != SQLITE_DONE) throw SaveStoreError("cannot read backup " + path + ": " + sqlite3_errmsg(db.db));
  return rows;
}

void SqliteSaveBackend::restore_backup(const std::string& name) {
  // Read into memory first, because back_up() may delete this very file: restoring 5 out of 7, 6,
  // 5 makes 8 and drops 5.
  std::string bytes = read_whole(kept_backup(name));
  if (auto problem = save_file_problem(bytes); !problem.empty()) throw SaveStoreError(name + ": " + problem);
  if (read_only_ || ::access(folder().c_str(), W_OK) != 0)
    throw SaveStoreError("save file " + path_ + " cannot be written (read-only)");
  // The save it replaces is kept: as the newest backup, or aside whole when it is damaged.
  try {
    // With no save yet this does nothing and the restore goes on. Failures other than damage pass
    // through, and the current save stays.
    back_up();
  } catch (const SaveDamagedError& e) {
    spdlog::warn("{}: kept aside as {}.damaged", e.what(), path_);
    close();
    // The log moves under the matching name, so SQLite still finds it beside the damaged file.
    // Often there is no log, hence ENOENT is accepted.
    for (const char* suffix : {"", "-wal"}) {
      std::string from = path_ + suffix, to = path_ + ".damaged" + suffix;
      ::unlink(to.c_str());
      if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
        throw SaveStoreError("cannot keep damaged save file " + path_ + " aside: " + errno_text());
    }
  }
  replace_file(bytes);
}

}  // namespace sky

#endif  // SKYCITY_NO_SQLITE
