// The game refuses to start on broken content, saying which file and value are wrong, instead of
// meeting the bad value in the middle of a level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::TempDir;

TEST(StartupTest, BrokenContentStopsPlayAndSimWithTheFileAndPointerNamed) {
    TempDir dir;
    const auto content = dir.path() / "content";
    std::filesystem::copy(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content", content,
                          std::filesystem::copy_options::recursive);
    // A barrel placed further out than a float reaches.
    const auto broken = content / "prefabs/world/barrel.json";
    std::ifstream in(broken);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string position = "\"position\": [0, -0.2, 0]";
    const auto at = text.find(position);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, position.size(), "\"position\": [1e40, -0.2, 0]");
    std::ofstream(broken) << text;

    const std::string env = "DRIFTHOLM_CONTENT=" + Quote(content.string());
    const std::string data = " --data-dir " + Quote((dir.path() / "data").string());
    for (const std::string command : {"sim --seconds 1", "play --seconds 1"}) {
        const auto run = e2e::Run(command + data, dir, "env " + env);
        EXPECT_EQ(run.status, 1) << command << ": " << run.err;
        EXPECT_NE(run.err.find("content/prefabs/world/barrel.json: /children/0/transform/position: number 1 "
                               "of 3 out of range"),
                  std::string::npos)
            << command << run.err;
        EXPECT_NE(run.err.find("not starting"), std::string::npos) << command << run.err;
        EXPECT_TRUE(run.Dumps().empty()) << command;
    }
    // The untouched content starts as before.
    const auto fine = e2e::Run("sim --seconds 0.1" + data, dir);
    EXPECT_EQ(fine.status, 0) << fine.err;
}

}  // namespace
