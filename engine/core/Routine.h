#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// What a suspended routine waits for. The scheduler reads it after each resume.
enum class WaitKind : std::uint8_t {
    NextFrame,    // after the next frame's updates
    Seconds,      // scaled game time; never elapses at time scale 0
    FixedUpdate,  // the next physics step, before the world steps
    EndOfFrame,   // after this frame's late updates
    Until,        // a predicate, checked each frame after the updates
};

// A timed routine: a C++20 coroutine started on a behaviour with StartRoutine. It runs at once up
// to its first wait, then resumes at the moments the awaitables below name. It ends when its body
// returns, when it is stopped, or when its owner is deactivated or destroyed.
//
//     engine::Routine Blink() {
//         while (true) {
//             Toggle();
//             co_await engine::WaitForSeconds(0.5f);
//         }
//     }
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        double seconds = 0.0;
        std::function<bool()> until;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Routine frames come from a pool that keeps what it hands back: explosions, deaths and
        // delayed calls start routines all through a battle, and a frame of play allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle handle() const { return _handle; }
    explicit operator bool() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }

private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

namespace detail {
struct WaitAwaitable {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> until;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        p.until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaitable NextFrame() {
    return {WaitKind::NextFrame, 0.0, {}};
}
inline detail::WaitAwaitable WaitForSeconds(double seconds) {
    return {WaitKind::Seconds, seconds, {}};
}
inline detail::WaitAwaitable WaitForFixedUpdate() {
    return {WaitKind::FixedUpdate, 0.0, {}};
}
inline detail::WaitAwaitable WaitForEndOfFrame() {
    return {WaitKind::EndOfFrame, 0.0, {}};
}
inline detail::WaitAwaitable WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0.0, std::move(predicate)};
}

// Names a started routine so that it can be stopped. Zero names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
