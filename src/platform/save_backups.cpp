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
const char* const kBackupNew = ".backup-new";
const char* const kRestoreNew = ".restore-new";

struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};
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

// Why these bytes are not a whole save of this game, or "".
std::string bytes_problem(const std::string& bytes) {
  const std::string kForeign = "这不是天空之城的存档文件。";
  const std::string kDamaged = "存档文件已损坏。";
  if (bytes.size() < 512 || bytes.size() % 512 || bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
    return kForeign;
  Db db;
  if (sqlite3_open_v2(":memory:", &db.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return kDamaged;
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) return kDamaged;
  std::memcpy(copy, bytes.data(), bytes.size());
  copy[18] = copy[19] = 1;  // a file in the write-ahead mode reads as one file in memory
  if (sqlite3_deserialize(db.db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return kDamaged;
  auto one = [&](const char* sql, std::string& out) {
    Stmt st;
    if (sqlite3_prepare_v2(db.db, sql, -1, &st.s, nullptr) != SQLITE_OK) return false;
    out.clear();
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
      if (!out.empty()) out += ',';
      out += p ? p : "";
    }
    return rc == SQLITE_DONE;
  };
  std::string v;
  if (!one("PRAGMA integrity_check", v) || v != "ok") return kDamaged;
  if (!one("SELECT name FROM pragma_table_info('save') ORDER BY cid", v)) return kDamaged;
  if (v != "key,type,layout,value") return kForeign;
  if (!one("SELECT count(*) FROM save WHERE typeof(key) != 'text' OR typeof(type) != 'text'"
           " OR typeof(layout) != 'integer' OR typeof(value) != 'text' OR json_valid(value) = 0",
           v) ||
      v != "0")
    return kDamaged;
  if (!one("SELECT count(*) FROM save", v)) return kDamaged;
  if (v == "0") return "这个存档文件是空的。";
  return "";
}

std::string file_problem(const std::string& path) {
  try {
    return bytes_problem(read_whole(path));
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
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    out.push_back({name, std::stoull(digits)});
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.number > b.number; });
  return out;
}

void SqliteSaveBackend::back_up() {
  try {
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
  auto fail = [&](const std::string& why) {
    ::unlink(next.c_str());
    throw SaveStoreError("cannot back up save file " + path_ + ": " + why);
  };
  // What a kill left of an earlier try never counts; start over.
  ::unlink(next.c_str());
  {
    Db dest;
    if (sqlite3_open_v2(next.c_str(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      fail(sqlite3_errmsg(dest.db));
    // The copy needs no journal of its own: it counts only once checked, synced and renamed.
    sqlite3_exec(dest.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(dest.db, "main", db_, "main");
    if (!copy) fail(sqlite3_errmsg(dest.db));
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
    bool ok = ::pwrite(fd, plain, 2, 18) == 2 && ::fsync(fd) == 0;
    std::string why = errno_text();
    ::close(fd);
    if (!ok) fail(why);
  }
  step("copied");
  if (auto problem = file_problem(next); !problem.empty()) {
    ::unlink(next.c_str());
    throw SaveDamagedError("save file " + path_ + " gave a backup that fails its check: " + problem);
  }
  step("checked");
  auto kept = backup_files();
  std::uint64_t number = kept.empty() ? 1 : kept.front().number + 1;
  std::string name = fs::path(path_).filename().string() + kBackupInfix + std::to_string(number);
  std::string target = (fs::path(folder()) / name).string();
  if (::rename(next.c_str(), target.c_str()) != 0) fail(errno_text());
  sync_folder(folder());
  step("renamed");
  kept.insert(kept.begin(), {name, number});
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
  std::string bytes = read_whole(kept_backup(name));
  if (auto problem = bytes_problem(bytes); !problem.empty()) throw SaveStoreError(name + ": " + problem);
  if (read_only_ || ::access(folder().c_str(), W_OK) != 0)
    throw SaveStoreError("save file " + path_ + " cannot be written (read-only)");
  // The save it replaces is kept: as the newest backup, or aside whole when it is damaged.
  try {
    back_up();
  } catch (const SaveDamagedError& e) {
    spdlog::warn("{}: kept aside as {}.damaged", e.what(), path_);
    close();
    for (const char* suffix : {"", "-wal"}) {
      std::string from = path_ + suffix, to = path_ + ".damaged" + suffix;
      ::unlink(to.c_str());
      if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
        throw SaveStoreError("cannot keep damaged save file " + path_ + " aside: " + errno_text());
    }
  }
  replace_with(bytes);
}

void SqliteSaveBackend::replace_with(const std::string& bytes) {
  const std::string next = path_ + kRestoreNew;
  auto fail = [&](const std::string& what) {
    std::string why = errno_text();
    ::unlink(next.c_str());
    throw SaveStoreError(what + ": " + why);
  };
  int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write " + next);
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      fail("cannot write " + next);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("cannot write " + next);
  }
  ::close(fd);
  // A clean close folds the write-ahead log into the old file (now backed up); a log left
  // beside the new file would be read into it.
  close();
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string p = path_ + suffix;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) fail("cannot replace save file " + path_);
  }
  if (::rename(next.c_str(), path_.c_str()) != 0) fail("cannot replace save file " + path_);
  sync_folder(folder());
}

}  // namespace sky

#endif  // SKYCITY_NO_SQLITE
