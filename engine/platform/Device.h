#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and time to the second, without a time zone: what the device's clock
// shows. Its text form is "YYYY-MM-DD HH:MM:SS" (the form the game stores, e.g. the last time the
// rate prompt opened).
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;

    std::string ToString() const;  // "2026-01-01 12:00:00"

    // Reads exactly "YYYY-MM-DD HH:MM:SS" (year 0001..9999, a real calendar day, 24-hour time).
    // On bad input returns nothing and, if `error` is given, says what is wrong with the text.
    static std::optional<DateTime> Parse(std::string_view text, std::string* error = nullptr);

    // Seconds since 1970-01-01 00:00:00 on the same calendar (no time zone, no leap seconds), so
    // that differences between two local times are plain subtraction: whole days between a and b
    // are (b.SecondsSinceEpoch() - a.SecondsSinceEpoch()) / 86400.
    std::int64_t SecondsSinceEpoch() const;
    static DateTime FromSecondsSinceEpoch(std::int64_t seconds);
    DateTime AddSeconds(std::int64_t seconds) const {
        return FromSecondsSinceEpoch(SecondsSinceEpoch() + seconds);
    }

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// How the device reaches the internet ("anything but NotReachable" counts as connected).
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

// The device and the application around the game.
class Device {
public:
    virtual ~Device() = default;

    // The platform's language name: "English", "German", "ChineseSimplified", ..., "Unknown".
    virtual std::string language() const = 0;
    virtual Reachability reachability() const = 0;
    bool isConnected() const { return reachability() != Reachability::NotReachable; }

    // The local date and time now, and the millisecond part (0..999) of the same clock.
    virtual DateTime Now() const = 0;
    virtual int millisecond() const = 0;

    // Opens the address in the system browser.
    virtual void OpenURL(const std::string& url) = 0;
    // Asks the application to end; the frame loop reads quitRequested() and stops after the frame.
    virtual void Quit() = 0;
    virtual bool quitRequested() const = 0;

    // Hands the player a file the game has just written for them to keep (the exported progress).
    // On the desktop it is a plain file in the data folder, where the game tells the player it is:
    // nothing more to do, false. A browser has no folder the player can reach: its device offers the
    // file as a download and returns true. (An import reads a file of a fixed name in the data
    // folder; a browser's page puts the file the player picks there before the game reads it.)
    virtual bool OfferFile(const std::filesystem::path& file) { return false; }
};

}  // namespace engine
