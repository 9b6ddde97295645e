/*
 * Checks the debug console by typing command lines into it and looking at the returned result, the
 * log and the effects of the handlers. The fixture registers one command without an argument and
 * one that takes a number; their handlers append to two lists, so a test can tell which ran, how
 * often and with what value. A line goes through name lookup, then an argument check, then the
 * handler, and trouble at any of these comes back as a failed result with a message instead of an
 * exception.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/DebugConsole.h"

namespace {

using engine::DebugConsole;

class DebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.RegisterCommand("call.boss", "Call boss", [this] { calls.push_back("boss"); });
        // The empty description matters to the help test, and the name's spelling is what the
        // lines below have to match.
        console.RegisterCommand("player.add.healty", "", [this](float v) { numbers.push_back(v); });
    }

    DebugConsole console;
    std::vector<std::string> calls;
    std::vector<float> numbers;
};

TEST_F(DebugConsoleTest, RunsCommandsWithoutArgumentAndWithOneNumber) {
    EXPECT_TRUE(console.Run("call.boss"));
    // Spaces and tabs around the command are ignored.
    EXPECT_TRUE(console.Run("  call.boss\t"));
    EXPECT_TRUE(console.Run("player.add.healty 25"));
    EXPECT_TRUE(console.Run("player.add.healty -2.5"));
    EXPECT_TRUE(console.Run("player.add.healty 1e2"));
    EXPECT_EQ(calls, (std::vector<std::string>{"boss", "boss"}));
    // These three values are exact in a float, so comparing with == is sound.
    EXPECT_EQ(numbers, (std::vector<float>{25.0f, -2.5f, 100.0f}));
}

TEST_F(DebugConsoleTest, BadLinesComeBackAsLoggedErrors) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Names are matched whole and by case. A number has to use up its entire word, which rules out
    // "3x" and "2,5"; "1e60" is beyond the largest float, about 3.4e38, and nan is refused
    // although some parsers accept it.
    const Case cases[] = {
        {"", "Console: empty command line"},
        {"call.bos", "Console: unknown command \"call.bos\" (help lists the commands)"},
        {"Call.Boss", "Console: unknown command \"Call.Boss\""},
        {"call.boss 3", "Console: command \"call.boss\" takes no argument, got \"3\""},
        {"player.add.healty", "Console: command \"player.add.healty\" needs a number"},
        {"player.add.healty abc", "Console: command \"player.add.healty\": \"abc\" is not a number"},
        {"player.add.healty 3x", "\"3x\" is not a number"},
        {"player.add.healty 2,5", "\"2,5\" is not a number"},
        {"player.add.healty 1e60", "\"1e60\" is not a number"},
        {"player.add.healty nan", "\"nan\" is not a number"},
        {"player.add.healty 1 2", "takes one number, got 2 arguments"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so an earlier error can't satisfy the check.
        engine::LogCapture log;
        const DebugConsole::Result result = console.Run(c.line);
        EXPECT_FALSE(result) << c.line;
        EXPECT_THAT(result.message, ::testing::HasSubstr(c.message)) << c.line;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, result.message)) << c.line;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(numbers.empty());
}

TEST_F(DebugConsoleTest, HelpListsEveryCommandSortedWithItsDescription) {
    // Registered last but listed second, which shows that help sorts by name and not by order of
    // registration.
    console.RegisterCommand("call.showsave", "Show cashed save", [] {});
    engine::LogCapture log;
    const auto result = console.Run("help");
    ASSERT_TRUE(result);
    // A command without a description gets no dash after it, and one that takes a number is
    // marked. The help command leaves itself out.
    EXPECT_EQ(result.message,
              "Commands:\n"
              "  call.boss - Call boss\n"
              "  call.showsave - Show cashed save\n"
              "  player.add.healty <number>");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "call.showsave - Show cashed save"));

    const auto commands = console.Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2].name, "player.add.healty");
    EXPECT_TRUE(commands[2].takesNumber);
    EXPECT_FALSE(commands[0].takesNumber);
}

TEST_F(DebugConsoleTest, RegisteringANameAgainReplacesTheCommand) {
    // A scene reload registers the commands of the new scene's components.
    console.RegisterCommand("call.boss", "Call boss", [this] { calls.push_back("new boss"); });
    EXPECT_TRUE(console.Run("call.boss"));
    EXPECT_EQ(calls, (std::vector<std::string>{"new boss"}));
    // Still the two commands of the fixture: the second registration took the place of the first
    // and added no entry.
    EXPECT_EQ(console.Commands().size(), 2u);

    console.UnregisterCommand("call.boss");
    EXPECT_FALSE(console.HasCommand("call.boss"));
    EXPECT_FALSE(console.Run("call.boss"));
}

TEST_F(DebugConsoleTest, ACommandThatFailsOrRemovesItselfLeavesTheConsoleUsable) {
    console.RegisterCommand("call.win", "", [] { throw engine::Error("Level manager is missing"); });
    console.RegisterCommand("once", "", [this] {
        // The handler removes its own entry while it is running and then still uses its captured
        // pointer. Run therefore has to keep the callable alive until it returns, or the next line
        // would read a destroyed capture.
        console.UnregisterCommand("once");
        calls.push_back("once");
    });
    engine::LogCapture log;

    const auto failed = console.Run("call.win");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.message, "Level manager is missing");
    // Counted before the next command runs: the thrown error is logged once, not once where caught
    // and again with the result.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);

    EXPECT_TRUE(console.Run("once"));
    EXPECT_FALSE(console.HasCommand("once"));
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
}

}  // namespace
