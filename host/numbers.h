// Strict parsing of numbers given on the command line: the whole text must be the number.
#pragma once

#include <string>

namespace ferrox {

// Throws UsageError naming `what` unless `text` is an integer in lo..hi.
long parseInteger(const std::string& text, long lo, long hi, const std::string& what);

// Throws UsageError naming `what` unless `text` is a finite number in lo..hi.
double parseNumber(const std::string& text, double lo, double hi, const std::string& what);

}  // namespace ferrox
