// The Windows writer: the new contents in a temporary file beside the target, flushed and then moved
// over it in one step (MoveFileEx replaces the target only once the new file is complete).
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "host/host_error.h"
#include "host/output_file.h"

namespace ferrox {

namespace {

// Never returns an empty string, which writeAt() relies on because failed() tests error_ for
// emptiness. "Access is denied.\r\n" loses its line end and full stop to fit inside a longer
// message; a code without system text 5 gives "error 5".
std::string lastError() {
    // Read before any other call, since FormatMessageA may itself change the thread's last error.
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

// Both members tell the destructor what is left to do: an open handle is closed, a non-empty name
// is deleted.
struct OutputFile::Platform {
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
};

OutputFile::OutputFile(const std::string& path) : path_(path), platform_(std::make_unique<Platform>()) {
    const auto refuse = [&](const std::string& reason) {
        throw HostError("cannot write " + path + ": " + reason);
    };
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) refuse("it is a folder");
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) refuse("it is read-only");
    }
    const std::filesystem::path target(path);
    // Staying in the target's folder keeps both names on one volume, which the move in commit()
    // needs as it does not allow copying. For "out.wav" the folder is "." and a candidate looks
    // like ".\.out.wav.Ab3xYz".
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && platform_->file == INVALID_HANDLE_VALUE; ++attempt) {
        std::string candidate = folder + "\\." + target.filename().string() + ".";
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        // CREATE_NEW fails on a name already taken, so no existing file is ever opened here; the
        // share mode 0 keeps others from opening it meanwhile.
        platform_->file = CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (platform_->file != INVALID_HANDLE_VALUE) {
            platform_->temporary = candidate;
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            refuse("cannot create a file in " + folder + ": " + lastError());
        }
    }
    if (platform_->file == INVALID_HANDLE_VALUE) refuse("cannot create a file in " + folder);
}

OutputFile::~OutputFile() {
    // The handle must go first: it was opened without delete sharing, so the deletion would fail
    // while it is open.
    if (platform_->file != INVALID_HANDLE_VALUE) CloseHandle(platform_->file);
    if (!platform_->temporary.empty()) DeleteFileA(platform_->temporary.c_str());
}

std::size_t OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // The position travels with each call, split into two halves: 0x100000010 becomes
        // OffsetHigh 1 and Offset 0x10.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        // The call counts in a DWORD, so large blocks go in pieces of at most 1 GiB; 3 GiB takes
        // three rounds.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(platform_->file, static_cast<const char*>(data) + done, want, &wrote, &at) ||
            wrote == 0) {
            // Keeps the first failure, as later ones are often just its consequences.
            if (error_.empty()) error_ = lastError();
            break;
        }
        done += wrote;
    }
    // The furthest end reached, not a sum: after 100 bytes, rewriting 44 at offset 0 leaves 100.
    if (offset + done > size_) size_ = offset + done;
    return done;
}

std::size_t OutputFile::readAt(std::uint64_t offset, void* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        // End of file and a read error both end the loop with a short count; error_ stays
        // untouched.
        if (!ReadFile(platform_->file, static_cast<char*>(data) + done, want, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

void OutputFile::write(const void* data, std::size_t size) {
    // An earlier failed writeAt() also throws here, even if these bytes were written.
    if (writeAt(size_, data, size) != size || failed())
        throw HostError("cannot write " + path_ + ": " + error_);
}

void OutputFile::commit() {
    const auto fail = [&](const std::string& reason) {
        throw HostError("cannot write " + path_ + ": " + reason);
    };
    if (failed()) fail(error_);
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(platform_->file, &length)) fail(lastError());
    if (static_cast<std::uint64_t>(length.QuadPart) != size_)
        fail("the file is shorter than what was written");
    if (!FlushFileBuffers(platform_->file)) fail(lastError());
    // Closed before the move, which the unshared handle would block, and marked invalid so the
    // destructor does not close it again. If the move fails, the name is still set and the
    // destructor deletes the file.
    CloseHandle(platform_->file);
    platform_->file = INVALID_HANDLE_VALUE;
    if (!MoveFileExA(platform_->temporary.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(lastError());
    // The file now bears the target's name, so nothing is left to delete.
    platform_->temporary.clear();
}

// If write() or commit() throws, unwinding destroys `file` and so removes the temporary; size 0
// yields an empty file.
void saveFile(const std::string& path, const void* data, std::size_t size) {
    OutputFile file(path);
    file.write(data, size);
    file.commit();
}

}  // namespace ferrox
