#pragma once
#include <cstdint>

namespace sky {

// Counts the changes of what a section holds. Its owner marks it wherever that data changes
// without being written at once; a section whose count has not moved since its last write is
// not serialised again at the end of a frame. A change left unmarked would wait for the next
// full save, so the development build checks every skipped section (see SaveSections::check).
class ChangeMark {
 public:
  void mark() { ++count_; }
  std::uint64_t count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
};

}  // namespace sky
