// Temporary files that SIGINT, SIGTERM or SIGHUP must not leave behind, and the spans (an in-place copy
// into a user's file) that those signals must not cut short. Safe to use from several threads: the
// signal handler reads only slots that are whole, and a signal that arrives during a held span ends the
// process when the last such span ends, on whichever thread it arrived.
#pragma once

#include <string>

namespace ferrox {

// The file at `path` is removed if one of those signals ends the process, until the object is gone.
class PendingFile {
  public:
    explicit PendingFile(const std::string& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

  private:
    void* slot_;
};

// While one of these lives, those signals wait; the process then ends as the signal would have ended it.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace ferrox
