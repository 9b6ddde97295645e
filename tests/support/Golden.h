#pragma once

// Stored golden outcomes: a run's exact text reduced to a 64-bit FNV-1a hash kept in the test,
// so that a change that silently alters what the game or the engine computes fails. When an
// outcome changes on purpose, the failure prints the new hash and the constant to paste it into.
// With DRIFTHOLM_GOLDEN_DIR set, each checked text is also written there as <name>.txt, so that
// the texts before and after a change can be compared.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace support {

// FNV-1a, 64 bits, over the exact bytes of `text`.
constexpr std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

inline std::string HashText(std::uint64_t hash) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Whether `text` hashes to `stored`; otherwise a failure that names `where` (the constant and its
// file) and the hash to store there if the change is meant. `name` names the text's file.
inline ::testing::AssertionResult MatchesGolden(std::string_view text, std::uint64_t stored,
                                                const char* where, const char* name) {
    if (const char* dir = std::getenv("DRIFTHOLM_GOLDEN_DIR"); dir != nullptr && *dir != '\0') {
        std::filesystem::create_directories(dir);
        std::ofstream(std::filesystem::path(dir) / (std::string(name) + ".txt"), std::ios::binary) << text;
    }
    const std::uint64_t now = Fnv1a64(text);
    if (now == stored) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the outcome changed (" << text.size() << " bytes hash to " << HashText(now) << ", stored "
           << HashText(stored) << "). If the change is meant, set " << where << " to " << HashText(now);
}

// The fields `keys` of the dump object `in`: a stored outcome keeps only what it depends on, so
// that a new dump field does not count as a changed outcome.
inline nlohmann::json Pick(const nlohmann::json& in, std::span<const char* const> keys) {
    nlohmann::json out = nlohmann::json::object();
    for (const char* key : keys) {
        out[key] = in.at(key);
    }
    return out;
}

}  // namespace support
