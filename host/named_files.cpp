#include "host/named_files.h"

#include <filesystem>
#include <system_error>

#include "host/host_error.h"

namespace ferrox {

namespace {

namespace fs = std::filesystem;

// Whether `a` and `b` name one file: the same file where both exist (through symbolic and hard links),
// else the same absolute path with links followed as far as they lead.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && ca == cb;
}

}  // namespace

void NamedFiles::reads(const std::string& path, const std::string& what) { read_.push_back({path, what}); }

void NamedFiles::writes(const std::string& path, const std::string& what) {
    written_.push_back({path, what});
}

void NamedFiles::check() const {
    for (std::size_t i = 0; i < written_.size(); ++i) {
        const Entry& out = written_[i];
        for (const Entry& in : read_) {
            if (sameFile(out.path, in.path)) {
                throw HostError(out.what + " " + out.path + " is " + in.what + " " + in.path +
                                "; refusing to overwrite it");
            }
        }
        for (std::size_t j = i + 1; j < written_.size(); ++j) {
            if (sameFile(out.path, written_[j].path)) {
                throw HostError(out.what + " " + out.path + " and " + written_[j].what + " " +
                                written_[j].path + " are the same file");
            }
        }
    }
}

}  // namespace ferrox
