// A file the host writes for the user (a render, a saved chunk), written as cp writes: a read-only file
// is refused, a symbolic link is written through to its target, and an existing file keeps its mode,
// owner and other hard links. The new contents go to a temporary file of a unique name in the target's
// folder and replace the target only when complete; until then the target is untouched, and the
// temporary file is removed on every way out, SIGINT, SIGTERM and SIGHUP included.
#pragma once

#include <cstddef>
#include <string>

namespace ferrox {

class OutputFile {
  public:
    // Checks that `path` may be written and creates the temporary file; throws HostError naming
    // `path` if it may not (the same reasons cp gives), so a long render fails before it starts.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The user's name, for messages.
    const std::string& path() const { return path_; }
    // The temporary file, open for reading and writing: where the new contents go.
    int descriptor() const { return fd_; }

    // Appends to the temporary file; throws HostError if it cannot.
    void write(const void* data, std::size_t size);

    // Puts the temporary file's contents in place of the target; throws HostError if that fails
    // (the target is then as it was).
    void commit();

  private:
    void copyIntoTarget();

    std::string path_;
    std::string target_;  // path_ with its symbolic links followed
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace ferrox
