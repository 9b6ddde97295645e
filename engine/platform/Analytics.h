#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// An event's parameters: a JSON object whose keys keep the order in which the game added them
// (the order is part of what the analytics dashboards receive). Values are strings, ints,
// doubles or bools:
//
//     AnalyticsParams params = {{"level_number", 3}, {"level_diff", "normal"}, {"level_random", false}};
//     params["level_loop"] = 1;
using AnalyticsParams = nlohmann::ordered_json;

// The analytics SDK: events go into the SDK's buffer, Flush() pushes the buffer out.
class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
    virtual void Flush() = 0;
};

// The engine's own analytics service: custom events of the same shape as the SDK's.
class EngineAnalytics {
public:
    virtual ~EngineAnalytics() = default;
    virtual void CustomEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

}  // namespace engine
