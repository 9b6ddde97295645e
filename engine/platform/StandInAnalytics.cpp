#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

namespace engine {

namespace {

constexpr const char* kSdkChannel = "sdk";
constexpr const char* kEngineChannel = "engine";

nlohmann::ordered_json EventRecord(const char* channel, const std::string& name,
                                   const AnalyticsParams& params) {
    nlohmann::ordered_json record;
    record["channel"] = channel;
    record["name"] = name;
    if (params.is_object()) {
        record["params"] = params;
    } else {
        // Only a parameter map makes sense to the services; anything else is a caller's slip.
        if (!params.is_null()) {
            Log::Error("Analytics event \"{}\": parameters must be a map of names to values, got {}", name,
                       params.dump());
        }
        record["params"] = nlohmann::ordered_json::object();
    }
    return record;
}

}  // namespace

// The file is made at once, so that a run that reports nothing still leaves one (empty) behind.
StandInAnalytics::StandInAnalytics(std::filesystem::path file, std::uintmax_t sizeLimit)
    : _file(std::move(file)), _sizeLimit(sizeLimit) {
    Open();
}

std::filesystem::path StandInAnalytics::RotatedFile(const std::filesystem::path& file) {
    std::filesystem::path rotated = file;
    rotated.replace_filename(file.stem().string() + ".1" + file.extension().string());
    return rotated;
}

void StandInAnalytics::Open() {
    if (_file.empty() || _out.is_open() || _openFailed) {
        return;
    }
    std::error_code ignored;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), ignored);
    }
    _out.open(_file, std::ios::app);
    _size = _out.is_open() ? std::filesystem::file_size(_file, ignored) : 0;
    if (ignored) {
        _size = 0;
    }
    if (!_out.is_open()) {
        _openFailed = true;  // reported once, not per event
        Log::Error("Cannot open the analytics events file {}: events are kept in memory only",
                   _file.string());
    }
}

void StandInAnalytics::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    Write(EventRecord(kSdkChannel, name, params));
}

void StandInAnalytics::Flush() {
    nlohmann::ordered_json record;
    record["channel"] = kSdkChannel;
    record["flush"] = true;
    Write(std::move(record));
}

void StandInAnalytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
    Write(EventRecord(kEngineChannel, name, params));
}

void StandInAnalytics::Write(nlohmann::ordered_json record) {
    if (_out.is_open()) {
        // Invalid UTF-8 in a name or value is replaced rather than aborting the game.
        const std::string line =
            record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        _out << line << '\n';
        _out.flush();
        _size += line.size() + 1;
        if (_sizeLimit > 0 && _size >= _sizeLimit) {
            Rotate();
        }
    }
    _records.push_back(std::move(record));
}

// The full file becomes the one older generation (an older one is dropped) and a new file starts.
void StandInAnalytics::Rotate() {
    _out.close();
    std::error_code error;
    std::filesystem::rename(_file, RotatedFile(_file), error);
    if (error) {
        Log::Error("Cannot move the full analytics events file {} aside ({}): it starts again empty",
                   _file.string(), error.message());
    }
    _out.open(_file, std::ios::trunc);
    _size = 0;
    if (!_out.is_open()) {
        _openFailed = true;
        Log::Error("Cannot open the analytics events file {}: events are kept in memory only",
                   _file.string());
    }
}

}  // namespace engine
