#pragma once

// Shared pieces of the content tests: a throw-away content folder, an engine reading it, and a few
// small component and record types that exercise the field descriptions.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "tests/support/Engine.h"
#include "tests/support/TempDir.h"

namespace contenttest {

// A fresh "content" folder in a temporary directory, removed afterwards. Error messages name files
// by the root folder's name, so the root is always called "content".
class ContentDir {
public:
    ContentDir() { std::filesystem::create_directories(root()); }

    std::filesystem::path root() const { return _dir.path() / "content"; }

    // Writes content/<relative> ("prefabs/raft.json").
    void Write(const std::string& relative, const std::string& text) const {
        _dir.Write("content/" + relative, text);
    }

private:
    support::TempDir _dir{"content"};
};

// --- test types ---

enum class Mood { Calm, Angry };

}  // namespace contenttest

// Right after the enum, before anything reads one.
template <>
struct engine::EnumNames<contenttest::Mood> {
    static constexpr std::array<std::pair<contenttest::Mood, std::string_view>, 2> values{{
        {contenttest::Mood::Calm, "Calm"},
        {contenttest::Mood::Angry, "Angry"},
    }};
};

namespace contenttest {

struct Marked {
    virtual ~Marked() = default;
    virtual int Mark() const = 0;
};

// A behaviour that writes its creation callbacks into a journal, with what it could see then: its
// label (a field) and whether its reference was already bound.
class Probe : public engine::Behaviour {
public:
    static std::vector<std::string>* journal;

    std::string label;
    int value = 0;
    engine::Ref<Probe> peer;

    static void Fields(engine::Fields<Probe>& f) {
        f.Field("label", &Probe::label);
        f.Field("value", &Probe::value);
        f.Field("peer", &Probe::peer);
    }

    void Awake() override { Note(std::string("Awake") + (peer ? "(peer=" + peer->label + ")" : "")); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const std::string& what) const {
        if (journal != nullptr) {
            journal->push_back(label + ":" + what);
        }
    }
};
inline std::vector<std::string>* Probe::journal = nullptr;

// Its interface comes first, so the component does not start at the object's address: the loader
// must hand the fields the right pointer.
class Marker : public Marked, public engine::Behaviour {
public:
    int mark = 0;
    static void Fields(engine::Fields<Marker>& f) { f.Field("mark", &Marker::mark); }
    int Mark() const override { return mark; }
};

class BaseUnit : public engine::Behaviour {
public:
    float health = 10.0f;
    static void Fields(engine::Fields<BaseUnit>& f) { f.Field("health", &BaseUnit::health); }
};

class Soldier : public BaseUnit {
public:
    float range = 1.0f;
    static void Fields(engine::Fields<Soldier>& f) {
        f.Base<BaseUnit>();
        f.Field("range", &Soldier::range);
    }
};

// A weighted entry as the stage recipes hold them.
struct Entry {
    float Weight = 0.0f;
    engine::PrefabRef Item;
    static void Fields(engine::Fields<Entry>& f) {
        f.Field("Weight", &Entry::Weight);
        f.Field("Item", &Entry::Item);
    }
};

// A data asset.
struct Recipe {
    int GameArea = 0;
    std::vector<Entry> Debris;
    engine::AssetRef<Recipe> Next;
    static void Fields(engine::Fields<Recipe>& f) {
        f.Field("GameArea", &Recipe::GameArea);
        f.Field("Debris", &Recipe::Debris);
        f.Field("Next", &Recipe::Next);
    }
};

// A data asset that wrongly points at scene objects.
struct Misplaced {
    engine::Ref<engine::GameObject> target;
    static void Fields(engine::Fields<Misplaced>& f) { f.Field("target", &Misplaced::target); }
};

// One of every supported member type.
class AllTypes : public engine::Behaviour {
public:
    bool flag = false;
    int count = 0;
    std::uint32_t id = 0;
    std::int8_t small = 0;
    float speed = 0.0f;
    double precise = 0.0;
    std::string title;
    engine::Vector2 v2{0.0f};
    engine::Vector3 v3{0.0f};
    engine::Vector4 v4{0.0f};
    engine::Quaternion turn = engine::math::Identity;
    engine::Color tint;
    engine::Color hexTint;
    engine::LayerMask mask = engine::LayerMask::None();
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    std::vector<bool> switches;
    std::vector<std::vector<float>> grid;
    Entry entry;
    std::vector<Entry> entries;
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Transform> place;
    engine::Ref<Probe> probe;
    engine::Ref<Marked> marked;
    std::vector<engine::Ref<Probe>> probes;
    engine::PrefabRef prefab;
    engine::AssetRef<Recipe> recipe;
    engine::AssetRef<engine::TextAsset> text;
    engine::Material* material = nullptr;

