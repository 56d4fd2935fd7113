#pragma once
// Typed values under text keys. Writes collect during a frame and are committed together by
// flush() at the end of the frame, so a full save is one transaction and a crash never leaves
// half of one. Reads see the writes not yet committed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace sky {

// The save file cannot be read or written (not a database, damaged, a value of the wrong type).
class SaveStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another running game holds the save file.
class SaveInUseError : public SaveStoreError {
 public:
  using SaveStoreError::SaveStoreError;
};

struct StoredValue {
  std::string type;  // "int", "long", "bool", "text" or a record layout name
  std::string json;  // the value as JSON text
  int layout = 1;    // record layout version, so a later build can read an older save
  bool operator==(const StoredValue&) const = default;
};

// One of the last full saves, kept beside the save as a file of its own.
struct SaveBackup {
  std::string name;           // the file's name, in the save's folder
  std::uint64_t number = 0;   // rises with each backup: the newest has the highest
  std::int64_t written = 0;   // when it was written, seconds since 1970
  std::string problem;        // why it cannot be restored; "" when it is a whole save file
};

class SaveBackend {
 public:
  virtual ~SaveBackend() = default;
  virtual std::optional<StoredValue> read(const std::string& key) = 0;
  // Applies every write (nullopt = erase) in one transaction, all or nothing.
  virtual void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) = 0;
  virtual void delete_all() = 0;
  virtual std::string describe() const = 0;
  // False once the save is known to be readable only (read-only media, a folder without write access).
  virtual bool writable() const { return true; }

  // Backups of the whole save, where this backend keeps them.
  virtual bool keeps_backups() const { return false; }
  // Copies the committed save to a new backup, checks the copy and drops the oldest beyond the
  // last few. Nothing when there is no save yet.
  virtual void back_up() {}
  // The backups kept, newest first, each checked as a file.
  virtual std::vector<SaveBackup> backups() { return {}; }
  // Every row of a backup (by name), for a look before it is restored.
  virtual std::map<std::string, StoredValue> read_backup(const std::string& name) {
    throw SaveStoreError("no backup " + name + ": this save keeps none");
  }
  // Puts a backup (by name) in place of the save. The save it replaces becomes the newest backup.
  virtual void restore_backup(const std::string& name) {
    throw SaveStoreError("no backup " + name + ": this save keeps none");
  }
};

// The save file itself cannot be read whole (its pages are damaged), as opposed to a failure to
// write beside it.
class SaveDamagedError : public SaveStoreError {
 public:
  using SaveStoreError::SaveStoreError;
};

class MemorySaveBackend : public SaveBackend {
 public:
  std::optional<StoredValue> read(const std::string& key) override;
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) override;
  void delete_all() override { rows_.clear(); }
  std::string describe() const override { return "memory"; }
  int commits() const { return commits_; }
  const std::map<std::string, StoredValue>& rows() const { return rows_; }
  std::map<std::string, StoredValue>& rows() { return rows_; }

 private:
  std::map<std::string, StoredValue> rows_;
  int commits_ = 0;
};

