// The calls a host makes on its audio thread (processReplacing, processDoubleReplacing, setParameter,
// getParameter) allocate nothing and take no lock. This binary replaces the global operator new and
// delete and the C allocator, and wraps the lock and sleep calls of the C library; a built plug-in
// loaded with dlopen resolves them here, so every allocation or lock inside it is counted while a
// section is armed on the calling thread. The same counters show that a hundred instantiate and
// destroy cycles leave no allocation behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"
#include "tests/stress/lv2_port_values.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

struct Counters {
    long allocations = 0;  // malloc, calloc, realloc to a new block, aligned forms, operator new
    long releases = 0;     // free of a block, operator delete
    long locks = 0;        // mutex, read-write lock, spin lock, semaphore and condition waits
    long sleeps = 0;       // sleeping and yielding
};

// Counting happens on the thread that armed it only; the flag is in the executable's static TLS, so
// reading it needs no allocation.
thread_local bool tArmed = false;
thread_local Counters tCounts;

inline void countAllocation(const void* p) {
    if (tArmed && p != nullptr) ++tCounts.allocations;
}
inline void countRelease(const void* p) {
    if (tArmed && p != nullptr) ++tCounts.releases;
}
inline void countLock() {
    if (tArmed) ++tCounts.locks;
}
inline void countSleep() {
    if (tArmed) ++tCounts.sleeps;
}

// Arms the counters for its scope and hands back what they saw.
class CountedSection {
  public:
    CountedSection() {
        tCounts = Counters{};
        tArmed = true;
    }
    ~CountedSection() { tArmed = false; }
    Counters stop() {
        tArmed = false;
        return tCounts;
    }
};

// A section of real-time code: no allocation, release, lock or sleep.
void expectNoneCounted(const Counters& seen) {
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.releases, 0);
    EXPECT_EQ(seen.locks, 0);
    EXPECT_EQ(seen.sleeps, 0);
}

