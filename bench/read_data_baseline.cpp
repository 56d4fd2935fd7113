// The start-up baseline: a program that reads every table and scene file the game reads, then
// prints one line, as the game prints its address.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  std::size_t bytes = 0;
  for (auto sub : {"tables", "scenes"}) {
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(fs::path(argv[1]) / sub, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string text(static_cast<std::size_t>(e.file_size()), '\0');
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      bytes += static_cast<std::size_t>(in.gcount());
    }
  }
  std::printf("read %zu bytes\n", bytes);
  std::fflush(stdout);
  return 0;
}
