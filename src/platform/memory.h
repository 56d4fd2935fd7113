#pragma once
// Where the start's memory lies. Every page touched for the first time is a fault of its own, and
// the main thread fills about a megabyte of fresh heap before the game is ready; where the system
// hands out huge pages to whoever asks, the program's start puts that heap on one (one fault for
// 2 MB instead of one for each 4 kB page). Where it does not, nothing here changes anything.
#include <string_view>

namespace sky {

// Whether the system's huge-page setting (the text of its "enabled" file, the chosen word in
// brackets) gives huge pages to a region that asks for them.
bool huge_pages_on_request(std::string_view enabled_setting);

// On the main thread, first thing, before any other thread runs: where huge pages are given, the
// heap grows in large steps and this thread's next allocations lie on a fresh huge page; true
// then. `enabled_setting` stands in for the system's file (tests).
bool start_heap_on_huge_page();
bool start_heap_on_huge_page(std::string_view enabled_setting);

// Once the start is done: the heap grows in its usual steps again.
void end_start_heap();

}  // namespace sky
