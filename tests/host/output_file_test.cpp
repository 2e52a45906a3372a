// OutputFile from several threads at once, as parallel renders use it: each file committed whole or not
// at all, no temporary file left, and (under TSan) no race in the registry of pending temporary files.
#include "host/output_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
            std::ifstream in(name(t, f), std::ios::binary);
            if (f % 2 != 0) {
                EXPECT_FALSE(in.is_open()) << name(t, f);
                continue;
            }
            const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(got == contents(t, f)) << name(t, f);
        }
    }
}

}  // namespace
}  // namespace ferrox
