/*
 * Collects output in a temporary file, so that the target keeps its old contents until commit. The
 * constructor checks the target and creates the temporary file, write appends to it, and commit
 * moves or copies it into place; commit comes last, since it closes the descriptor. Without a
 * commit the destructor removes the temporary file. A process-wide list lets a signal handler do
 * the same when the process is interrupted.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>

#include "host/host_error.h"

namespace ferrox {

namespace {

// Temporary files to remove when a signal ends the process. A list, so that its strings never move;
// changed only with the signals blocked, so the handler never sees it half changed.
std::list<std::string>& pendingFiles() {
    static std::list<std::string> files;
    return files;
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs as a signal handler, so it must keep to calls that are allowed there: no allocation, no
// stdio. With the default action restored, the raised signal ends the process once the handler
// returns, and the parent sees a death by that signal.
void removePendingAndDie(int signal) {
    for (const std::string& file : pendingFiles()) unlink(file.c_str());
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

// Restores the mask it found instead of unblocking, so it can be nested: the OutputFile
// constructor holds one while registerPending makes another, and the signals stay blocked until
// the outer one ends.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

void registerPending(const std::string& file) {
    static bool installed = false;
    SignalsBlocked blocked;
    // The handlers are installed once, with the first output file. Each blocks the other cleanup
    // signals while it runs, so a second signal cannot interrupt the removal.
    if (!installed) {
        for (int s : kCleanupSignals) {
            struct sigaction current {};
            sigaction(s, nullptr, &current);
            if (current.sa_handler == SIG_IGN) continue;  // as under nohup: keep ignoring it
            struct sigaction cleanup {};
            cleanup.sa_handler = removePendingAndDie;
            sigemptyset(&cleanup.sa_mask);
            for (int other : kCleanupSignals) sigaddset(&cleanup.sa_mask, other);
            sigaction(s, &cleanup, nullptr);
        }
        installed = true;
    }
    pendingFiles().push_back(file);
}

void unregisterPending(const std::string& file) {
    SignalsBlocked blocked;
    pendingFiles().remove(file);
}

std::string why(int error) { return std::strerror(error); }

std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    // A bare "out.wav" has an empty parent, which stands for the current folder.
    return parent.empty() ? "." : parent;
}

mode_t currentUmask() {
    // The umask can be read only by setting it, so the second call puts the old value back.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// mkstemp in `folder`: "folder/.NAME.XXXXXX"; the descriptor, or -1 with errno set.
int makeTemporary(const std::string& folder, const std::string& name, std::string& path) {
    std::string pattern = folder + "/." + name + ".XXXXXX";
    // mkostemp writes the chosen letters over the X's in the string itself. The caller's path
    // changes only on success, so a failed attempt leaves it empty for the destructor.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) path = pattern;
    return fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // One write may take only part of the data, so the loop moves on by what was accepted. An
        // interrupted call is repeated; a size of 0 succeeds without any call.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    const auto refuse = [&](const std::string& reason) {
        throw HostError("cannot write " + path + ": " + reason);
    };
    struct stat link {};
    struct stat status {};
    bool exists = false;
    // lstat looks at the link itself and stat at what it leads to. If the first succeeds and the
    // second reports ENOENT, the path is a dangling link and not simply a new file.
    if (lstat(path.c_str(), &link) == 0) {
        if (stat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) refuse("it is a symbolic link to a file that does not exist");
            refuse(why(errno));
        }
        exists = true;
        char resolved[PATH_MAX];
        // With links resolved, a rename in commit replaces the file a link leads to and leaves the
        // link in place.
        if (realpath(path.c_str(), resolved) == nullptr) refuse(why(errno));
        target_ = resolved;
        if (S_ISDIR(status.st_mode)) refuse("it is a folder");
        if (!S_ISREG(status.st_mode)) refuse("it is not a regular file");
        // The same test cp makes: may we open it for writing? Opening without truncating changes nothing.
        const int probe = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) refuse(why(errno));
        close(probe);
    } else if (errno == ENOENT) {
        target_ = path;
        struct stat folder {};
        if (stat(folderOf(path).c_str(), &folder) != 0)
            refuse("the folder " + folderOf(path) + ": " + why(errno));
        if (!S_ISDIR(folder.st_mode)) refuse(folderOf(path) + " is not a folder");
    } else {
        refuse(why(errno));
    }

    const std::string name = std::filesystem::path(target_).filename().string();
    // A signal between creating the temporary file and registering it would leave the file behind.
    SignalsBlocked blocked;
    fd_ = makeTemporary(folderOf(target_), name, temporary_);
    if (fd_ < 0) {
        const int error = errno;
        // cp can overwrite a writable file in a folder it cannot write; so can we, through a temporary
        // file elsewhere whose contents are copied in at the end.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            std::string elsewhere = std::filesystem::temp_directory_path().string();
            fd_ = makeTemporary(elsewhere, name, temporary_);
        }
        // Reports the error from the target's own folder, saved before the second attempt could
        // change errno.
        if (fd_ < 0) refuse("cannot create a file in " + folderOf(target_) + ": " + why(error));
    }
    registerPending(temporary_);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    // After a rename the name is empty and nothing is left to remove. After a copy, or without a
    // commit, the file is still there.
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        unregisterPending(temporary_);
    }
}

void OutputFile::write(const void* data, std::size_t size) {
    if (!writeAll(fd_, static_cast<const char*>(data), size)) {
        throw HostError("cannot write " + path_ + ": " + why(errno));
    }
}

void OutputFile::commit() {
    const auto fail = [&](const std::string& reason) {
        throw HostError("cannot write " + path_ + ": " + reason);
    };
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (fsync(fd_) != 0) fail(why(errno));

    struct stat now {};
    const bool exists = stat(target_.c_str(), &now) == 0;
    const bool sameFolder = folderOf(temporary_) == folderOf(target_);
    bool replace = sameFolder;
    if (!exists) {
        // mkostemp creates files with mode 0600. A new target gets the usual mode instead: with a
        // umask of 022, 0666 becomes 0644.
        if (fchmod(fd_, 0666 & ~currentUmask()) != 0) fail(why(errno));
    } else if (sameFolder) {
        // Renaming gives the target a new inode: only when that keeps what cp keeps (mode, owner, links).
        const bool ownerKept =
            (now.st_uid == geteuid() && now.st_gid == getegid()) || fchown(fd_, now.st_uid, now.st_gid) == 0;
        // A target with several hard links is copied into, because a rename would detach this name
        // from the others. The owner is settled before the mode, since changing the owner can
        // clear the set-user-ID bits. If either cannot be kept, commit copies too.
        replace = now.st_nlink == 1 && ownerKept && fchmod(fd_, now.st_mode & 07777) == 0;
    }
    if (replace) {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(why(errno));
        // The temporary name no longer exists, so neither the signal handler nor the destructor
        // should try to remove it.
        unregisterPending(temporary_);
        temporary_.clear();
    } else {
        copyIntoTarget();
    }
    close(fd_);
    fd_ = -1;
}

void OutputFile::copyIntoTarget() {
    const auto fail = [&](const std::string& reason) {
        throw HostError("cannot write " + path_ + ": " + reason);
    };
    // Writing left the offset at the end, and the copy has to start at the first byte.
    if (lseek(fd_, 0, SEEK_SET) != 0) fail(why(errno));
    // Writing into the existing file keeps its inode, and with it its owner, mode and links.
    // O_CREAT covers a target that was removed after the constructor looked.
    const int target = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (target < 0) fail(why(errno));
    char block[65536];
    for (;;) {
        const ssize_t got = read(fd_, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // At the end of the file got is 0, writeAll has nothing to do and the loop ends below.
        // errno is saved because close may change it.
        if (got < 0 || !writeAll(target, block, static_cast<std::size_t>(got < 0 ? 0 : got))) {
            const int error = errno;
            close(target);
            fail(why(error));
        }
        if (got == 0) break;
    }
    // Some file systems report a failed write only at fsync or close, so both results count.
    if (fsync(target) != 0 || close(target) != 0) fail(why(errno));
}

}  // namespace ferrox
