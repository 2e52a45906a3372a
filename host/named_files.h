// The files one command names, each as read or written, checked before anything starts: no file is
// written unless it is an output, also not through a link, a hard link or another spelling (existing
// files are compared as files, new ones by their absolute path), and no two outputs are one file.
#pragma once

#include <string>
#include <vector>

namespace ferrox {

class NamedFiles {
  public:
    // `what` names its role in messages: "the plug-in", "the input file", "the chunk file", "the output".
    void reads(const std::string& path, const std::string& what);
    void writes(const std::string& path, const std::string& what);

    // Throws HostError for an output that is another named file ("the output x.wav is the plug-in p.so;
    // refusing to overwrite it") or two outputs that are one ("the output a.wav and the chunk file b are
    // the same file").
    void check() const;

  private:
    struct Entry {
        std::string path, what;
    };
    std::vector<Entry> read_, written_;
};

}  // namespace ferrox
