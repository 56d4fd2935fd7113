#pragma once
// The save and load steps the parts call when what they hold changes. The full save and load
// walk the table of save sections (core/save_sections.h) the parts register at assembly.
#include <string>

namespace sky {
class SaveStore;
}

class SaveSteps {
 public:
  virtual ~SaveSteps() = default;
  virtual void SaveGame() = 0;
  virtual void ExitGameSaveGame() = 0;
  virtual void JudgeSaveGame() = 0;

  // Writes the section holding `key` (see core/save_sections.h) now, with this frame's commit.
  virtual void Save(const char* key) = 0;

  // From the start or the continue of a game on: at the end of every frame in which something
  // was written at once, every other stored part that changed is written with it, so what the
  // store holds is always the game as it stood at the end of one frame.
  virtual void WatchChanges() = 0;
  // Asks this frame to write all that changed although it may write no key itself (the bag's
  // gains and losses do so).
  virtual void MarkChanged() = 0;
  // Run by the frame just before its commit.
  virtual void WriteChanged() = 0;
};

class LoadSteps {
 public:
  virtual ~LoadSteps() = default;
  // Reads and checks every key before anything changes; false (with the reason) when the save
  // cannot be read.
  virtual bool ReadSave(std::string& problem) = 0;
  // The same reading and checking of another store (a backup), keeping nothing.
  virtual bool CheckSave(sky::SaveStore& store, std::string& problem) = 0;
  // Replaces the live state with what ReadSave read, step by step in the fixed order.
  virtual void LoadGame() = 0;
};
