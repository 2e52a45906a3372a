// The probe's three commands: checks of what a host sees, a deterministic render, and the comparison
// of two renders.
#pragma once

#include <string>

namespace ferrox::probe {

// Prints one "PASS tag/name" or "FAIL tag/name: why" line per check; answers the number of failures.
int runChecks(const std::string& libraryPath, const std::string& editionKey, const std::string& tag);

// Renders the test signal through a fresh effect per path; writes PREFIX.f32 (processReplacing) and
// PREFIX.f64 (processDoubleReplacing) as interleaved little-endian samples. Answers 0 on success.
int runRender(const std::string& libraryPath, const std::string& outputPrefix);

// Compares two renders of the same kind (.f32 or .f64); prints the largest difference and the count of
// bit-identical samples. Answers 0 when they have the same length and agree within the tolerance.
int runCompare(const std::string& pathA, const std::string& pathB, double tolerance);

}  // namespace ferrox::probe
