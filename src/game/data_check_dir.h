#pragma once
#include <string>

namespace sky {
// Loads every table and scene file under data_dir, cross-checks the references the game relies
// on, prints a summary to stdout (problems to stderr) and returns the exit code (0 or 1).
int check_data_dir(const std::string& data_dir);
}  // namespace sky
