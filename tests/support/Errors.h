#pragma once

// Matchers for calls that must fail with the engine's error, and the messages a log captured:
//     EXPECT_THAT([&] { ship.GetSystem<IDisableSystem>(); }, support::ThrowsExactly("No such system in
//     ship"));

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"

namespace support {

// The call throws engine::Error with a message containing `text`.
inline auto ThrowsError(const std::string& text) {
    return ::testing::ThrowsMessage<engine::Error>(::testing::HasSubstr(text));
}

// The call throws engine::Error with exactly this message.
inline auto ThrowsExactly(const std::string& text) {
    return ::testing::ThrowsMessage<engine::Error>(::testing::StrEq(text));
}

// Every message `log` captured, in order; only those at `level` when one is given.
inline std::vector<std::string> Messages(const engine::LogCapture& log,
                                         std::optional<engine::LogLevel> level = std::nullopt) {
    std::vector<std::string> messages;
    for (const auto& entry : log.entries()) {
        if (!level || entry.level == *level) {
            messages.push_back(entry.message);
        }
    }
    return messages;
}

}  // namespace support
