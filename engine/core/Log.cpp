/*
 * Sends each message, in order, to the console, the log file, the live captures and the registered
 * sinks. All of them hang off one process-wide state that the static Log methods and LogCapture
 * share without locking. A capture registers its own address on construction and removes it on
 * destruction, so Write can append straight into its entries.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
struct LogState {
    bool console = true;
    LogLevel consoleMinimum = LogLevel::Info;
    std::ofstream file;
    std::vector<LogCapture*> captures;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSink = 1;
};

// Built on first use, so logging also works from static initialisers of other source files.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    return "INFO";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // The comparison relies on LogLevel being declared in rising severity. The minimum applies to
    // the console alone; the file, captures and sinks get every level.
    if (s.console && level >= s.consoleMinimum) {
        // A string_view need not end in a null character, so lengths are passed explicitly.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                     LogLevelName(level).data(), static_cast<int>(message.size()), message.data());
    }
    if (s.file.is_open()) {
        s.file << LogLevelName(level) << '\t' << message << '\n';
        // Flushed per message so that lines already written survive a crash of the process.
        s.file.flush();
    }
    for (LogCapture* capture : s.captures) {
        capture->_entries.push_back({level, std::string(message)});
    }
    if (!s.sinks.empty()) {
        const LogEntry entry{level, std::string(message)};
        // Looping over the copy means a sink removed meanwhile still gets this message, and one
        // added meanwhile starts with the next.
        const auto sinks = s.sinks;  // a sink may remove itself
        for (const auto& [token, sink] : sinks) {
            sink(entry);
        }
    }
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    const int token = s.nextSink++;
    s.sinks.emplace_back(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) {
    auto& sinks = State().sinks;
    sinks.erase(
        std::remove_if(sinks.begin(), sinks.end(), [&](const auto& entry) { return entry.first == token; }),
        sinks.end());
}

void Log::SetConsole(bool on, LogLevel minimum) {
    State().console = on;
    State().consoleMinimum = minimum;
}

bool Log::SetFile(const std::filesystem::path& path) {
    LogState& s = State();
    // Opening an ofstream that is already open fails, so the old file goes first. If the new path
    // then cannot be opened, file logging stays off.
    if (s.file.is_open()) {
        s.file.close();
    }
    if (path.empty()) {
        return true;
    }
    s.file.open(path, std::ios::out | std::ios::trunc);
    return s.file.is_open();
}

LogCapture::LogCapture() {
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace engine
