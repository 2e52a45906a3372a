// What the user tells `play` on its standard input. On a terminal, single keys without Enter (the
// terminal is put in non-canonical mode and restored on the way out): space pauses, `b` toggles the
// bypass, `q` ends. From a pipe or a file (scripts, tests), one command a line: `pause`, `bypass`,
// `quit`, or a setting `NAME=VALUE` as --set takes it. The end of a piped input changes nothing.
// SIGINT, SIGTERM and SIGHUP end the play as `q` does while this object lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ferrox {

struct PlayCommand {
    enum Kind { pause, bypass, quit, set } kind;
    std::string setting;  // for set
};

class PlayInput {
  public:
    PlayInput();
    ~PlayInput();
    PlayInput(const PlayInput&) = delete;
    PlayInput& operator=(const PlayInput&) = delete;

    bool isTerminal() const { return terminal_; }
    // Waits at most `milliseconds` for input; answers the commands that arrived.
    std::vector<PlayCommand> poll(int milliseconds);

    // The command a typed key stands for, if any (also for keys typed in the editor's window).
    static bool fromKey(char key, PlayCommand& command);

  private:
    bool terminal_ = false;
    bool ended_ = false;
    bool restore_ = false;
    std::string line_;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace ferrox
