#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "INFO", "WARNING", "ERROR"

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The engine log: process-wide, main thread only. Messages go to every open sink: the console
// (stderr, on by default), a file of `LEVEL<TAB>message` lines, and any capture a test holds.
//
//     Log::Info("Stage: {0}", stage);
class Log {
public:
    static void Write(LogLevel level, std::string_view message);

    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    static void SetConsole(bool on, LogLevel minimum = LogLevel::Info);

    // A function that sees every message from now on (the console window's log view). The token
    // removes it again.
    using Sink = std::function<void(const LogEntry&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
    // Opens (truncates) the log file; an empty path closes it. False when it cannot be opened.
    static bool SetFile(const std::filesystem::path& path);
};

// Collects every message logged while it lives, for tests to assert on.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return _entries; }
    // Whether a message at this level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { _entries.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> _entries;
};

}  // namespace engine
