#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host/play_input.h"
#include "host/text.h"

namespace ferrox {

struct PlayInput::Saved {
    termios settings;
};

PlayInput::PlayInput() : terminal_(isatty(STDIN_FILENO) == 1) {
    if (!terminal_) return;
    saved_ = std::make_unique<Saved>();
    if (tcgetattr(STDIN_FILENO, &saved_->settings) != 0) return;
    termios raw = saved_->settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    restore_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

PlayInput::~PlayInput() {
    if (restore_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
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
    if (ended_) {
        if (milliseconds > 0) ::poll(nullptr, 0, milliseconds);
        return commands;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, milliseconds) <= 0) return commands;
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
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
            commands.push_back({PlayCommand::set, line});
        }
    }
    return commands;
}

}  // namespace ferrox
