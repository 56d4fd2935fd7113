#pragma once
// Save rows that outlive one game: a game started again over them reads what the last one wrote,
// as a restarted process reads its save file.
#include <memory>

#include "platform/save_store.h"

namespace sky {

class SharedSaveBackend : public SaveBackend {
 public:
  explicit SharedSaveBackend(std::shared_ptr<MemorySaveBackend> rows) : rows_(std::move(rows)) {}
  std::optional<StoredValue> read(const std::string& key) override { return rows_->read(key); }
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& w) override { rows_->commit(w); }
  void delete_all() override { rows_->delete_all(); }
  std::string describe() const override { return "memory"; }

 private:
  std::shared_ptr<MemorySaveBackend> rows_;
};

}  // namespace sky
