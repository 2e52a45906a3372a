/*
 * Turns standard input and stop signals into play commands. The constructor installs the signal
 * handlers and, on a terminal, switches to single-key input; the destructor undoes both. In
 * between, poll waits for bytes and reads them as keys on a terminal or as lines otherwise. A
 * signal only sets stopAsked, which poll reports as a quit command.
 */
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "host/play_input.h"
#include "host/text.h"

namespace ferrox {

namespace {

// Ctrl-C, a closed terminal or a kill end the play as q does, so that the terminal gets its settings
// back and the state is still printed and saved.
volatile std::sig_atomic_t stopAsked = 0;
void askStop(int) { stopAsked = 1; }
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct PlayInput::Saved {
    termios settings{};
    // One entry for each of kStopSignals, in the same order; the loops that save and restore them
    // count to three as well.
    struct sigaction previous[3]{};
};

PlayInput::PlayInput() : terminal_(isatty(STDIN_FILENO) == 1), saved_(std::make_unique<Saved>()) {
    stopAsked = 0;
    struct sigaction stop {};
    stop.sa_handler = askStop;
    sigemptyset(&stop.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &stop, &saved_->previous[i]);
    if (!terminal_) return;
    if (tcgetattr(STDIN_FILENO, &saved_->settings) != 0) return;
    termios raw = saved_->settings;
    // ISIG is left as it was, so Ctrl-C can still raise SIGINT.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero, read returns at once with whatever has been typed, even nothing.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    restore_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

PlayInput::~PlayInput() {
    if (restore_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved_->previous[i], nullptr);
}

bool PlayInput::fromKey(char key, PlayCommand& command) {
    switch (key) {
        case ' ':
            command = {PlayCommand::pause, ""};
            return true;
        case 'b':
        case 'B':
            command = {PlayCommand::bypass, ""};
            return true;
        case 'q':
        case 'Q':
            command = {PlayCommand::quit, ""};
            return true;
        default:
            return false;
    }
}

std::vector<PlayCommand> PlayInput::poll(int milliseconds) {
    std::vector<PlayCommand> commands;
    if (stopAsked != 0) return {{PlayCommand::quit, ""}};
    if (ended_) {
        // An ended pipe would count as ready every time, so this waits on no descriptor at all and
        // keeps a polling caller from spinning.
        if (milliseconds > 0) ::poll(nullptr, 0, milliseconds);
        return commands;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // A signal interrupts the wait with -1, so the flag is checked again here and the quit is
    // reported without another round.
    if (::poll(&in, 1, milliseconds) <= 0) {
        if (stopAsked != 0) commands.push_back({PlayCommand::quit, ""});
        return commands;
    }
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
        // Zero bytes from a terminal only mean that no key was waiting; from a pipe or file they
        // mean the end.
        ended_ = !terminal_;
        return commands;
    }
    for (ssize_t i = 0; i < got; ++i) {
        PlayCommand command;
        if (terminal_) {
            if (fromKey(bytes[i], command)) commands.push_back(command);
            continue;
        }
        if (bytes[i] != '\n') {
            // line_ outlives the call, so a command split over two reads, "by" and then "pass", is
            // still put together.
            line_ += bytes[i];
            continue;
        }
        const std::string line = trimmed(line_);
        line_.clear();
        if (line == "pause" || line == "space") {
            commands.push_back({PlayCommand::pause, ""});
        } else if (line == "bypass" || line == "b") {
            commands.push_back({PlayCommand::bypass, ""});
        } else if (line == "quit" || line == "q") {
            commands.push_back({PlayCommand::quit, ""});
        } else if (!line.empty()) {
            // Anything else is passed on as a setting, unchecked; its form is for the receiver to
            // judge.
            commands.push_back({PlayCommand::set, line});
        }
    }
    return commands;
}

}  // namespace ferrox
