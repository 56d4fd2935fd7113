#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sky {

// Plain system calls: the C streams would fill a buffer, seek and read again for the same bytes.
std::optional<std::string> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  bool ok = true;
  for (;;) {
    // Past the size taken (a file that grew, or one whose size is not known): read on in steps.
    if (have == text.size()) text.resize(have + 4096);
    ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    have += static_cast<std::size_t>(n);
    if (have == static_cast<std::size_t>(st.st_size)) break;  // all of it, as the size said
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  text.resize(have);
  return text;
}

}  // namespace sky
