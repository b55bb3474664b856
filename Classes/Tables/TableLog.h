#pragma once
// Log lines of the table loaders.

#include <string>

namespace TableLog {
// Progress (the file being loaded).
void info(const std::string& line);
// Broken or missing data: always written.
void problem(const std::string& line);
}  // namespace TableLog
