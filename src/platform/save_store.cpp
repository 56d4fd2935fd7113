/*
 * Keeps the save as typed JSON values under text keys. Setters queue in SaveStore's pending_,
 * getters look there before asking the backend, and flush() hands the queue over in one commit,
 * keeping it for another try when that fails. The SQLite backend opens its file on demand: a read
 * leaves db_ null when there is no file, while a commit makes the file and its table. Whether the
 * file can be written is found at opening and held in read_only_. open() does not take the lock; a
 * caller wanting the file alone calls lock() first.
 */
#include "platform/save_store.h"

#ifndef SKYCITY_NO_SQLITE
#include <sqlite3.h>
#endif
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky {

// ---- memory ----

std::optional<StoredValue> MemorySaveBackend::read(const std::string& key) {
  auto it = rows_.find(key);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

void MemorySaveBackend::commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) {
  for (auto& [k, v] : writes) {
    if (v) rows_[k] = *v;
    else rows_.erase(k);
  }
  ++commits_;
}

// ---- sqlite ----
// (the browser build keeps its save through the page's SQLite instead)
#ifndef SKYCITY_NO_SQLITE

namespace {
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};
std::string sqlite_error(sqlite3* db, const std::string& what) {
  return what + ": " + (db ? sqlite3_errmsg(db) : "no database");
}
}  // namespace

SqliteSaveBackend::SqliteSaveBackend(std::string path) : path_(std::move(path)) {}
// Closing the database may still fold its log into the file, so the lock goes last.
SqliteSaveBackend::~SqliteSaveBackend() {
  close();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Clearing prepared_ makes the next open(true) run the setup again on the new handle. The lock is
// left held.
void SqliteSaveBackend::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  prepared_ = false;
}

void SqliteSaveBackend::lock() {
  if (lock_fd_ >= 0) return;
  std::string lock_path = path_ + ".lock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  // A folder that cannot be written: the save file itself carries the lock, if there is one.
  if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;  // nothing there and nothing can be made there: no one can write
    throw SaveStoreError("cannot lock save file " + path_ + ": " + std::strerror(errno));
  }
  // LOCK_NB returns at once instead of waiting, so a second game gets SaveInUseError rather than
  // hanging.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) throw SaveInUseError("另一个游戏正在使用这个存档: " + path_);
    throw SaveStoreError("cannot lock save file " + path_ + ": " + std::strerror(err));
  }
  lock_fd_ = fd;
}

namespace {
// An SQLite URI for a path: everything but the plain characters percent-encoded.
std::string file_uri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

// Brings db_ to the state the caller needs: with create false it may stay null and no save file is
// made; with create true it is writable and has the table, or this throws. An open handle is
// reused, so a read followed by a commit goes through the checks at the end alone.
void SqliteSaveBackend::open(bool create) {
  namespace fs = std::filesystem;
  if (!db_) {
    std::error_code ec;
    bool exists = fs::exists(path_, ec);
    if (!create && !exists) return;
    if (exists && fs::is_directory(path_, ec)) throw SaveStoreError("save file " + path_ + " is a folder");
    auto dir = fs::path(path_).parent_path();
    if (dir.empty()) dir = ".";
    // The folder counts too, because SQLite makes its journal files beside the save.
    read_only_ = exists && (::access(path_.c_str(), W_OK) != 0 || ::access(dir.c_str(), W_OK) != 0);
    if (create && !exists) fs::create_directories(dir, ec);
    int rc;
    if (read_only_) {
      // Without write access to the folder SQLite cannot make the WAL index; a file closed cleanly
      // has no WAL left and can be read as it stands (this process holds the lock, so no one
      // changes it meanwhile). A WAL left beside it holds committed writes and must be read too.
      std::string uri = file_uri(path_) + (fs::exists(path_ + "-wal", ec) ? "?mode=ro" : "?immutable=1");
      rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
      rc = sqlite3_open_v2(path_.c_str(), &db_, create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE,
                           nullptr);
    }
    if (rc != SQLITE_OK) {
      std::string msg = sqlite_error(db_, "cannot open save file " + path_);
      close();
      throw SaveStoreError(msg);
    }
    sqlite3_busy_timeout(db_, 2000);
    // Reading the schema is the first thing that notices a file that is not a database.
    bool ok = false;
    {
      Stmt st;
      ok = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st.s, nullptr) == SQLITE_OK &&
           sqlite3_step(st.s) == SQLITE_ROW;
    }
    if (!ok) {
      std::string msg = sqlite_error(db_, "save file " + path_ + " is damaged");
      close();
      throw SaveStoreError(msg);
    }
  }
  // Checked outside the block above, as the handle may have been opened read-only by an earlier
  // read.
  if (create && read_only_) throw SaveStoreError("save file " + path_ + " cannot be written (read-only)");
  // A handle first opened by a read is set up at the first commit, so reading does not add a table
  // to the file.
  if (create && !prepared_) {
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT NOT NULL,"
        " layout INTEGER NOT NULL, value TEXT NOT NULL);";
    char* err = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = "cannot prepare save file " + path_ + ": " + (err ? err : "");
      sqlite3_free(err);
      throw SaveStoreError(msg);
    }
    prepared_ = true;
  }
}

