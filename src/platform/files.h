#pragma once
// Reading a data file whole: one open and one read of its known size, no stream buffers between.
#include <optional>
#include <string>

namespace sky {

// All of the file's bytes; none when it cannot be opened or read to its end.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace sky
