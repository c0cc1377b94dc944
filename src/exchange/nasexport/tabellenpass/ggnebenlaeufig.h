#pragma once
// The NAS export's threads. A stage that reads and parses runs beside the stage that numbers
// and writes: `GGFließband` runs a producer on a thread of its own, which fills items one
// after another, and hands them to the calling thread in the same order. At most `tiefe`
// items are on their way, so what they hold stays bounded; the items are reused.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The part of the band that holds the thread; slots are numbered 0 .. tiefe - 1.
class GGBandKern
{
public:
    // `füllen(slot)` fills the next item into `slot` and answers false when there is none.
    // Without `nebeneinander` nothing runs beside: each item is filled when it is taken.
    GGBandKern(std::function<bool(std::size_t slot)> füllen, bool nebeneinander, std::size_t tiefe);
    ~GGBandKern();   // stops the producer at its next item and waits for it
    GGBandKern(const GGBandKern&) = delete;
    GGBandKern& operator=(const GGBandKern&) = delete;
    // The slot of the next item, -1 at the end. The item taken before is handed back. A
    // failure of the producer is thrown here, once the items filled before it are taken.
    long Nehmen();
    std::size_t Tiefe() const;

private:
    struct Zustand;
    std::unique_ptr<Zustand> z;
};

template <typename T>
class GGFließband
{
public:
    GGFließband(std::function<bool(T&)> füllen, bool nebeneinander, std::size_t tiefe = 3)
        : stücke_(nebeneinander ? tiefe : 1),
          kern_([this, f = std::move(füllen)](std::size_t slot) { return f(stücke_[slot]); }, nebeneinander, stücke_.size())
    {
    }
    // The next item in order, nullptr at the end; valid until the next call.
    T* Nehmen()
    {
        const long slot = kern_.Nehmen();
        return slot < 0 ? nullptr : &stücke_[std::size_t(slot)];
    }

private:
    std::vector<T> stücke_;
    GGBandKern kern_;
};
