#pragma once

// The latest entries of a stream of events in storage fixed at construction: for records that
// someone reads now and then (the harness's dump, a test) and that must not grow while nobody
// reads them. Once full, each new entry takes the place of the oldest.
//
//     RecentLog<std::string, 256> started;
//     started.Push("coin");          // no allocation once a slot holds a string this long
//     for (std::size_t i = 0; i < started.size(); ++i) use(started[i]);   // oldest first
//     started.Clear();

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

template <class T, std::size_t N>
class RecentLog {
    static_assert(N > 0, "a RecentLog keeps at least one entry");

public:
    static constexpr std::size_t Capacity = N;

    // Assigns into the next slot, so a slot's storage is reused (a short string never allocates).
    template <class U>
    void Push(const U& item) {
        _items[(_first + _size) % N] = item;
        if (_size < N) {
            ++_size;
        } else {
            _first = (_first + 1) % N;
            ++_dropped;
        }
    }

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // Entry `i`, 0 being the oldest kept.
    const T& operator[](std::size_t i) const { return _items[(_first + i) % N]; }
    // Entries pushed out by newer ones since the last Clear, never read.
    std::uint64_t dropped() const { return _dropped; }

    // Forgets every entry (the slots keep their storage for the next ones).
    void Clear() {
        _first = 0;
        _size = 0;
        _dropped = 0;
    }

private:
    std::array<T, N> _items{};
    std::size_t _first = 0;
    std::size_t _size = 0;
    std::uint64_t _dropped = 0;
};

}  // namespace engine