std::optional<StoredValue> SqliteSaveBackend::read(const std::string& key) {
  open(false);
  if (!db_) return std::nullopt;
  Stmt st;
  if (sqlite3_prepare_v2(db_, "SELECT type, layout, value FROM save WHERE key = ?1", -1, &st.s, nullptr) !=
      SQLITE_OK) {
    // A database without our table holds no save of ours.
    if (std::string(sqlite3_errmsg(db_)).find("no such table") != std::string::npos) return std::nullopt;
    throw SaveStoreError(sqlite_error(db_, "cannot read save file " + path_));
  }
  sqlite3_bind_text(st.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st.s);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) throw SaveStoreError(sqlite_error(db_, "cannot read save file " + path_));
  auto text = [&](int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st.s, col));
    return std::string(p ? p : "");
  };
  return StoredValue{text(0), text(2), sqlite3_column_int(st.s, 1)};
}

void SqliteSaveBackend::commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) {
  open(true);
  auto exec = [&](const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = std::string("save file ") + path_ + ": " + (err ? err : "");
      sqlite3_free(err);
      throw SaveStoreError(msg);
    }
  };
  // IMMEDIATE takes the write lock now, so a busy database fails before any row is touched. It
  // stands outside the try because a transaction that did not begin needs no rollback.
  exec("BEGIN IMMEDIATE");
  try {
    // Both are compiled once and reused for all the writes. They live inside the try, so they are
    // finalized before the ROLLBACK in the handler runs.
    Stmt up, del;
    if (sqlite3_prepare_v2(db_, "INSERT INTO save(key, type, layout, value) VALUES(?1, ?2, ?3, ?4)"
                                " ON CONFLICT(key) DO UPDATE SET type = ?2, layout = ?3, value = ?4",
                           -1, &up.s, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM save WHERE key = ?1", -1, &del.s, nullptr) != SQLITE_OK)
      throw SaveStoreError(sqlite_error(db_, "cannot write save file " + path_));
    for (auto& [k, v] : writes) {
      sqlite3_stmt* s = v ? up.s : del.s;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      if (v) {
        sqlite3_bind_text(s, 2, v->type.c_str(), static_cast<int>(v->type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, v->layout);
        sqlite3_bind_text(s, 4, v->json.c_str(), static_cast<int>(v->json.size()), SQLITE_TRANSIENT);
      }
      if (sqlite3_step(s) != SQLITE_DONE) throw SaveStoreError(sqlite_error(db_, "cannot write save file " + path_));
    }
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteSaveBackend::delete_all() {
  close();
  read_only_ = false;
  // unlink never removes a folder, whatever the path names.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string p = path_ + suffix;
    // A missing file counts as deleted, so a delete that failed halfway can simply be run again.
    if (::unlink(p.c_str()) != 0 && errno != ENOENT)
      throw SaveStoreError("cannot delete save file " + p + ": " + std::strerror(errno));
  }
}


std::optional<std::string> SqliteSaveBackend::file_bytes() {
  open(false);
  if (!db_) return std::nullopt;
  sqlite3_int64 size = 0;
  // Serializing through the connection takes in committed pages that are still in the log, which a
  // plain read of the file would miss.
  unsigned char* data = sqlite3_serialize(db_, "main", &size, 0);
  if (!data) throw SaveStoreError(sqlite_error(db_, "cannot read save file " + path_));
  std::string out(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  return out;
}

void SqliteSaveBackend::replace_file(const std::string& bytes) {
  if (read_only_) throw SaveStoreError("save file " + path_ + " cannot be written (read-only)");
  namespace fs = std::filesystem;
  // In the same folder, so the rename below stays within one file system and swaps the file in one
  // step.
  std::string next = path_ + ".new";
  auto fail = [&](const std::string& what) {
    int err = errno;
    ::unlink(next.c_str());
    throw SaveStoreError(what + ": " + std::strerror(err));
  };
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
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
  // Must come before the rename; otherwise a power cut could leave the save's name on a file whose
  // data never reached the disk.
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("cannot write " + next);
  }
  ::close(fd);
  // A clean close folds the write-ahead log into the old file; a log left beside the new file
  // would be read into it.
  close();
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string p = path_ + suffix;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) fail("cannot replace save file " + path_);
  }
  if (::rename(next.c_str(), path_.c_str()) != 0) fail("cannot replace save file " + path_);
  // Syncs the folder so the rename itself lasts. A failure here is not reported, as the new save
  // is already in place.
  auto dir = fs::path(path_).parent_path();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Goes from cheap to deep: size and header, then SQLite's own page check, the column names, the
// rows and last the row count. The later queries rely on the earlier ones having passed.
std::string save_file_problem(const std::string& bytes) {
  const std::string kForeign = "这不是天空之城的存档文件。";
  const std::string kDamaged = "存档文件已损坏。";
  // 512 is SQLite's smallest page size, so a whole file is a multiple of it: 8192 bytes pass, 8200
  // leave 8 over. The header text includes its closing zero byte, hence the explicit length 16.
  if (bytes.size() < 512 || bytes.size() % 512 || bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
    return kForeign;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return kDamaged;
  }
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  // A copy the database may own: the header is changed to the plain journal so it opens in memory.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) return kDamaged;
  std::memcpy(copy, bytes.data(), bytes.size());
  copy[18] = copy[19] = 1;
  // With FREEONCLOSE SQLite frees the copy even when this call fails, so it must not be freed
  // here.
  if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()), SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return kDamaged;
  // Runs a query and joins the first column of its rows with commas, so a list or a single count
  // can be compared as one text. False means the query failed; no rows gives an empty text and
  // true.
  auto one = [&](const char* sql, std::string& out) {
    Stmt st;
    if (sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr) != SQLITE_OK) return false;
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
  // A file with no save table yields no rows and so an empty list, which the next line calls
  // foreign, not damaged.
  if (!one("SELECT name FROM pragma_table_info('save') ORDER BY cid", v)) return kDamaged;
  if (v != "key,type,layout,value") return kForeign;
  // SQLite lets a column hold values of another type than declared, so the types are tested row by
  // row. One bad row turns down the whole file.
  if (!one("SELECT count(*) FROM save WHERE typeof(key) != 'text' OR typeof(type) != 'text'"
           " OR typeof(layout) != 'integer' OR typeof(value) != 'text' OR json_valid(value) = 0",
           v) ||
      v != "0")
    return kDamaged;
  if (!one("SELECT count(*) FROM save", v)) return kDamaged;
  if (v == "0") return "这个存档文件是空的。";
  return "";
}

#endif  // SKYCITY_NO_SQLITE

// ---- store ----

SaveStore::SaveStore(std::unique_ptr<SaveBackend> backend) : backend_(std::move(backend)) {}

// The key joins the order on its first write alone: setting a, b, a leaves the order a, b with the
// later value of a. This keeps one entry in pending_order_ for each key in pending_.
void SaveStore::put(const std::string& key, StoredValue v) {
  if (!pending_.count(key)) pending_order_.push_back(key);
  pending_[key] = std::move(v);
}

std::optional<StoredValue> SaveStore::get_raw(const std::string& key) {
  auto it = pending_.find(key);
  if (it != pending_.end()) return it->second;
  // A delete that failed leaves the old rows in the backend; they must not show through.
  if (delete_pending_) return std::nullopt;
  return backend_->read(key);
}

bool SaveStore::has(const std::string& key) { return get_raw(key).has_value(); }

void SaveStore::set_int(const std::string& key, int v) { put(key, {"int", std::to_string(v)}); }
void SaveStore::set_long(const std::string& key, std::int64_t v) { put(key, {"long", std::to_string(v)}); }
void SaveStore::set_bool(const std::string& key, bool v) { put(key, {"bool", v ? "true" : "false"}); }
void SaveStore::set_text(const std::string& key, const std::string& v) {
  put(key, {"text", nlohmann::json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}
void SaveStore::set_json(const std::string& key, const std::string& type, const nlohmann::json& v) {
  put(key, {type, v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

// json_text has to be valid JSON already. It is not parsed here, so a mistake comes out at the
// next typed read as a damaged key.
void SaveStore::set_raw(const std::string& key, const std::string& type, std::string json_text, int layout) {
  put(key, {type, std::move(json_text), layout});
}

StoredValue SaveStore::need(const std::string& key, const std::string& type) {
  auto v = get_raw(key);
  if (!v) throw SaveStoreError("save key \"" + key + "\" is missing");
  if (v->type != type) throw SaveStoreError("save key \"" + key + "\" holds " + v->type + ", not " + type);
  return *v;
}

namespace {
nlohmann::json parse_value(const std::string& key, const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    throw SaveStoreError("save key \"" + key + "\" is damaged");
  }
}
}  // namespace

int SaveStore::get_int(const std::string& key) {
  auto j = parse_value(key, need(key, "int").json);
  if (!j.is_number_integer()) throw SaveStoreError("save key \"" + key + "\" is not a whole number");
  // Read as 64 bits first, so 3000000000 is reported as out of range and not cut down to a wrong
  // int.
  auto v = j.get<std::int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw SaveStoreError("save key \"" + key + "\" is out of range");
  return static_cast<int>(v);
}
std::int64_t SaveStore::get_long(const std::string& key) {
  auto j = parse_value(key, need(key, "long").json);
  if (!j.is_number_integer()) throw SaveStoreError("save key \"" + key + "\" is not a whole number");
  return j.get<std::int64_t>();
}
bool SaveStore::get_bool(const std::string& key) {
  auto j = parse_value(key, need(key, "bool").json);
  if (!j.is_boolean()) throw SaveStoreError("save key \"" + key + "\" is not true or false");
  return j.get<bool>();
}
std::string SaveStore::get_text(const std::string& key) {
  auto j = parse_value(key, need(key, "text").json);
  if (!j.is_string()) throw SaveStoreError("save key \"" + key + "\" is not a text");
  return j.get<std::string>();
}
nlohmann::json SaveStore::get_json(const std::string& key, const std::string& type) {
  return parse_value(key, need(key, type).json);
}

// Queued writes go first so they cannot come back after the delete. flush() catches a
// SaveStoreError, so the caller learns of a failure from writing_ok() or dirty().
void SaveStore::delete_all() {
  pending_.clear();
  pending_order_.clear();
  delete_pending_ = true;
  flush();
}

// The order list needs no repair, since flush() clears it after success alone.
void SaveStore::put_back(std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) {
  for (auto& [k, v] : writes) pending_[k] = std::move(v);
}

bool SaveStore::flush() {
  bool wrote = false;
  if (dirty()) {
    // The values move to the commit (the bag's text is tens of kilobytes) and come back if it fails.
    std::vector<std::pair<std::string, std::optional<StoredValue>>> writes;
    writes.reserve(pending_order_.size());
    for (auto& k : pending_order_) writes.emplace_back(k, std::move(pending_[k]));
    try {
      // The flag is cleared as soon as the delete succeeds. If the commit after it fails, the next
      // try commits without deleting again.
      if (delete_pending_) {
        backend_->delete_all();
        delete_pending_ = false;
      }
      // A delete with nothing queued must stop here: an empty commit would make the SQLite file
      // anew.
      if (!writes.empty()) backend_->commit(writes);
      pending_.clear();
      pending_order_.clear();
      wrote = true;
      if (failing_) spdlog::info("the save is written again");
      failing_ = false;
      pause_ = 0;
      last_logged_.clear();
    } catch (const SaveStoreError& e) {
      // Keep the writes for the next try; nothing is half-written. One line per kind of failure,
      // not one a frame.
      put_back(writes);
      failing_ = true;
      if (last_logged_ != e.what()) spdlog::error("{} (the game keeps the changes and tries again)", e.what());
      last_logged_ = e.what();
    } catch (...) {
      put_back(writes);
      throw;
    }
  }
  return wrote;
}

// The first failure, at now = 10, sets a pause of 0.5, so calls before 10.5 return false without
// trying. Further failures wait 1, 2, 4, 8 and 16 seconds, then 30, where doubling to 32 is
// capped.
bool SaveStore::flush_due(double now) {
  if (failing_ && now < retry_at_) return false;
  bool wrote = flush();
  if (failing_) {
    pause_ = pause_ > 0 ? std::min(pause_ * 2, 30.0) : 0.5;
    retry_at_ = now + pause_;
  }
  return wrote;
}

}  // namespace sky
