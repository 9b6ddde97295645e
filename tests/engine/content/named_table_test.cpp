// Named tables: a file at the content root mapping names to records, named by pointer fields. The
// render module's materials are one; any module may register its own.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"

namespace contenttest {
namespace {

struct Palette {
    std::string name;
    engine::Color tint;
    static void Fields(engine::Fields<Palette>& f) { f.Field("tint", &Palette::tint); }
};

struct Swatch {
    int size = 0;
    static void Fields(engine::Fields<Swatch>& f) { f.Field("size", &Swatch::size); }
};

class Painted : public engine::Behaviour {
public:
    Palette* palette = nullptr;
    std::vector<Palette*> spares;
    static void Fields(engine::Fields<Painted>& f) {
        f.Field("palette", &Painted::palette);
        f.Field("spares", &Painted::spares);
    }
};

TEST(NamedTableTest, PointerFieldsNameEntriesOfARegisteredTable) {
    ContentDir dir;
    dir.Write("project.json", "{}");
    dir.Write("palettes.json", R"({"Sea": {"tint": "#2E86C1"}, "Sand": {"tint": [1, 0.9, 0.6]}})");
    dir.Write("prefabs/boat.json", R"({"components": [{"type": "Painted", "palette": "Sea",
        "spares": ["Sand", "Sea"]}]})");
    dir.Write("prefabs/broken.json", R"({"components": [{"type": "Painted", "palette": "Lava"}]})");
    engine::Engine engine(ConfigFor(dir.root()));
    engine::Content& content = engine.content();
    // Registered after the project was read: the table is read at once.
    content.RegisterNamed<Palette>("palettes", "palette");
    content.RegisterComponent<Painted>("Painted");

    Palette* sea = content.GetNamed<Palette>("Sea");
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->name, "Sea");
    EXPECT_EQ(content.GetNamed<Palette>("Lava"), nullptr);
    EXPECT_EQ(content.GetNamed<Swatch>("Sea"), nullptr);  // no table holds swatches

    const Painted* boat = content.Instantiate(content.GetPrefab("prefabs/boat")).GetComponent<Painted>();
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->palette, sea);
    EXPECT_EQ(boat->spares, (std::vector<Palette*>{content.GetNamed<Palette>("Sand"), sea}));

    // The table file is not a data asset; an unknown name is an error at its pointer.
    std::vector<std::string> errors;
    for (const engine::ContentError& error : content.ValidateAll()) {
        errors.push_back(error.ToString());
    }
    EXPECT_THAT(errors, ::testing::ElementsAre(
                            "content/prefabs/broken.json: /components/0/palette: unknown palette 'Lava'"));

    // Reading the project again updates the entries in place.
    dir.Write("palettes.json", R"({"Sea": {"tint": [0, 0, 1]}})");
    content.LoadProject();
    EXPECT_EQ(content.GetNamed<Palette>("Sea"), sea);
    EXPECT_EQ(sea->tint, (engine::Color{0, 0, 1, 1}));

    EXPECT_THROW(content.RegisterNamed<Swatch>("palettes", "swatch"), engine::Error);
}

}  // namespace
}  // namespace contenttest
