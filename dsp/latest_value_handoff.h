// Hands the newest of many published values to one consumer without blocking anyone.
//
// Producers (any thread, several at once) take a ticket before they read what they compute from,
// compute, then publish under that ticket: the value of the highest ticket wins, whatever order the
// computations finish in. The consumer (the audio thread) is wait-free: it copies the newest value
// and checks the copy against the slot's stamp, and if a producer reused the slot meanwhile it
// simply tries again at its next call. Producers are lock-free: their retry loops fail only when
// another producer made progress.
//
// Slots carry stamps 2t (holding ticket t's value) or 2t + 1 (being written for ticket t); `latest`
// names the ticket and slot of the newest published value. A producer never writes into the slot
// `latest` names: it claims a slot, then re-reads `latest` and gives the slot back untouched if it
// turned out to be the newest one; a publisher re-reads its stamp after publishing and publishes
// again elsewhere if its slot was claimed in that window. Both checks are sequentially consistent,
// so at least one side always sees the other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ferrox {

using UpdateTicket = std::uint64_t;

// Nothing between a producer's writing of its slot and its publication. A test passes its own, to
// run another producer in that window.
struct NoPauseInPublish {
    static void afterSlotWritten() {}
};

template <typename T, std::size_t SlotCount = 16, typename PauseInPublish = NoPauseInPublish>
class LatestValueHandOff {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(SlotCount >= 2 && SlotCount <= 256);

  public:
    // Take before reading the inputs of the computation; tickets start at 1.
    UpdateTicket takeTicket() { return nextTicket_.fetch_add(1, std::memory_order_seq_cst) + 1; }
    // How many tickets were taken: every computation started for this hand-off. Any thread.
    UpdateTicket ticketsTaken() const { return nextTicket_.load(std::memory_order_relaxed); }

    // Lock-free. A value whose ticket is older than the newest published one is dropped.
    void publish(UpdateTicket ticket, const T& value) {
        Words words{};
        std::memcpy(words.data(), &value, sizeof(T));
        for (;;) {
            std::size_t slot = 0;
            if (!claimSlot(ticket, slot)) return;
            Slot& s = slots_[slot];
            // Release per word: a reader that sees any of these words also sees our claim of the slot.
            for (std::size_t w = 0; w < wordCount; ++w) s.words[w].store(words[w], std::memory_order_release);
            s.stamp.store(ticket << 1, std::memory_order_seq_cst);
            PauseInPublish::afterSlotWritten();

            const std::uint64_t mine = pack(ticket, slot);
            std::uint64_t current = latest_.load(std::memory_order_seq_cst);
            for (;;) {
                if (current != 0 && ticketOf(current) > ticket) return;
                if (latest_.compare_exchange_weak(current, mine, std::memory_order_seq_cst)) break;
            }
            if (s.stamp.load(std::memory_order_seq_cst) == (ticket << 1)) return;
            // The slot was claimed between our stamp and our publication: publish again elsewhere.
        }
    }

    // Consumer only, wait-free. Copies the newest value into `out` if it is newer than the last one
    // taken; returns whether it did.
    bool takeNewest(T& out) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::uint64_t current = latest_.load(std::memory_order_seq_cst);
            if (current == 0 || ticketOf(current) <= lastTaken_) return false;
            const UpdateTicket ticket = ticketOf(current);
            const Slot& s = slots_[slotOf(current)];
            const std::uint64_t before = s.stamp.load(std::memory_order_acquire);
            if (before != (ticket << 1)) continue;
            Words words;
            for (std::size_t w = 0; w < wordCount; ++w) words[w] = s.words[w].load(std::memory_order_acquire);
            if (s.stamp.load(std::memory_order_relaxed) != before) continue;
            std::memcpy(static_cast<void*>(&out), words.data(), sizeof(T));
            lastTaken_ = ticket;
            return true;
        }
        return false;
    }

    // Consumer only: whether a value newer than the last one taken is published. After a takeNewest
    // that returned false, true means the copy was spoilt by a producer reusing the slot.
    bool newerPublished() const {
        const std::uint64_t current = latest_.load(std::memory_order_seq_cst);
        return current != 0 && ticketOf(current) > lastTaken_;
    }

  private:
    static constexpr std::size_t wordCount = (sizeof(T) + 7) / 8;
    using Words = std::array<std::uint64_t, wordCount>;

    struct Slot {
        std::atomic<std::uint64_t> stamp{0};
        std::array<std::atomic<std::uint64_t>, wordCount> words{};
    };

    static std::uint64_t pack(UpdateTicket ticket, std::size_t slot) { return (ticket << 8) | slot; }
    static UpdateTicket ticketOf(std::uint64_t packed) { return packed >> 8; }
    static std::size_t slotOf(std::uint64_t packed) { return static_cast<std::size_t>(packed & 0xffu); }

    // Claims a slot that is neither being written nor the newest. Returns false when a newer value
    // has been published meanwhile (ours would be dropped anyway). Only more concurrent producers
    // than slots can make it scan more than once.
    bool claimSlot(UpdateTicket ticket, std::size_t& claimed) {
        for (;;) {
            for (std::size_t i = 0; i < SlotCount; ++i) {
                std::uint64_t stamp = slots_[i].stamp.load(std::memory_order_seq_cst);
                if (stamp & 1u) continue;
                const std::uint64_t newest = latest_.load(std::memory_order_seq_cst);
                if (newest != 0 && slotOf(newest) == i && ticketOf(newest) == (stamp >> 1)) continue;
                const std::uint64_t writing = (ticket << 1) | 1u;
                if (!slots_[i].stamp.compare_exchange_strong(stamp, writing, std::memory_order_seq_cst))
                    continue;
                const std::uint64_t after = latest_.load(std::memory_order_seq_cst);
                if (after != 0 && slotOf(after) == i && ticketOf(after) == (stamp >> 1)) {
                    slots_[i].stamp.store(stamp, std::memory_order_seq_cst);  // nothing written yet
                    continue;
                }
                claimed = i;
                return true;
            }
            const std::uint64_t newest = latest_.load(std::memory_order_seq_cst);
            if (newest != 0 && ticketOf(newest) > ticket) return false;
        }
    }

    std::array<Slot, SlotCount> slots_{};
    std::atomic<std::uint64_t> latest_{0};
    std::atomic<UpdateTicket> nextTicket_{0};
    UpdateTicket lastTaken_ = 0;  // consumer only
};

}  // namespace ferrox
