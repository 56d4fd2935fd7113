#pragma once
// The save in the browser: the same rows as the native save file, kept by the page's SQLite
// (a database in the browser's private file system) and reached through the functions the worker
// puts on `globalThis.skySave`. Every frame's writes are one transaction there too.
#include <string>

#include "platform/save_store.h"

namespace sky {

class WebSaveBackend : public SaveBackend {
 public:
  std::optional<StoredValue> read(const std::string& key) override;
  void commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) override;
  void delete_all() override;
  std::string describe() const override { return "browser storage"; }
};

// The writes as the worker takes them: [[key, type, layout, value] or [key], ...].
std::string writes_to_json(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes);
// A row as the worker gives it back: [type, layout, value], or null for none.
std::optional<StoredValue> row_from_json(const std::string& text);

}  // namespace sky