    static void Fields(engine::Fields<AllTypes>& f) {
        f.Field("flag", &AllTypes::flag);
        f.Field("count", &AllTypes::count);
        f.Field("id", &AllTypes::id);
        f.Field("small", &AllTypes::small);
        f.Field("speed", &AllTypes::speed);
        f.Field("precise", &AllTypes::precise);
        f.Field("title", &AllTypes::title);
        f.Field("v2", &AllTypes::v2);
        f.Field("v3", &AllTypes::v3);
        f.Field("v4", &AllTypes::v4);
        f.Field("turn", &AllTypes::turn);
        f.Field("tint", &AllTypes::tint);
        f.Field("hexTint", &AllTypes::hexTint);
        f.Field("mask", &AllTypes::mask);
        f.Field("mood", &AllTypes::mood);
        f.Field("numbers", &AllTypes::numbers);
        f.Field("switches", &AllTypes::switches);
        f.Field("grid", &AllTypes::grid);
        f.Field("entry", &AllTypes::entry);
        f.Field("entries", &AllTypes::entries);
        f.Field("object", &AllTypes::object);
        f.Field("place", &AllTypes::place);
        f.Field("probe", &AllTypes::probe);
        f.Field("marked", &AllTypes::marked);
        f.Field("probes", &AllTypes::probes);
        f.Field("prefab", &AllTypes::prefab);
        f.Field("recipe", &AllTypes::recipe);
        f.Field("text", &AllTypes::text);
        f.Field("material", &AllTypes::material);
    }
};

inline void RegisterTestTypes(engine::Content& content) {
    content.RegisterComponent<Probe>("Probe");
    content.RegisterComponent<Marker>("Marker");
    content.RegisterComponent<Soldier>("Soldier");
    content.RegisterComponent<AllTypes>("AllTypes");
    content.RegisterAsset<Recipe>("Recipe");
}

// The project file the tests share: the layers and tags that templates name.
inline constexpr const char* TestProject = R"({
    "layers": ["Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Raft", "Unit"],
    "tags": ["Untagged", "Raft", "Player"],
    "scenes": ["scenes/boot", "scenes/level"],
    "resources": {"Effects/Explosion": "prefabs/boom"}
})";

// An engine over a fresh content folder with the test types registered. Files are written first;
// Load() then (re)reads the project.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("project.json", TestProject);
        // The files the project names, so that it is a whole one.
        for (const char* named : {"scenes/boot.json", "scenes/level.json", "prefabs/boom.json"}) {
            dir.Write(named, "{}");
        }
        dir.Write("materials.json", R"({"Default": {"color": [1, 1, 1]}, "Water": {"color": "#3366CC"}})");
        engine = std::make_unique<engine::Engine>(support::ContentConfig(dir.root()));
        RegisterTestTypes(engine->content());
        Probe::journal = &journal;
    }
    void TearDown() override {
        engine.reset();
        Probe::journal = nullptr;
    }

    engine::Content& content() { return engine->content(); }
    engine::Scene& scene() { return engine->scene(); }
    engine::GameObject& Spawn(const std::string& path, engine::Transform* parent = nullptr) {
        return content().Instantiate(content().GetPrefab(path), parent);
    }

    ContentDir dir;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> journal;
};

}  // namespace contenttest
