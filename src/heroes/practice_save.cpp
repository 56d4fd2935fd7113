/*
 * Saves the practice records as one JSON object and restores them in two stages. The read callback
 * parses the text into a separate map, and the step it returns swaps that map into the window
 * later, so parsing alone leaves the live records untouched. The tabs look records up by name,
 * which lets the whole map be replaced under them.
 */
#include "heroes/practice_save.h"

#include "core/data/game_dictionary.h"
#include "core/save_keys.h"
#include "heroes/practice.h"

namespace sky {
namespace {
constexpr const char* kPracticeMap = "PracticeMap";

// The disciplines by name: a JSON object keyed by the name.
std::string practice_to_text(const std::map<std::string, std::shared_ptr<PracticeClass>>& m) {
  std::string out = "{";
  for (auto& [name, rec] : m) {
    // The text starts as a single brace, so a length above 1 means an entry is already there and a
    // comma is due.
    if (out.size() > 1) out += ',';
    out += json_text(name);
    out += ':';
    write_json(out, *rec);
  }
  out += '}';
  return out;
}

std::map<std::string, std::shared_ptr<PracticeClass>> practice_from_text(const std::string& text) {
  std::map<std::string, std::shared_ptr<PracticeClass>> out;
  JsonIn in(text);
  try {
    if (!in.open('{')) throw SaveFormatError(std::string("save key \"") + save_key::Practice + "\" is not a map");
    bool first = true;
    while (in.more('}', first)) {
      std::string name(in.key());
      auto rec = std::make_shared<PracticeClass>();
      read_json(in, *rec);
      // A name that occurs twice keeps the later record.
      out[name] = std::move(rec);
    }
    in.end();
  } catch (const JsonSyntaxError& e) {
    damaged_key(save_key::Practice, e);
  }
  return out;
}
}  // namespace

SaveSection practice_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Practice};
  s.required = false;  // saves of earlier builds lack it: the disciplines stay as a new game has them
  s.write = [&im](const SavePut& put) {
    put(save_key::Practice, kPracticeMap, practice_to_text(im.practiceInfoWin->SavePracticeClassDict));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Practice, kPracticeMap);
    // Without a stored text the step is empty and the current records stay.
    if (!t) return {};
    return [&im, loaded = practice_from_text(*t)]() mutable {
      auto& dict = im.practiceInfoWin->SavePracticeClassDict;
      // The parsed map is moved out of the closure, so the step is good for one run.
      dict = std::move(loaded);
      // Rows the table gained after the save join at level 0.
      for (auto& [id, row] : im.gameDictionary->PracticeDict)
        if (!dict.count(row->Name)) dict.emplace(row->Name, std::make_shared<PracticeClass>(*row));
      // The selected record belonged to the replaced map; training it further would change nothing
      // that gets saved.
      im.practiceInfoWin->CurrentPc.reset();
    };
  };
  s.changes = [&im] { return im.practiceInfoWin->practiceChanged.count(); };
  return s;
}

}  // namespace sky
