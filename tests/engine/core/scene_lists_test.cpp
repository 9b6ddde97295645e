#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLists.h"

namespace engine::testing {
namespace {

// Listed while enabled, the way the renderers and lights list themselves.
class Beacon final : public Behaviour {
public:
    void OnEnable() override { scene().lists().Add(*this); }
    void OnDisable() override { SceneLists::Remove(*this); }
    ~Beacon() override { SceneLists::Remove(*this); }

private:
    friend class engine::SceneLists;
    ListSlot _listSlot;
};

class Buoy final : public Behaviour {
public:
    void OnEnable() override { scene().lists().Add(*this); }
    ~Buoy() override { SceneLists::Remove(*this); }

private:
    friend class engine::SceneLists;
    ListSlot _listSlot;
};

bool Holds(const std::vector<Beacon*>& list, const Beacon* beacon) {
    return std::find(list.begin(), list.end(), beacon) != list.end();
}

TEST(SceneListsTest, EachSceneListsItsOwnEnabledComponentsByType) {
    Engine engine(BareConfig());
    Scene& scene = engine.scene();
    Scene other(engine);
    EXPECT_TRUE(scene.lists().Of<Beacon>().empty());  // a type never listed

    std::vector<Beacon*> beacons;
    beacons.reserve(4);
    for (int i = 0; i < 4; ++i) {
        beacons.push_back(&scene.CreateGameObject("Beacon").AddComponent<Beacon>());
    }
    Beacon& elsewhere = other.CreateGameObject("Far").AddComponent<Beacon>();
    Buoy& buoy = scene.CreateGameObject("Buoy").AddComponent<Buoy>();

    ASSERT_EQ(scene.lists().Of<Beacon>().size(), 4u);
    EXPECT_FALSE(Holds(scene.lists().Of<Beacon>(), &elsewhere));
    EXPECT_EQ(other.lists().Of<Beacon>(), std::vector<Beacon*>{&elsewhere});
    EXPECT_EQ(scene.lists().Of<Buoy>(), std::vector<Buoy*>{&buoy});

    // Taking one out of the middle moves the last into its place; every other stays findable and
    // can still leave its list afterwards.
    beacons[1]->gameObject().SetActive(false);
    EXPECT_FALSE(Holds(scene.lists().Of<Beacon>(), beacons[1]));
    beacons[3]->SetEnabled(false);
    beacons[0]->SetEnabled(false);
    EXPECT_EQ(scene.lists().Of<Beacon>(), std::vector<Beacon*>{beacons[2]});

    // Back on: listed once, however often it is switched on.
    beacons[1]->gameObject().SetActive(true);
    scene.lists().Add(*beacons[1]);
    EXPECT_EQ(scene.lists().Of<Beacon>().size(), 2u);

    // Destroyed: gone from the list at the end of the frame.
    engine::Destroy(beacons[2]->gameObject());
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(scene.lists().Of<Beacon>(), std::vector<Beacon*>{beacons[1]});
    EXPECT_EQ(other.lists().Of<Beacon>().size(), 1u);
}

}  // namespace
}  // namespace engine::testing
