#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace e2e {

using support::TempDir;

struct Result {
    int status = -1;
    std::string out;  // standard output; standard error goes to `err`
    std::string err;

    // The `dump` lines of the output, parsed.
    std::vector<nlohmann::json> Dumps() const {
        std::vector<nlohmann::json> dumps;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.front() == '{') {
                dumps.push_back(nlohmann::json::parse(line));
            }
        }
        return dumps;
    }
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs the game binary with `args` (already quoted where needed) from the repository root;
// `launcher` goes in front of the binary (for example "timeout 30").
inline Result Run(const std::string& args, const TempDir& scratch, const std::string& launcher = "") {
    const auto errFile = scratch.path() / "stderr.txt";
    const std::string command = "cd " + Quote(DRIFTHOLM_SOURCE_DIR) + " && " + launcher + " " +
                                Quote(DRIFTHOLM_BIN) + " " + args + " 2>" + Quote(errFile.string()) +
                                " </dev/null";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        result.out += buffer.data();
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

// `sim` on a script in a fresh data folder.
inline Result Sim(const std::string& script, const TempDir& scratch, const std::string& extra = "",
                  const std::string& launcher = "") {
    const auto file = scratch.Write("script.txt", script);
    return Run("sim --data-dir " + Quote((scratch.path() / "data").string()) + " --script " +
                   Quote(file.string()) + " " + extra,
               scratch, launcher);
}

}  // namespace e2e
