#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "host/host_error.h"
#include "host/output_file.h"
#include "host/pending_files.h"

namespace ferrox {

namespace {

std::string why(int error) { return std::strerror(error); }

std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A new file "folder/.NAME.XXXXXX", registered for removal before it exists so that no signal can
// leave it behind; the descriptor, or -1 with errno set.
int makeTemporary(const std::string& folder, const std::string& name, std::string& path,
                  std::optional<PendingFile>& pending) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "/." + name + ".";
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        pending.emplace(candidate);
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        const int error = errno;
        pending.reset();
        errno = error;
        if (error != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, std::uint64_t offset, const char* data, std::size_t size, std::size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Space for `size` bytes in `fd`'s file, without changing its contents or its size; errno on failure.
bool reserve(int fd, std::uint64_t size) {
    if (size == 0) return true;
    int result;
    do {
        result = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool lockExclusive(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether an in-place copy into the open file `fd` can be made safe: its space reserved and the file
// locked. "" if so, else why not.
std::string unprotectable(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return why(errno);
    // Reserving what the file already holds changes nothing; only a file system without the call fails.
    if (!reserve(fd, status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 1) &&
        (errno == EOPNOTSUPP || errno == ENOSYS)) {
        return "its file system cannot reserve space ahead";
    }
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno != EWOULDBLOCK) return "it cannot be locked";
    flock(fd, LOCK_UN);
    return "";
}

}  // namespace

struct OutputFile::Platform {
    std::string target;  // the user's path with its symbolic links followed
    std::string temporary;
    std::optional<PendingFile> pending;
    int fd = -1;
    bool sameFolder = true;
};

OutputFile::OutputFile(const std::string& path) : path_(path), platform_(std::make_unique<Platform>()) {
    const auto refuse = [&](const std::string& reason) {
        throw HostError("cannot write " + path + ": " + reason);
    };
    Platform& p = *platform_;
    struct stat link {};
    struct stat status {};
    bool exists = false;
    if (lstat(path.c_str(), &link) == 0) {
        if (stat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) refuse("it is a symbolic link to a file that does not exist");
            refuse(why(errno));
        }
        exists = true;
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) refuse(why(errno));
        p.target = resolved;
        if (S_ISDIR(status.st_mode)) refuse("it is a folder");
        if (!S_ISREG(status.st_mode)) refuse("it is not a regular file");
    } else if (errno == ENOENT) {
        p.target = path;
        struct stat folder {};
        if (stat(folderOf(path).c_str(), &folder) != 0)
            refuse("the folder " + folderOf(path) + ": " + why(errno));
        if (!S_ISDIR(folder.st_mode)) refuse(folderOf(path) + " is not a folder");
    } else {
        refuse(why(errno));
    }

    // The same test cp makes: may we open it for writing? Opening without truncating changes nothing.
    int probe = -1;
    if (exists) {
        probe = open(p.target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) refuse(why(errno));
    }
    const auto closeProbe = [&] {
        if (probe >= 0) close(probe);
        probe = -1;
    };

    const std::string name = std::filesystem::path(p.target).filename().string();
    p.fd = makeTemporary(folderOf(p.target), name, p.temporary, p.pending);
    if (p.fd < 0) {
        const int error = errno;
        // cp can overwrite a writable file in a folder it cannot write; so can we, through a temporary
        // file elsewhere whose contents are copied in at the end.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            p.fd =
                makeTemporary(std::filesystem::temp_directory_path().string(), name, p.temporary, p.pending);
            p.sameFolder = false;
        }
        if (p.fd < 0) {
            closeProbe();
            refuse("cannot create a file in " + folderOf(p.target) + ": " + why(error));
        }
    }
    if (exists) {
        // A rename gives the target a new inode: only where that keeps what cp keeps (the owner, the
        // other hard links). Elsewhere the new contents are copied in, which must be made safe first.
        const bool ownerKept = (status.st_uid == geteuid() && status.st_gid == getegid()) ||
                               fchown(p.fd, status.st_uid, status.st_gid) == 0;
        if (!p.sameFolder || status.st_nlink != 1 || !ownerKept) {
            const std::string reason = unprotectable(probe);
            if (!reason.empty()) {
                closeProbe();
                close(p.fd);
                p.fd = -1;
                unlink(p.temporary.c_str());
                p.pending.reset();
                refuse(std::string(!p.sameFolder          ? "its folder may not be written"
                                   : status.st_nlink != 1 ? "it has other hard links"
                                                          : "it belongs to another user") +
                       ", so it must be written in place, but " + reason);
            }
        }
    }
    closeProbe();
}

OutputFile::~OutputFile() {
    if (platform_->fd >= 0) close(platform_->fd);
    if (platform_->pending) unlink(platform_->temporary.c_str());
}

std::size_t OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    std::size_t done = 0;
    if (!writeAll(platform_->fd, offset, static_cast<const char*>(data), size, done) && error_.empty()) {
        error_ = why(errno);
    }
    if (offset + done > size_) size_ = offset + done;
    return done;
}

