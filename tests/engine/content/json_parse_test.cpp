// The quick reader of content JSON: what it reads must be exactly what the general parser makes of
// the same text, value types included, and whatever it cannot read exactly it must leave alone.

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/JsonParse.h"

namespace {

using engine::detail::Json;
using engine::detail::QuickParseJson;

// Equal values of equal types all the way down (the library's own == takes 1 and 1.0 as equal).
void ExpectSame(const Json& quick, const Json& general, const std::string& where) {
    ASSERT_EQ(quick.type(), general.type()) << where;
    if (quick.is_object()) {
        ASSERT_EQ(quick.size(), general.size()) << where;
        auto g = general.begin();
        for (auto q = quick.begin(); q != quick.end(); ++q, ++g) {
            ASSERT_EQ(q.key(), g.key()) << where;
            ExpectSame(q.value(), g.value(), where + "/" + q.key());
        }
    } else if (quick.is_array()) {
        ASSERT_EQ(quick.size(), general.size()) << where;
        for (std::size_t i = 0; i < quick.size(); ++i) {
            ExpectSame(quick[i], general[i], where + "/" + std::to_string(i));
        }
    } else if (quick.is_number_float()) {
        // Bit for bit: the game's arithmetic starts from these.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(quick.get<double>()),
                  std::bit_cast<std::uint64_t>(general.get<double>()))
            << where;
    } else {
        EXPECT_EQ(quick, general) << where;
    }
}

TEST(QuickJson, ReadsWhatTheGeneralParserReads) {
    const char* cases[] = {
        R"({})",
        R"( [ ] )",
        "\t{\"a\" :\r\n 1 }\n",
        R"({"int": 0, "neg": -0, "big": 123456789012345678, "small": -123456789012345678, "u": 42})",
        R"([0.1, 1e3, 1E-3, -2.5e+10, 3.4028234663852886e38, 1.0, -0.0, 0.30000000000000004, 5e-324])",
        R"({"s": "plain", "e": "q\"b\\s\/b\bf\fn\nr\rt\t", "u": "café – 日本 😀", "empty": ""})",
        R"({"t": true, "f": false, "n": null, "nested": {"a": [1, [2, [3, {"b": []}]]]}})",
        R"({"order": 1, "keeps": 2, "authored": 3, "a": 4})",
        R"("just a string")",
        R"(17)",
    };
    for (const char* text : cases) {
        Json quick;
        ASSERT_TRUE(QuickParseJson(text, quick)) << text;
        ExpectSame(quick, Json::parse(text), text);
    }
    // Objects inside objects inside lists, two hundred deep, each with members after the nested one.
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        deep += R"({"a": [)";
    }
    for (int i = 0; i < 100; ++i) {
        deep += R"(], "b": {"c": 1}})";
    }
    Json quick;
    ASSERT_TRUE(QuickParseJson(deep, quick));
    ExpectSame(quick, Json::parse(deep), "deep");
}

// Errors, and valid text whose exact reading is the general parser's business (a repeated key keeps
// the first place with the last value; \u escapes; integers past 64 bits turn into doubles).
TEST(QuickJson, LeavesEverythingElseToTheGeneralParser) {
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"a": 1,})",
        R"([1, 2,])",
        R"({"a" 1})",
        R"({a: 1})",
        R"([01])",
        R"([1.])",
        R"([.5])",
        R"([1e])",
        R"([+1])",
        R"([tru])",
        R"([nul])",
        R"({"a": 1} x)",
        R"({"a": 1}{})",
        "[\"tab\tinside\"]",
        "[\"\xC0\xAF\"]",          // overlong
        "[\"\xED\xA0\x80\"]",      // a surrogate
        "[\"\xF4\x90\x80\x80\"]",  // past U+10FFFF
        "[\"\xE2\x82\"]",          // cut short
        R"(["\x"])",
        R"(["\u00e9"])",
        R"({"a": 1, "a": 2})",
        R"([12345678901234567890])",
        R"([1e400])",
        "\xEF\xBB\xBF{}",
        R"(// a comment
           {})",
        std::string(300, '['),
    };
    for (const std::string& text : cases) {
        Json out = 7;
        EXPECT_FALSE(QuickParseJson(text, out)) << text;
        EXPECT_TRUE(out.is_number_integer() && out.get<int>() == 7) << text;
    }
}

// The authored content is what the quick reader is for: every file of it is read quickly, the same.
TEST(QuickJson, ReadsEveryAuthoredContentFileAsTheGeneralParserDoes) {
    const std::filesystem::path root = std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Json general;
        try {
            general = Json::parse(text.str());
        } catch (const Json::parse_error&) {
            continue;  // not JSON (the validation reports it); nothing to compare
        }
        Json quick;
        if (QuickParseJson(text.str(), quick)) {
            ++files;
            ExpectSame(quick, general, entry.path().string());
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
