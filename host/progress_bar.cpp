/*
 * Draws the bar in place by returning to the line's start, and ends the line once, through finish
 * or the destructor.
 */
#include "host/progress_bar.h"

#include <cstdio>
#include <string>

#include "host/console.h"

namespace ferrox {

ProgressBar::ProgressBar(std::uint64_t total) : total_(total), enabled_(total > 0 && stderrIsTerminal()) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t done) {
    if (!enabled_) return;
    const int percent = done >= total_ ? 100 : static_cast<int>(done * 100 / total_);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    constexpr int kWidth = 40;
    // 300 of 1000 gives 30 percent, so 12 of the 40 cells are filled.
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kWidth - filled), '-');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!enabled_) return;
    // If nothing was drawn there is no line to end.
    if (shownPercent_ >= 0) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    // Makes later calls do nothing, the destructor's included.
    enabled_ = false;
}

}  // namespace ferrox
