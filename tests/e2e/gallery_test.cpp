// The screenshot gallery (scripts/screenshots/gallery.json): every shot is a harness script played
// at every screen size of the gallery, ending in a small screenshot and a dump; each picture is then
// checked: it is not blank, no text overflows its box, nothing of a screen reaches outside the safe
// area and no character lacks a glyph. The suite plays the quick shots into a scratch folder;
// `make screenshots` plays all of them into docs/screenshots (the folder DRIFTHOLM_GALLERY_DIR names).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <semaphore>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/Run.h"

namespace {

using e2e::TempDir;
using nlohmann::json;

json Gallery() {
    std::ifstream in(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "scripts/screenshots/gallery.json");
    return json::parse(in);
}

struct Shot {
    std::string name;  // "win-notch"
    std::filesystem::path picture;
    int screenWidth = 0;
    int screenHeight = 0;
    e2e::Result result;
};

// "--screen 1080x2400 ..." -> 1080, 2400.
void ScreenOf(const std::string& options, int& width, int& height) {
    const auto at = options.find("--screen ");
    width = 1080;
    height = 1920;
    if (at != std::string::npos) {
        std::sscanf(options.c_str() + at + 9, "%dx%d", &width, &height);
    }
}

Shot Play(const json& gallery, const json& shot, const json& size, const std::filesystem::path& folder) {
    Shot out;
    out.name = shot["name"].get<std::string>() + "-" + size["name"].get<std::string>();
    out.picture = folder / (out.name + ".png");
    const std::string options = size["options"].get<std::string>();
    ScreenOf(options, out.screenWidth, out.screenHeight);
    std::string script;
    // "{picture}" in a line is the shot's own file: an early screenshot there makes the renderer
    // draw the pictures a screen opened later asks it for (the buildings' icons in the shop).
    for (const auto& line : shot["script"]) {
        std::string text = line.get<std::string>();
        if (const auto at = text.find("{picture}"); at != std::string::npos) {
            text.replace(at, 9, out.picture.string());
        }
        script += text + "\n";
    }
    // The renderer's first picture also makes the pictures screens ask it for (the HUD's shop icon):
    // they show a frame later, so every shot is taken twice.
    const std::string take =
        "screenshot " + out.picture.string() + " " + std::to_string(gallery["width"].get<int>()) + "\n";
    script += take + "frames 2\n" + take + "dump\n";
    TempDir scratch("gallery");
    out.result =
        e2e::Sim(script, scratch, "--seed " + std::to_string(gallery["seed"].get<int>()) + " " + options);
    return out;
}

// What is wrong with one shot; empty when it passes.
std::vector<std::string> Check(const json& gallery, const Shot& shot) {
    std::vector<std::string> problems;
    if (shot.result.status != 0) {
        return {"the run failed (" + std::to_string(shot.result.status) + "): " + shot.result.err};
    }
    const auto dumps = shot.result.Dumps();
    if (dumps.empty()) {
        return {"no dump"};
    }
    const json& dump = dumps.back();
    const json& faults = dump["interfaceFaults"];
    for (const char* list : {"textOverflow", "outsideSafeArea", "overlapping"}) {
        if (!faults.contains(list)) {
            continue;
        }
        for (const auto& path : faults[list]) {
            problems.push_back(std::string(list) + ": " + path.get<std::string>());
        }
    }
    for (const auto& glyph : dump["missingGlyphs"]) {
        problems.push_back("no glyph for " + glyph.get<std::string>());
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load(shot.picture.string().c_str(), &width, &height, &channels, 3);
    if (data == nullptr) {
        problems.push_back("no picture at " + shot.picture.string());
        return problems;
    }
    const int expectedWidth = gallery["width"].get<int>();
    const int expectedHeight = static_cast<int>(
        std::lround(static_cast<double>(shot.screenHeight) * expectedWidth / shot.screenWidth));
    if (width != expectedWidth || height != expectedHeight) {
        problems.push_back("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                           ", not " + std::to_string(expectedWidth) + "x" + std::to_string(expectedHeight));
    }
    // Not blank: a drawn game shows many colours and a real spread of brightness. A picture of one
    // flat colour, or of the clear colour with a few stray pixels, has neither.
    std::set<int> colours;
    double sum = 0.0, squares = 0.0;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const int r = data[i * 3], g = data[i * 3 + 1], b = data[i * 3 + 2];
        colours.insert((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
        sum += luma;
        squares += luma * luma;
    }
    stbi_image_free(data);
    const double mean = sum / static_cast<double>(pixels);
    const double spread = std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - mean * mean));
    if (colours.size() < 200 || spread < 8.0) {
        problems.push_back("blank: " + std::to_string(colours.size()) + " colours, brightness spread " +
                           std::to_string(spread));
    }
    return problems;
}

// Plays the shots (all, or the quick ones) at every size side by side and checks each.
void PlayAndCheck(const std::filesystem::path& folder, bool quickOnly) {
    const json gallery = Gallery();
    std::vector<std::future<Shot>> runs;
    // At most eight runs at once: the machine is shared with builds.
    std::counting_semaphore<8> slots(8);
    for (const auto& shot : gallery["shots"]) {
        if (quickOnly && !shot.value("quick", false)) {
            continue;
        }
        for (const auto& size : gallery["sizes"]) {
            runs.push_back(std::async(std::launch::async, [&gallery, &slots, shot, size, folder] {
                slots.acquire();
                Shot played = Play(gallery, shot, size, folder);
                slots.release();
                return played;
            }));
        }
    }
    ASSERT_FALSE(runs.empty());
    for (auto& run : runs) {
        const Shot shot = run.get();
        if (shot.result.status != 0 && shot.result.err.find("no offscreen") != std::string::npos) {
            GTEST_SKIP() << shot.result.err;
        }
        for (const std::string& problem : Check(gallery, shot)) {
            ADD_FAILURE() << shot.name << ": " << problem;
        }
    }
}

TEST(GalleryTest, TheQuickShotsPassTheChecksAtEveryScreenSize) {
    TempDir folder("gallery-pictures");
    PlayAndCheck(folder.path(), true);
}

// Each language's texts fit the screens too: the gallery's language script passes through the
// terms, the start screen, the settings and the reset question, a won and a lost stage, and every
// dump on the way must be free of faults.
TEST(GalleryTest, TheScreensFitInEveryLanguage) {
    const json gallery = Gallery();
    std::string script;
    for (const auto& line : gallery["languageScript"]) {
        script += line.get<std::string>() + "\n";
    }
    std::vector<std::future<std::pair<std::string, e2e::Result>>> runs;
    std::counting_semaphore<8> slots(8);
    for (const auto& language : gallery["languages"]) {
        const std::string name = language.get<std::string>();
        runs.push_back(std::async(std::launch::async, [&slots, &script, &gallery, name] {
            slots.acquire();
            TempDir scratch("gallery-language");
            auto result = e2e::Sim(
                script, scratch, "--lang " + name + " --seed " + std::to_string(gallery["seed"].get<int>()));
            slots.release();
            return std::make_pair(name, std::move(result));
        }));
    }
    for (auto& run : runs) {
        const auto [language, result] = run.get();
        ASSERT_EQ(result.status, 0) << language << ": " << result.err;
        const auto dumps = result.Dumps();
        EXPECT_EQ(dumps.size(), 7u) << language;
        for (std::size_t i = 0; i < dumps.size(); ++i) {
            for (const char* list : {"textOverflow", "outsideSafeArea", "overlapping"}) {
                for (const auto& path : dumps[i]["interfaceFaults"][list]) {
                    ADD_FAILURE() << language << ", dump " << i + 1 << ": " << list << ": "
                                  << path.get<std::string>();
                }
            }
            EXPECT_EQ(dumps[i]["missingGlyphs"], json::array()) << language;
        }
    }
}

// The whole gallery, for `make screenshots`: skipped unless DRIFTHOLM_GALLERY_DIR names the folder
// to fill.
TEST(GalleryTest, TheWholeGallery) {
    const char* target = std::getenv("DRIFTHOLM_GALLERY_DIR");
    if (target == nullptr || *target == '\0') {
        GTEST_SKIP() << "set DRIFTHOLM_GALLERY_DIR (make screenshots does)";
    }
    const std::filesystem::path folder = std::filesystem::absolute(target);
    std::filesystem::create_directories(folder);
    PlayAndCheck(folder, false);
    // An index beside the pictures: one row per shot, one column per screen shape.
    const json gallery = Gallery();
    std::ofstream index(folder / "README.md", std::ios::trunc);
    index << "# Screenshots\n\nWritten by `make screenshots` from `scripts/screenshots/gallery.json`; do not "
             "edit.\n\n| shot |";
    for (const auto& size : gallery["sizes"]) {
        index << " " << size["name"].get<std::string>() << " (`" << size["options"].get<std::string>()
              << "`) |";
    }
    index << "\n|---|";
    for (std::size_t i = 0; i < gallery["sizes"].size(); ++i) {
        index << "---|";
    }
    index << "\n";
    for (const auto& shot : gallery["shots"]) {
        index << "| " << shot["caption"].get<std::string>() << " |";
        for (const auto& size : gallery["sizes"]) {
            const std::string file =
                shot["name"].get<std::string>() + "-" + size["name"].get<std::string>() + ".png";
            index << " ![" << shot["caption"].get<std::string>() << "](" << file << ") |";
        }
        index << "\n";
    }
}

// The checks catch what they are for: a flat picture is blank, each fault of the dump is named,
// and a run that failed is reported with its message.
TEST(GalleryTest, TheChecksFindABlankPictureAndEachFaultOfTheDump) {
    const json gallery = Gallery();
    TempDir folder("gallery-faults");
    const int width = gallery["width"].get<int>();
    const int height = width * 1920 / 1080;
    Shot shot;
    shot.name = "flat";
    shot.picture = folder.path() / "flat.png";
    shot.screenWidth = 1080;
    shot.screenHeight = 1920;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 0);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i + 2] = 200;  // one blue, as a frame that drew nothing but the clear colour
    }
    ASSERT_NE(stbi_write_png(shot.picture.string().c_str(), width, height, 3, rgb.data(), width * 3), 0);
    shot.result.status = 0;
    shot.result.out = R"({"interfaceFaults":{"textOverflow":["Canvas/Settings/Reset/Label"],)"
                      R"("outsideSafeArea":["Canvas/HUD/Money"],)"
                      R"("overlapping":["Canvas/Settings/Export | Canvas/Settings/Import"]},)"
                      R"("missingGlyphs":["U+2694"]})"
                      "\n";
    const auto problems = Check(gallery, shot);
    const std::vector<std::string> expected{
        "textOverflow: Canvas/Settings/Reset/Label", "outsideSafeArea: Canvas/HUD/Money",
        "overlapping: Canvas/Settings/Export | Canvas/Settings/Import", "no glyph for U+2694"};
    ASSERT_EQ(problems.size(), 5u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(problems[i], expected[i]);
    }
    EXPECT_EQ(problems[4].rfind("blank: 1 colours", 0), 0u) << problems[4];

    Shot failed = shot;
    failed.result.status = 2;
    failed.result.err = "line 3: click: no object at 'Canvas/Nothing'";
    const auto reported = Check(gallery, failed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Canvas/Nothing"), std::string::npos) << reported[0];
}

}  // namespace
