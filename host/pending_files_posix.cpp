#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "host/pending_files.h"

namespace ferrox {

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Slots in blocks that are never freed, so the handler may walk them at any moment. A slot's path is
// read only while its state says it is whole.
enum SlotState : int { kFree, kFilling, kActive };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX + 32];
};

struct Block {
    static constexpr int kSlots = 32;
    Slot slots[kSlots];
    Block* next = nullptr;
};

std::atomic<Block*> gBlocks{nullptr};

// The count of held spans, with a flag once a signal has begun ending the process.
constexpr unsigned kDying = 1u << 31;
std::atomic<unsigned> gHeld{0};
std::atomic<int> gDeferred{0};

void removeAllAndDie(int signal) {
    for (Block* b = gBlocks.load(); b != nullptr; b = b->next) {
        for (Slot& s : b->slots) {
            if (s.state.load() == kActive) unlink(s.path);
        }
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

// Ends the process now unless a span is held; then the span's end does it.
void endUnlessHeld(int signal) {
    unsigned held = gHeld.load();
    for (;;) {
        if ((held & kDying) != 0) return;  // another thread is already at it
        if (held != 0) {
            gDeferred.store(signal);
            return;
        }
        if (gHeld.compare_exchange_weak(held, kDying)) break;
    }
    removeAllAndDie(signal);
}

void onSignal(int signal) {
    const int saved = errno;
    endUnlessHeld(signal);
    errno = saved;
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int s : kCleanupSignals) {
            struct sigaction current {};
            sigaction(s, nullptr, &current);
            if (current.sa_handler == SIG_IGN) continue;  // as under nohup: keep ignoring it
            struct sigaction cleanup {};
            cleanup.sa_handler = onSignal;
            cleanup.sa_flags = SA_RESTART;
            sigemptyset(&cleanup.sa_mask);
            for (int other : kCleanupSignals) sigaddset(&cleanup.sa_mask, other);
            sigaction(s, &cleanup, nullptr);
        }
    });
}

Slot* claimSlot() {
    for (;;) {
        for (Block* b = gBlocks.load(); b != nullptr; b = b->next) {
            for (Slot& s : b->slots) {
                int expected = kFree;
                if (s.state.compare_exchange_strong(expected, kFilling)) return &s;
            }
        }
        Block* fresh = new Block;
        fresh->next = gBlocks.load();
        while (!gBlocks.compare_exchange_weak(fresh->next, fresh)) {
        }
    }
}

}  // namespace

PendingFile::PendingFile(const std::string& path) {
    installHandlers();
    Slot* slot = claimSlot();
    const std::size_t length = std::min(path.size(), sizeof slot->path - 1);
    std::memcpy(slot->path, path.data(), length);
    slot->path[length] = '\0';
    slot->state.store(kActive);
    slot_ = slot;
}

PendingFile::~PendingFile() { static_cast<Slot*>(slot_)->state.store(kFree); }

SignalsHeld::SignalsHeld() {
    installHandlers();
    unsigned held = gHeld.load();
    for (;;) {
        while ((held & kDying) != 0) {  // a signal is ending the process: it is gone in a moment
            pause();
            held = gHeld.load();
        }
        if (gHeld.compare_exchange_weak(held, held + 1)) return;
    }
}

SignalsHeld::~SignalsHeld() {
    if (gHeld.fetch_sub(1) == 1) {
        const int signal = gDeferred.exchange(0);
        if (signal != 0) endUnlessHeld(signal);
    }
}

}  // namespace ferrox
