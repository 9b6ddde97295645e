#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"
#include "tests/support/Errors.h"

namespace {

using engine::DateTime;

TEST(DateTime, FormatsAndParsesTheStoredForm) {
    const DateTime moment{2026, 3, 7, 9, 5, 0};
    EXPECT_EQ(moment.ToString(), "2026-03-07 09:05:00");
    EXPECT_EQ(DateTime::Parse("2026-03-07 09:05:00"), moment);
    EXPECT_EQ(DateTime::Parse("2024-02-29 23:59:59"), (DateTime{2024, 2, 29, 23, 59, 59}));
}

TEST(DateTime, RejectsBadTextWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Length is looked at first, then each character, then the ranges. Positions count from 1, so
    // the slash at index 4 is reported at position 5. The last case happens to be 19 characters
    // long, passes the length check and stops at its second character.
    const Case cases[] = {
        {"", "0 characters instead of 19"},
        {"2026-01-01 12:00", "16 characters instead of 19"},
        {"2026/01/01 12:00:00", "'/' at position 5 where '-' belongs"},
        {"2026-01-01T12:00:00", "'T' at position 11 where ' ' belongs"},
        {"2026-0a-01 12:00:00", "'a' at position 7 where a digit belongs"},
        {"2026-13-01 12:00:00", "month 13 is outside 1..12"},
        {"2026-00-01 12:00:00", "month 0 is outside 1..12"},
        {"2025-02-29 12:00:00", "day 29 is outside 1..28 for 2025-02"},
        {"2100-02-29 12:00:00", "day 29 is outside 1..28 for 2100-02"},
        {"2026-04-31 12:00:00", "day 31 is outside 1..30"},
        {"2026-01-01 24:00:00", "hour 24 is outside 0..23"},
        {"2026-01-01 12:60:00", "minute 60 is outside 0..59"},
        {"2026-01-01 12:00:60", "second 60 is outside 0..59"},
        {"0000-01-01 00:00:00", "year 0000"},
        {"1/7/2026 9:05:00 AM", "'/' at position 2 where a digit belongs"},  // another locale's form
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a reason left by the previous one can't pass.
        std::string error;
        EXPECT_FALSE(DateTime::Parse(c.text, &error)) << c.text;
        EXPECT_THAT(error, ::testing::HasSubstr(c.reason)) << c.text;
        EXPECT_THAT(error, ::testing::HasSubstr("YYYY-MM-DD HH:MM:SS"));
    }
    EXPECT_FALSE(DateTime::Parse("garbage"));  // the error text is optional
}

TEST(DateTime, CountsSecondsOnTheCivilCalendar) {
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}).SecondsSinceEpoch(), 0);
    // The day after a leap day in a century year: 2000 divides by 400 and has one, while 2100
    // above does not. The value is 11017 whole days.
    EXPECT_EQ((DateTime{2000, 3, 1, 0, 0, 0}).SecondsSinceEpoch(), 951868800);
    EXPECT_EQ((DateTime{2026, 1, 1, 12, 0, 0}).SecondsSinceEpoch(), 1767268800);
    // One second before the epoch has to borrow through every field, so rounding toward zero would
    // go wrong here.
    EXPECT_EQ((DateTime{1969, 12, 31, 23, 59, 59}).SecondsSinceEpoch(), -1);
    // Whole days across a leap day, as the rate prompt counts them.
    const DateTime before{2024, 2, 27, 18, 0, 0};
    const DateTime after{2024, 3, 1, 17, 59, 59};
    // The span is 259199 seconds, one short of three full days, and integer division drops the
    // remainder to give 2.
    EXPECT_EQ((after.SecondsSinceEpoch() - before.SecondsSinceEpoch()) / 86400, 2);

    // Covers about 400 years on each side of 1970, longer than the 146097 days after which the
    // calendar repeats. The extra 3671 seconds, 1:01:11, shift the time of day at each step, so
    // hours, minutes and seconds vary as well as dates.
    for (std::int64_t seconds = -400LL * 86400 * 366; seconds < 400LL * 86400 * 366;
         seconds += 86400 * 37 + 3671) {
        const DateTime moment = DateTime::FromSecondsSinceEpoch(seconds);
        ASSERT_EQ(moment.SecondsSinceEpoch(), seconds) << moment.ToString();
        ASSERT_EQ(DateTime::Parse(moment.ToString()), moment) << moment.ToString();
    }
    // The 45 seconds carry through the minute, hour, day, month and year.
    EXPECT_EQ((DateTime{2026, 12, 31, 23, 59, 30}).AddSeconds(45).ToString(), "2027-01-01 00:00:15");
}

