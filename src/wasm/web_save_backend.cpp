/*
 * Carries save reads, commits and clearing from C++ to the worker's JavaScript as text, and turns
 * failures there into SaveStoreError. Each backend method passes an operation number and one
 * string to sky_js_save, and take() copies and frees the reply. The two JSON functions convert
 * rows and stand outside the Emscripten guard, so they also build natively.
 */
#include "wasm/web_save_backend.h"

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// One way into the worker's save: 0 reads the key in `arg`, 1 commits the writes in `arg`, 2
// clears it all. Gives text made with malloc (freed by the caller): the answer, or "!" and the
// reason it failed.
EM_JS(char*, sky_js_save, (int op, const char* arg), {
  let out = "";
  try {
    const text = UTF8ToString(arg);
    if (op === 0) out = globalThis.skySave.read(text);
    else if (op === 1) globalThis.skySave.commit(text);
    else globalThis.skySave.clear();
  } catch (e) {
    // An exception must not cross into C++ here, so it travels as text. A row's JSON starts with
    // "[" or "n", so the mark cannot be confused with one.
    out = "!" + String(e && e.message || e);
  }
  const n = lengthBytesUTF8(out) + 1;
  const p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});
#endif

namespace sky {

namespace {

#ifdef __EMSCRIPTEN__
std::string take(char* p) {
  // Owns the malloc'd buffer before anything can throw, so it is freed on the error path as well.
  std::unique_ptr<char, decltype(&std::free)> owned(p, &std::free);
  std::string s(p);
  if (!s.empty() && s[0] == '!') throw SaveStoreError("the save in the browser: " + s.substr(1));
  return s;
}
#endif

}  // namespace

std::string writes_to_json(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) {
  auto out = nlohmann::json::array();
  for (auto& [key, v] : writes) {
    // A set value gives four elements, such as ["k","t",2,"{}"]; an empty optional gives ["k"]
    // alone.
    if (v) out.push_back({key, v->type, v->layout, v->json});
    else out.push_back({key});
  }
  // Invalid UTF-8 becomes the replacement character instead of making dump throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<StoredValue> row_from_json(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_null()) return std::nullopt;
  // The size is tested before the elements are indexed. Empty text is discarded by the parser and
  // ends here as an error; only a JSON null means no row.
  if (j.is_discarded() || !j.is_array() || j.size() != 3 || !j[0].is_string() || !j[1].is_number_integer() ||
      !j[2].is_string())
    throw SaveStoreError("the save in the browser gave a row that cannot be read");
  // The row's order differs from the struct's: ["t",2,"{}"] becomes type "t", json "{}", layout 2.
  return StoredValue{j[0].get<std::string>(), j[2].get<std::string>(), j[1].get<int>()};
}

#ifdef __EMSCRIPTEN__
std::optional<StoredValue> WebSaveBackend::read(const std::string& key) {
  return row_from_json(take(sky_js_save(0, key.c_str())));
}

void WebSaveBackend::commit(const std::vector<std::pair<std::string, std::optional<StoredValue>>>& writes) {
  if (writes.empty()) return;
  take(sky_js_save(1, writes_to_json(writes).c_str()));
}

void WebSaveBackend::delete_all() { take(sky_js_save(2, "")); }
#endif

}  // namespace sky
