// Every file the host writes for the user (renders in every format, state chunks, presets, screenshots)
// goes through OutputFile, which writes as cp writes and never loses the old file:
// - checked first: a file the user may not write, a folder, a non-regular file or a link to nothing is
//   refused before any work starts; a symbolic link is written through to its target;
// - the new contents go to a temporary file of a unique name (`.NAME.XXXXXX` in the target's folder) and
//   every write is checked; the first failure is kept and makes commit() fail;
// - commit() flushes the temporary file to disk and renames it over the target (then flushes the folder),
//   or, where a rename would lose what cp keeps (other hard links, the owner, a folder we may not write),
//   copies it into the target under an exclusive lock after reserving the space, with SIGINT, SIGTERM and
//   SIGHUP held off until the copy is done; a target that cannot be protected so is refused up front;
// - the temporary file is removed on every way out, those signals included.
// The old file is therefore either untouched or replaced by the complete new one, and success means the
// bytes are on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ferrox {

class OutputFile {
  public:
    // Checks that `path` may be written and creates the temporary file; throws HostError naming `path`
    // if it may not, so that a long render fails before it starts.
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // without commit(): removes the temporary file, the target untouched
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The user's name, for messages.
    const std::string& path() const { return path_; }

    // Appends to the new contents; throws HostError if it cannot.
    void write(const void* data, std::size_t size);

    // Random access for encoders that go back to fill in headers (libsndfile's virtual I/O). They never
    // throw: they answer how many bytes they moved, and a failed write is kept for commit() to report.
    std::size_t writeAt(std::uint64_t offset, const void* data, std::size_t size);
    std::size_t readAt(std::uint64_t offset, void* data, std::size_t size);
    std::uint64_t size() const { return size_; }
    // Whether a write has failed; `error()` then says why.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Puts the new contents in place of the target; throws HostError if any write failed or this fails
    // (the target is then as it was, or the message names where the complete new contents were kept).
    void commit();

    struct Platform;

  private:
    std::string path_;
    std::uint64_t size_ = 0;
    std::string error_;
    std::unique_ptr<Platform> platform_;
};

// A whole file written at once through OutputFile: small outputs such as chunks and presets.
void saveFile(const std::string& path, const void* data, std::size_t size);

}  // namespace ferrox