TEST(StandInDevice, VirtualClockStartsAtTheGivenMomentAndFollowsUnscaledTime) {
    engine::PlatformOptions options;
    options.virtualClock = true;
    options.clockStart = "2026-12-31 23:59:59";
    engine::StandInPlatform platform(options, {});
    auto& device = platform.device();

    EXPECT_EQ(device.Now().ToString(), "2026-12-31 23:59:59");
    EXPECT_EQ(device.millisecond(), 0);
    // After 59 frames about 0.983 seconds have passed, so the displayed second must not have
    // changed yet.
    for (int frame = 0; frame < 59; ++frame) {
        platform.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(device.Now().ToString(), "2026-12-31 23:59:59");
    platform.Tick(1.0f / 60.0f);  // 60 frames of 1/60 s make the full second
    EXPECT_EQ(device.Now().ToString(), "2027-01-01 00:00:00");
    // The fraction left after a full second is kept, not thrown away: 30 more frames make half a
    // second.
    for (int frame = 0; frame < 30; ++frame) {
        platform.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(device.millisecond(), 500);
    // A single long step carries over too. The half second remains, but the text form doesn't show
    // it.
    platform.Tick(3600.0f);
    EXPECT_EQ(device.Now().ToString(), "2027-01-01 01:00:00");
}

TEST(StandInDevice, RejectsAnUnreadableClockStart) {
    engine::PlatformOptions options;
    options.virtualClock = true;
    options.clockStart = "2026-02-30 10:00:00";
    EXPECT_THAT([&] { engine::CreateStandInPlatform(options, {}); },
                support::ThrowsExactly(
                    "Clock start: bad date-time \"2026-02-30 10:00:00\": day 30 is outside 1..28 for 2026-02 "
                    "(expected YYYY-MM-DD HH:MM:SS)"));
}

TEST(StandInDevice, RealClockReadsAsAValidLocalTime) {
    engine::StandInPlatform platform({}, {});
    const DateTime now = platform.device().Now();
    // Parsing the text back proves that every field is within its range, without knowing what the
    // time is.
    EXPECT_EQ(DateTime::Parse(now.ToString()), now);
    EXPECT_GE(now.year, 2024);
    const int ms = platform.device().millisecond();
    EXPECT_TRUE(ms >= 0 && ms <= 999) << ms;
}

TEST(StandInDevice, ReportsOptionsAndRemembersUrlsAndQuit) {
    engine::LogCapture log;
    engine::PlatformOptions options;
    options.language = "German";
    options.offline = true;
    engine::StandInPlatform platform(options, {});
    auto& device = platform.device();

    EXPECT_EQ(device.language(), "German");
    EXPECT_EQ(device.reachability(), engine::Reachability::NotReachable);
    EXPECT_FALSE(device.isConnected());
    // The option sets only the starting state; the connection can be switched while running.
    device.SetOffline(false);
    EXPECT_TRUE(device.isConnected());

    EXPECT_EQ(device.lastOpenedUrl(), "");
    device.OpenURL("https://store.example.com/a");
    device.OpenURL("https://www.example.com/b");
    EXPECT_EQ(device.lastOpenedUrl(), "https://www.example.com/b");
    // Just the latest address is kept, but each call is counted.
    EXPECT_EQ(device.openedUrlCount(), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Open URL: https://store.example.com/a"));

    EXPECT_FALSE(device.quitRequested());
    device.Quit();
    // Asking twice is harmless: the flag stays set and no second line is logged, which the count
    // of three relies on.
    device.Quit();
    EXPECT_TRUE(device.quitRequested());
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 3u);  // two URLs, one quit
}

}  // namespace