// One SQLite file, one row per key. The file is opened lazily and never created or changed by
// reading, so a damaged file stays as it is until the player confirms a new game. A file that
// cannot be written is still read (read-only); every commit then fails.
class SqliteSaveBackend : public SaveBackend {
 public:
  explicit SqliteSaveBackend(std::string path);
  ~SqliteSaveBackend() override;
  std::optional<StoredValue> read(const std::string& key) override;
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) override;
  void delete_all() override;
  std::string describe() const override { return path_; }
  bool writable() const override { return !read_only_; }
  // Holds the save for this process alone until the backend goes: an advisory lock on
  // `<path>.lock` (on the file itself where the folder cannot be written). Throws SaveInUseError
  // when another process holds it, SaveStoreError when the lock cannot be taken at all.
  void lock();
  // The whole save file as it stands now, committed writes included; nullopt when there is none.
  std::optional<std::string> file_bytes();
  // Puts `bytes` (checked with save_file_problem) in place of the save file. The new file is
  // written whole beside the old one and renamed over it, so a failure leaves the old save.
  void replace_file(const std::string& bytes);

  // The last three full saves, as `<save>.backup-N` beside it (N rising). Each is written under a
  // temporary name, checked and only then renamed, so a kill mid-way never leaves a half backup
  // that counts. A damaged save replaced by a restore is kept aside as `<save>.damaged`.
  static constexpr std::size_t kBackupsKept = 3;
  bool keeps_backups() const override { return true; }
  void back_up() override;
  std::vector<SaveBackup> backups() override;
  std::map<std::string, StoredValue> read_backup(const std::string& name) override;
  void restore_backup(const std::string& name) override;
  // Tests stop a backup at its steps here ("copying" after each part of the copy, "copied",
  // "checked", "renamed").
  std::function<void(const char* step)> backup_step;

 private:
  struct BackupFile {
    std::string name;
    std::uint64_t number;
  };
  std::vector<BackupFile> backup_files() const;
  // The path of a kept backup by name; throws when no such backup is kept.
  std::string kept_backup(const std::string& name) const;
  std::string folder() const;
  // Writes `bytes` whole beside the save and renames it over the save.
  void replace_with(const std::string& bytes);
  void open(bool create);
  void close();
  std::string path_;
  ::sqlite3* db_ = nullptr;
  bool prepared_ = false;
  bool read_only_ = false;
  int lock_fd_ = -1;
};

// The largest save file an import takes.
inline constexpr std::size_t kMaxSaveFileBytes = 16 * 1024 * 1024;

// Why `bytes` cannot replace the save (the player's text), or "" when it is a whole save of this
// game: a SQLite database whose table is ours, every row of the right shape, at least one row.
std::string save_file_problem(const std::string& bytes);

class SaveStore {
 public:
  explicit SaveStore(std::unique_ptr<SaveBackend> backend);

  bool has(const std::string& key);
  void set_int(const std::string& key, int v);
  void set_long(const std::string& key, std::int64_t v);
  void set_bool(const std::string& key, bool v);
  void set_text(const std::string& key, const std::string& v);
  void set_json(const std::string& key, const std::string& type, const nlohmann::json& v);
  // A value already written as JSON text (the full save writes its big collections so).
  void set_raw(const std::string& key, const std::string& type, std::string json_text, int layout = 1);

  // Typed reads throw SaveStoreError when the key is missing or holds another type.
  int get_int(const std::string& key);
  std::int64_t get_long(const std::string& key);
  bool get_bool(const std::string& key);
  std::string get_text(const std::string& key);
  nlohmann::json get_json(const std::string& key, const std::string& type);
  std::optional<StoredValue> get_raw(const std::string& key);

  // Deletes the whole save at once (also what is not yet committed). A delete that fails is
  // kept like a write: reads no longer see the old save, and the next commit deletes it first.
  void delete_all();
  // Commits the writes collected so far in one transaction now; true when something was
  // written. A commit that fails keeps its writes for the next try.
  bool flush();
  // The end of a frame: commits unless the last failure's pause (doubling from 0.5 s to 30 s of
  // `now`, real seconds) is still running. Each kind of failure is logged once.
  bool flush_due(double now);
  // False from a failed commit until one succeeds, and while the save can only be read.
  bool writing_ok() const { return !failing_ && backend_->writable(); }
  bool dirty() const { return !pending_.empty() || delete_pending_; }
  SaveBackend& backend() { return *backend_; }

 private:
  void put(const std::string& key, StoredValue v);
  StoredValue need(const std::string& key, const std::string& type);
  std::unique_ptr<SaveBackend> backend_;
  std::map<std::string, std::optional<StoredValue>> pending_;
  // A failed commit's values, moved back to wait for the next try.
  void put_back(std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes);
  std::vector<std::string> pending_order_;
  bool delete_pending_ = false;
  bool failing_ = false;
  double pause_ = 0, retry_at_ = 0;
  std::string last_logged_;
};

}  // namespace sky
