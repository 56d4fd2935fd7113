#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#include "platform/files.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#define SKYCITY_HUGE_HEAP 1
#endif

namespace sky {

bool huge_pages_on_request(std::string_view enabled_setting) {
  return enabled_setting.find("[always]") != std::string_view::npos ||
         enabled_setting.find("[madvise]") != std::string_view::npos;
}

#ifdef SKYCITY_HUGE_HEAP

namespace {

constexpr std::size_t kPage = 4096;
bool g_started = false;

std::size_t huge_page_size() {
  auto text = read_whole_file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  std::size_t n = text ? std::strtoull(text->c_str(), nullptr, 10) : 0;
  // A size the rest of this can work with, or the usual one.
  return n >= (64u << 10) && n <= (64u << 20) && (n & (n - 1)) == 0 ? n : 2u << 20;
}

std::uintptr_t align_up(std::uintptr_t p, std::size_t to) { return (p + to - 1) & ~(std::uintptr_t(to) - 1); }

}  // namespace

bool start_heap_on_huge_page() {
  auto text = read_whole_file("/sys/kernel/mm/transparent_hugepage/enabled");
  return start_heap_on_huge_page(text ? std::string_view(*text) : std::string_view());
}

bool start_heap_on_huge_page(std::string_view enabled_setting) {
  if (g_started || !huge_pages_on_request(enabled_setting)) return false;
  const std::size_t huge = huge_page_size();
  // The heap grows with room for the huge page and the block in front of it. Blocks up to a few
  // megabytes come from the heap rather than a mapping each, so a large text made again and again
  // reuses its pages (what the allocator's own adjustment settles on after the first such block;
  // setting any of these ends that adjustment), and trimming keeps twice that, as it would.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * huge));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * huge));
  mallopt(M_TOP_PAD, static_cast<int>(3 * huge));
  // The heap is filled from its low end up, from the free space at its top. A block taken from
  // there and cut back to end just below the next huge-page boundary puts what is allocated next
  // beyond it, on pages nothing has touched yet, which are then asked to be one huge page. The
  // block is larger than any free one of a young heap (so it comes from the top) and reaches past
  // that page (so the top's header, written at its end, does not touch it first); its own bytes
  // are never touched, so it costs address space only, and it is kept for good.
  void* block = std::malloc(2 * huge + 4 * kPage);
  if (!block) return false;
  auto start = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t boundary = align_up(start + 2 * kPage, huge);
  void* kept = std::realloc(block, boundary - kPage - start);
  if (!kept) {
    std::free(block);
    return false;
  }
  // (Shrinking stays in place; were it ever moved, there is nothing to ask for.)
  if (kept != block || madvise(reinterpret_cast<void*>(boundary), huge, MADV_HUGEPAGE) != 0) {
    std::free(kept);
    return false;
  }
  static void* keep_for_good = kept;
  (void)keep_for_good;
  g_started = true;
  return true;
}

void end_start_heap() {
  if (g_started) mallopt(M_TOP_PAD, 128 << 10);  // the allocator's own default
}

#else

bool start_heap_on_huge_page() { return false; }
bool start_heap_on_huge_page(std::string_view) { return false; }
void end_start_heap() {}

#endif

}  // namespace sky
