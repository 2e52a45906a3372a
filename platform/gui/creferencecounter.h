// Shared ownership by counting: new gives one reference, remember adds one, forget drops one and
// deletes the object with the last.
#pragma once

#include <atomic>

namespace VSTGUI {

class CReferenceCounter {
  public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    virtual ~CReferenceCounter() = default;

    void remember() { count.fetch_add(1, std::memory_order_relaxed); }
    void forget() {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int getNbReference() const { return count.load(std::memory_order_relaxed); }

  private:
    std::atomic<int> count{1};
};

}  // namespace VSTGUI
