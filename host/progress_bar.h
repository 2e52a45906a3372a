// A one-line progress bar on stderr, drawn only when stderr is a terminal and redrawn only when the
// shown percentage changes.
#pragma once

#include <cstdint>

namespace ferrox {

class ProgressBar {
  public:
    // total = 0 (length unknown) draws nothing.
    explicit ProgressBar(std::uint64_t total);
    ~ProgressBar();
    void update(std::uint64_t done);
    void finish();

  private:
    std::uint64_t total_;
    bool enabled_;
    int shownPercent_ = -1;
};

}  // namespace ferrox
