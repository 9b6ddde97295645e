#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A setup error or misuse. Thrown with the game's fixed English message; the engine catches it
// around every callback it makes, logs the message at error level and carries on with the next
// callback. Game code never catches it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