template <typename F>
F nextSymbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    countAllocation(p);
    return p;
}
void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    countAllocation(p);
    return p;
}
void* realloc(void* old, std::size_t size) {
    void* p = __libc_realloc(old, size);
    if (old == nullptr) {
        countAllocation(p);
    } else if (size == 0) {
        countRelease(old);
    } else if (tArmed) {
        ++tCounts.allocations;  // a resize may move the block: as bad as a new one on the audio path
        ++tCounts.releases;
    }
    return p;
}
void free(void* p) {
    countRelease(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    countAllocation(p);
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    countAllocation(p);
    *out = p;
    return 0;
}

#define FERROX_WRAP_LOCK(name, signature, arguments)                  \
    int name signature {                                              \
        static const auto real = nextSymbol<int(*) signature>(#name); \
        countLock();                                                  \
        return real arguments;                                        \
    }
FERROX_WRAP_LOCK(pthread_mutex_lock, (pthread_mutex_t * m), (m))
FERROX_WRAP_LOCK(pthread_mutex_trylock, (pthread_mutex_t * m), (m))
FERROX_WRAP_LOCK(pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
FERROX_WRAP_LOCK(pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
FERROX_WRAP_LOCK(pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
FERROX_WRAP_LOCK(pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
FERROX_WRAP_LOCK(pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
FERROX_WRAP_LOCK(pthread_spin_lock, (pthread_spinlock_t * l), (l))
FERROX_WRAP_LOCK(pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
FERROX_WRAP_LOCK(pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t),
                 (c, m, t))
FERROX_WRAP_LOCK(sem_wait, (sem_t * s), (s))
FERROX_WRAP_LOCK(sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
#undef FERROX_WRAP_LOCK

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    static const auto real = nextSymbol<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    countSleep();
    return real(request, remaining);
}
int usleep(useconds_t microseconds) {
    static const auto real = nextSymbol<int (*)(useconds_t)>("usleep");
    countSleep();
    return real(microseconds);
}
int sched_yield() {
    static const auto real = nextSymbol<int (*)()>("sched_yield");
    countSleep();
    return real();
}

}  // extern "C"

void* operator new(std::size_t size) {
    void* p = __libc_malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    countAllocation(p);
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = __libc_malloc(size != 0 ? size : 1);
    countAllocation(p);
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
    countRelease(p);
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace stress {
namespace {

class RealtimeCalls : public ::testing::TestWithParam<Edition> {};

// Without this the other checks could pass because nothing is counted at all: a state save inside
// the plug-in allocates its buffer, and a mutex here is a lock.
TEST_P(RealtimeCalls, CountersSeeAllocationsInsideThePluginAndLocks) {
    Effect effect(GetParam());
    ASSERT_TRUE(effect.valid());
    CountedSection section;
    void* data = nullptr;
    effect.dispatch(effGetChunk, 0, 0, &data);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    const Counters seen = section.stop();
    EXPECT_GE(seen.allocations, 1);
    EXPECT_GE(seen.locks, 1);
}

// Every block size class and both sample types, from the first block of a fresh effect on (which
// takes up the first coefficient sets), with hiss, head bump and equaliser active.
TEST_P(RealtimeCalls, ProcessingAllocatesNothingAndTakesNoLock) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(44100.0f, 4096);
    effect.set(7, 0.7f);  // "HB Freq"
    effect.set(8, 0.8f);  // "HB Strn"
    StereoBuffer<float> floats(4096);
    StereoBuffer<double> doubles(4096);
    Random random(1);
    floats.fillProgramme(random, 1.0);
    doubles.fillProgramme(random, 1.0);

    CountedSection section;
    for (VstInt32 frames : {1, 17, 64, 512, 4096, 0, -1}) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            effect.process(floats.channels(), floats.channels(), frames);
            effect.process(doubles.channels(), doubles.channels(), frames);
        }
    }
    const Counters seen = section.stop();
    expectNoneCounted(seen);
}

// Automation of every parameter, each change redesigning its filter group, interleaved with blocks.
TEST_P(RealtimeCalls, ParameterChangesAllocateNothingAndTakeNoLock) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(96000.0f, 64);
    StereoBuffer<double> buffer(64);
    Random random(2);
    buffer.fillProgramme(random, 0.5);
    const float values[] = {0.0f,
                            1.0f,
                            0.25f,
                            0.5f,
                            0.999f,
                            -1.0f,
                            2.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            FLT_MIN};

    float sum = 0.0f;
    CountedSection section;
    for (int round = 0; round < 8; ++round) {
        for (VstInt32 index = -1; index <= edition.paramCount; ++index) {
            for (float value : values) {
                effect.set(index, value);
                sum += effect.get(index);
            }
            effect.process(buffer.channels(), buffer.channels(), 64);
        }
    }
    const Counters seen = section.stop();
    expectNoneCounted(seen);
    EXPECT_TRUE(std::isfinite(sum));
}

// A hundred full lives of an effect: everything allocated in them is released again.
TEST_P(RealtimeCalls, HundredLifecyclesLeaveNoAllocationBehind) {
    const Edition& edition = GetParam();
    auto live = [&](Random& random) {
        Effect effect(edition);
        effect.reconfigure(48000.0f, 128);
        for (VstInt32 i = 0; i < edition.paramCount; ++i) effect.set(i, static_cast<float>(random.unit()));
        StereoBuffer<float> buffer(128);
        buffer.fillProgramme(random, 0.5);
        effect.process(buffer.channels(), buffer.channels(), 128);
        const std::vector<unsigned char> saved = effect.chunk();
        effect.restore(saved.data(), saved.size());
        (void)effect.chunk();
    };
    Random random(4);
    live(random);  // one-time work (loading the library) happens outside the count

    CountedSection section;
    for (int cycle = 0; cycle < 100; ++cycle) live(random);
    const Counters seen = section.stop();
    EXPECT_GT(seen.allocations, 100);  // each life allocates its effect, store and chunks
    EXPECT_EQ(seen.allocations, seen.releases);
}

INSTANTIATE_TEST_SUITE_P(Editions, RealtimeCalls, ::testing::ValuesIn(kEditions), editionName);

// The LV2 plug-ins' run, loaded through lilv: every control port changed before every run (each change
// of a filter's port redesigns that group at the start of the run), odd host values included, for
// several block sizes.
class Lv2RealtimeCalls : public ::testing::TestWithParam<const char*> {};

TEST_P(Lv2RealtimeCalls, RunWithPortChangesAllocatesNothingAndTakesNoLock) {
    lv2test::Instance plugin(GetParam(), 48000.0);
    ASSERT_TRUE(plugin.valid());
    StereoBuffer<float> buffer(4096);
    Random random(5);
    buffer.fillProgramme(random, 1.0);
    plugin.run(buffer.left.data(), buffer.right.data(), buffer.left.data(), buffer.right.data(), 64);

    CountedSection section;
    for (int round = 0; round < 8; ++round) {
        for (std::uint32_t frames : {1u, 17u, 64u, 512u, 4096u, 0u}) {
            setEveryControlPort(plugin, round);
            plugin.run(buffer.left.data(), buffer.right.data(), buffer.left.data(), buffer.right.data(),
                       frames);
        }
    }
    const Counters seen = section.stop();
    expectNoneCounted(seen);
    EXPECT_EQ(buffer.nonFinite(4096), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2RealtimeCalls,
                         ::testing::Values("urn:mossgate-lab:kt27-g", "urn:mossgate-lab:kt27"));

}  // namespace
}  // namespace stress
