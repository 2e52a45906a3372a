// The "PASS name" / "FAIL name: why" lines of the check programs that run outside GoogleTest (under
// wine among them); tests/lib/check_runner.sh counts them. A program returns `failures` as its status.
#pragma once

#include <cstdio>
#include <string>

namespace checklines {

inline int failures = 0;

inline void check(const char* name, bool ok, const std::string& why = "") {
    if (ok) {
        std::printf("PASS %s\n", name);
    } else {
        std::printf("FAIL %s: %s\n", name, why.c_str());
        ++failures;
    }
    std::fflush(stdout);
}

}  // namespace checklines