std::size_t OutputFile::readAt(std::uint64_t offset, void* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(platform_->fd, static_cast<char*>(data) + done, size - done,
                                static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void OutputFile::write(const void* data, std::size_t size) {
    if (writeAt(size_, data, size) != size || failed())
        throw HostError("cannot write " + path_ + ": " + error_);
}

namespace {

// The target opened and locked, checked to be still the file its path names (a writer before us may
// have renamed a new one there); -1 if the path names no file.
int openLocked(const std::string& target, const std::function<void(const std::string&)>& fail) {
    for (;;) {
        const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return -1;
            fail(why(errno));
        }
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            fail("it is no longer a regular file");
        }
        if (!lockExclusive(fd)) {
            const int error = errno;
            close(fd);
            fail("cannot lock it: " + why(error));
        }
        if (stat(target.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return fd;
        close(fd);
    }
}

// Copies the complete new contents into the locked `target`.
void copyInto(OutputFile& file, OutputFile::Platform& p, int target) {
    const auto fail = [&](const std::string& reason) {
        throw HostError("cannot write " + file.path() + ": " + reason);
    };
    const std::uint64_t size = file.size();
    // Nothing of the target changes until its new size is reserved; from then on the copy runs to its
    // end, the signals waiting.
    SignalsHeld held;
    if (!reserve(target, size)) fail(why(errno) + "; it is as it was");
    char block[65536];
    std::uint64_t at = 0;
    std::string error;
    while (at < size && error.empty()) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, size - at));
        const std::size_t got = file.readAt(at, block, want);
        std::size_t done = 0;
        if (got != want) {
            error = "cannot read back " + p.temporary;
        } else if (!writeAll(target, at, block, got, done)) {
            error = why(errno);
        }
        at += done;
    }
    if (error.empty() && ftruncate(target, static_cast<off_t>(size)) != 0) error = why(errno);
    if (error.empty() && fsync(target) != 0) error = why(errno);
    if (!error.empty()) {
        // The target is damaged now: the complete new contents stay where the user can take them.
        p.pending.reset();
        fail(error + "; it may be damaged, and the complete new file is kept as " + p.temporary);
    }
}

}  // namespace

void OutputFile::commit() {
    Platform& p = *platform_;
    const auto fail = [&](const std::string& reason) {
        throw HostError("cannot write " + path_ + ": " + reason);
    };
    if (failed()) fail(error_);
    struct stat written {};
    if (fstat(p.fd, &written) != 0) fail(why(errno));
    if (static_cast<std::uint64_t>(written.st_size) != size_) {
        fail("the file holds " + std::to_string(written.st_size) + " of the " + std::to_string(size_) +
             " bytes written");
    }
    if (fsync(p.fd) != 0) fail(why(errno));

    // Held until the new contents are in place, so that writers of the same file queue.
    const int target = openLocked(p.target, fail);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{target};

    bool replace = p.sameFolder;
    if (target < 0) {
        if (fchmod(p.fd, 0666 & ~currentUmask()) != 0) fail(why(errno));
    } else if (p.sameFolder) {
        struct stat now {};
        if (fstat(target, &now) != 0) fail(why(errno));
        const bool ownerKept =
            (now.st_uid == geteuid() && now.st_gid == getegid()) || fchown(p.fd, now.st_uid, now.st_gid) == 0;
        replace = now.st_nlink == 1 && ownerKept && fchmod(p.fd, now.st_mode & 07777) == 0;
    }

    if (replace) {
        {
            SignalsHeld held;
            if (std::rename(p.temporary.c_str(), p.target.c_str()) != 0) fail(why(errno));
            p.pending.reset();
        }
        const int folder = open(folderOf(p.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            const bool synced = fsync(folder) == 0 || errno == EINVAL;
            const int error = errno;
            close(folder);
            if (!synced) fail("it is in place, but its folder could not be flushed to disk: " + why(error));
        }
    } else if (target < 0) {
        fail("it was removed while it was being written");
    } else {
        copyInto(*this, p, target);
    }
    close(p.fd);
    p.fd = -1;
}

void saveFile(const std::string& path, const void* data, std::size_t size) {
    OutputFile file(path);
    file.write(data, size);
    file.commit();
}

}  // namespace ferrox
