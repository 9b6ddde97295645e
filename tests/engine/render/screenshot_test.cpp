// Headless pictures: the sandbox scene drawn offscreen (EGL without any display server) and the
// harness's `screenshot` command. Skipped only where no offscreen context can be made at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "game/Game.h"
#include "tests/engine/core/TestEngine.h"

namespace engine::testing {
namespace {

// Draws the sandbox scene without a window and judges the pixels, then has the built program write
// pictures of its own. The fixture builds the engine, the scene and a 540 by 960 offscreen
// renderer; Take renders a frame and reads it back into a Picture, whose pixels IsSea and IsRaft
// sort by colour. The command tests run the program through the shell in a temporary folder and
// check its exit status, its messages and the PNG it leaves. Tests that need an offscreen context
// skip themselves when none can be made.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const {
        // Rows follow one another with four bytes a pixel: at width 540, pixel (2, 1) starts at
        // byte (540 + 2) * 4 = 2168. The caller must keep x and y inside the picture.
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

bool IsSea(const std::uint8_t* p) {
    // Blue has to be strong, well above red and not below green: (30, 140, 200) is sea. A near
    // white such as (240, 245, 250) fails the distance to red and counts as neither sea nor raft.
    return p[2] > 150 && p[2] > p[0] + 60 && p[2] >= p[1];
}

// Wood and the rails of a tile: anything clearly not sea blue.
bool IsRaft(const std::uint8_t* p) {
    return p[0] > p[2] + 20;
}

class SandboxPicture : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig config;
        config.openStore = false;
        config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
        engine = std::make_unique<Engine>(config);
        Kesto::RegisterGame(engine->content());
        engine->content().BuildScene("scenes/sandbox");
        RunFrames(*engine, 3);
        std::string error;
        renderer = CreateOffscreenRenderer(*engine, 540, 960, error);
        if (!renderer) {
            // A skip during SetUp keeps the test body from running, so Take can use the renderer
            // without checking it for null.
            GTEST_SKIP() << "no offscreen rendering here: " << error;
        }
    }

    Picture Take() {
        Picture p;
        renderer->Render();
        EXPECT_TRUE(renderer->backend().ReadPixels(p.width, p.height, p.rgba));
        return p;
    }

    // Members are destroyed in reverse order, so the renderer goes before the engine it was made
    // for.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(SandboxPicture, ShowsTheSeaWithThePlayersRaftNearTheCentre) {
    const Picture picture = Take();
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);

    long sea = 0, raft = 0;
    double raftX = 0.0, raftY = 0.0;
    // The lowest values start at the top and the highest at the bottom, so the first pixel sets
    // both.
    std::uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], p[c]);
                hi[c] = std::max(hi[c], p[c]);
            }
            if (IsSea(p)) {
                ++sea;
            } else if (IsRaft(p)) {
                ++raft;
                raftX += x;
                raftY += y;
            }
        }
    }
    const double total = static_cast<double>(picture.width) * picture.height;
    // Adds the spread of the three channels; a flat picture gives 0 and the largest possible sum
    // is 765.
    EXPECT_GT(hi[0] - lo[0] + hi[1] - lo[1] + hi[2] - lo[2], 150) << "the picture is not one flat colour";
    EXPECT_GT(sea / total, 0.8) << "the sea fills most of the picture";
    // This one must stop the test, because the means below divide by the number of raft pixels.
    ASSERT_GT(raft, 500) << "the raft shows";
    EXPECT_LT(raft / total, 0.15);
    raftX /= static_cast<double>(raft);
    raftY /= static_cast<double>(raft);
    EXPECT_NEAR(raftX / picture.width, 0.5, 0.1) << "centred across";
    // With 960 rows, the mean row of the raft has to lie between 384 and 720.
    EXPECT_GT(raftY / picture.height, 0.4) << "in the lower middle";
    EXPECT_LT(raftY / picture.height, 0.75);
}

TEST_F(SandboxPicture, TheDrawCallsOfTheBackendAreTheCountedOnes) {
    renderer->Render();
    // Casting to a reference throws if the renderer has some other backend, so the test cannot
    // pass without GL.
    const auto& backend = dynamic_cast<GlBackend&>(renderer->backend());
    EXPECT_EQ(backend.drawCallsIssued(), renderer->stats().drawCalls);
    EXPECT_GT(renderer->stats().drawCalls, 2);
}

TEST(ScreenshotCommand, WritesAPngOfTheCurrentFrame) {
    namespace fs = std::filesystem;
    // The random suffix keeps test runs on the same machine out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("driftholm-shot-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.txt";
    const fs::path png = dir / "shot.png";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(script) << "frames 2\nscreenshot " << png.string() << "\n";
    const std::string command = std::string(DRIFTHOLM_BIN) + " sim --scene sandbox --data-dir '" +
                                dir.string() + "' --script '" + script.string() + "' 2>'" +
                                (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream errors(dir / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    // Both signs are required for a skip: a failure with any other message goes on to the
    // assertion below and fails the test.
    if (status != 0 && err.find("no offscreen") != std::string::npos) {
        fs::remove_all(dir);
        GTEST_SKIP() << err;
    }
    ASSERT_EQ(status, 0) << err;
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // A PNG file begins with a byte outside ASCII followed by these three letters, hence the
    // offset of 1. The zeroed buffer makes a missing or empty file fail the comparison.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(png), 10000u);
    fs::remove_all(dir);
}

TEST(ScreenshotCommand, PlayWritesAPictureOfThePlaygroundAndSaysWhere) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("driftholm-play-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const fs::path png = dir / "play.png";
    // The variable selects OpenAL Soft's null output, so no sound device is needed. Standard error
    // follows standard output into one file, so the search for the skip message covers both.
    const std::string command = "ALSOFT_DRIVERS=null " + std::string(DRIFTHOLM_BIN) +
                                " play --seconds 0.5 --data-dir '" + dir.string() + "' --screenshot '" +
                                png.string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream output(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    if (status != 0 && out.find("no offscreen") != std::string::npos) {
        fs::remove_all(dir);
        GTEST_SKIP() << out;
    }
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("screenshot: "), std::string::npos) << out;
    // Only the file name is looked for, so the check does not depend on how the folder is printed.
    EXPECT_NE(out.find(png.filename().string()), std::string::npos) << out;
    EXPECT_GT(fs::file_size(png), 10000u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::testing
