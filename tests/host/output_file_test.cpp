// OutputFile on its own: a failed write (a file-size limit standing in for a full disk, so that it runs
// without root) leaves the target as it was and no temporary file; and several threads at once, as
// parallel renders use it: each file committed whole or not at all, no temporary file left, and (under
// TSan) no race in the registry of pending temporary files.
#include "host/output_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/host_error.h"

namespace ferrox {
namespace {

namespace fs = std::filesystem;

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "ferrox-output-file-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each way of writing fails on the first byte beyond the limit: the append, the encoders' random access
// (which must not throw, and must make commit() fail), and a commit of a file that failed earlier.
TEST(OutputFile, AFailedWriteKeepsTheTargetAndLeavesNothing) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string target = folder.path() + "/out.bin";
    const std::string old = "old contents\n";
    std::ofstream(target, std::ios::binary) << old;
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "write" : "writeAt, then commit");
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
            const rlimit limit{65536, 65536};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            const std::string bytes(200000, 'n');
            try {
                OutputFile out(target);
                if (way == 0) {
                    out.write(bytes.data(), bytes.size());
                } else {
                    if (out.writeAt(0, bytes.data(), bytes.size()) >= bytes.size() || !out.failed()) _exit(3);
                    out.commit();
                }
            } catch (const HostError& e) {
                _exit(std::string(e.what()).find("File too large") != std::string::npos ? 0 : 4);
            }
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        EXPECT_EQ(readAll(target), old);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"out.bin"});
    }
}

// A copy into a hard-linked target that fails after its space was reserved (here at a file-size limit
// set once the new contents are complete) cannot keep the old file: the message names where the whole
// new one was kept, and it is there.
TEST(OutputFile, AFailedCopyKeepsTheCompleteNewFileAndNamesIt) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string target = folder.path() + "/out.bin";
    std::ofstream(target, std::ios::binary) << "old contents\n";
    ASSERT_EQ(link(target.c_str(), (folder.path() + "/other-name.bin").c_str()), 0);
    const std::string bytes(200000, 'n');
    const std::string report = folder.path() + "/report";
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            OutputFile out(target);
            out.write(bytes.data(), bytes.size());
            const rlimit limit{65536, 65536};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            out.commit();
        } catch (const HostError& e) {
            std::ofstream(report) << e.what();
            _exit(0);
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const std::string message = readAll(report);
    if (message.find("cannot reserve space ahead") != std::string::npos) GTEST_SKIP() << message;
    const std::string marker = "the complete new file is kept as ";
    const std::size_t at = message.find(marker);
    ASSERT_NE(at, std::string::npos) << message;
    const std::string kept = message.substr(at + marker.size());
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(folder.path()));
    EXPECT_TRUE(readAll(kept) == bytes) << kept;
}

TEST(OutputFile, WritersOnSeveralThreads) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    constexpr int kThreads = 8, kFiles = 24;
    const auto name = [&](int thread, int file) {
        return folder.path() + "/out-" + std::to_string(thread) + "-" + std::to_string(file);
    };
    const auto contents = [](int thread, int file) {
        return std::string(4096 + 97 * static_cast<std::size_t>(file), static_cast<char>('a' + thread));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int f = 0; f < kFiles; ++f) {
                OutputFile out(name(t, f));
                const std::string bytes = contents(t, f);
                out.write(bytes.data(), bytes.size());
                if (f % 2 == 0) out.commit();  // the others are dropped: their targets must not appear
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, static_cast<std::size_t>(kThreads * kFiles / 2)) << "temporary files left behind";
    for (int t = 0; t < kThreads; ++t) {
        for (int f = 0; f < kFiles; ++f) {
            if (f % 2 != 0) {
                EXPECT_FALSE(fs::exists(name(t, f))) << name(t, f);
                continue;
            }
            EXPECT_TRUE(readAll(name(t, f)) == contents(t, f)) << name(t, f);
        }
    }
}

}  // namespace
}  // namespace ferrox
