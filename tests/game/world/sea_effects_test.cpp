#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/presentation/Particles.h"
#include "engine/render/Render.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/World/DeathSystems.h"
#include "game/World/SeaEffects.h"
#include "game/World/ZoneEdge.h"
#include "tests/game/world/WorldFixture.h"

namespace Kesto::World::testing {
namespace {

class SeaEffectsTest : public WorldFixture {
protected:
    SeaEffects& Effects() {
        auto& object =
            engine.content().Instantiate(engine.content().GetPrefab("prefabs/effects/sea_effects"));
        return *object.GetComponent<SeaEffects>();
    }
    static engine::ParticleSystem& Part(SeaEffects& fx, const char* name) {
        engine::Transform* child = fx.transform().Find(name);
        EXPECT_NE(child, nullptr) << name;
        return *child->gameObject().GetComponent<engine::ParticleSystem>();
    }
    static engine::Transform& Deck(Core::Raft& raft) { return *raft.transform().Find("Deck"); }
};

struct Released {
    Core::Raft* raft;
    engine::Vector3 before;  // where it lay on the island
};

// The hidden rafts of a beaten island go down together as one wreck that leans over and sinks
// with bubbles rising; the released ones are seen gliding from where they lay to where the game
// put them, while the rafts themselves (what the game reads and collides with) never move.
TEST_F(SeaEffectsTest, ABeatenIslandSinksAsATiltingWreckAndItsLooseRaftsGlideOff) {
    SeaEffects& fx = Effects();
    Core::Ship& ship = FloatingShip(10, 0.0f, 0.0f);
    ship.AddSystem<DisablingSystem>();
    Frames(1);
    std::vector<engine::Vector3> before;
    std::vector<int> railsShown;  // the sides still open, each showing its rail
    for (const auto& raft : ship.Rafts) {
        before.push_back(raft->WorldPosition());
        int open = 0;
        for (const auto& side : raft->sides()) {
            open += side && side->gameObject().activeSelf() ? 1 : 0;
        }
        railsShown.push_back(open);
    }

    ship.Disable();

    std::vector<Released> released;
    int hidden = 0, hiddenRails = 0;
    for (std::size_t i = 0; i < ship.Rafts.size(); ++i) {
        Core::Raft& raft = *ship.Rafts[i];
        if (raft.gameObject().activeSelf()) {
            released.push_back({&raft, before[i]});
        } else {
            ++hidden;
            hiddenRails += railsShown[i];
        }
    }
    ASSERT_FALSE(released.empty()) << "this seed lets some go";
    ASSERT_GT(hidden, 0) << "and sinks some";
    EXPECT_EQ(fx.SinkingWrecks(), 1);
    engine::ParticleSystem& wreck = Part(fx, "Wreck0");
    EXPECT_EQ(static_cast<int>(wreck.particles().size()), hidden) << "one tile for every raft it hides";
    EXPECT_EQ(static_cast<int>(Part(fx, "Wreck0/Rails").particles().size()), hiddenRails)
        << "with every rail they showed";
    for (const Released& r : released) {
        EXPECT_NEAR(engine::math::Distance(Deck(*r.raft).position(), r.before), 0.0f, 1e-4f)
            << "its deck is seen where the raft lay";
    }

    std::vector<engine::Vector3> settled;
    for (const Released& r : released) {
        settled.push_back(r.raft->WorldPosition());
    }
    float lowest = 0.0f, leanest = 0.0f;
    bool bubbled = false;
    for (int frame = 0; frame * (1.0f / 60.0f) < SeaEffects::WreckTime - 0.1f; ++frame) {
        Frames(1);
        const engine::Transform& t = wreck.transform();
        lowest = std::min(lowest, t.position().y);
        leanest = std::max(leanest, std::acos(std::clamp((t.rotation() * engine::math::Up).y, -1.0f, 1.0f)) *
                                        engine::math::Rad2Deg);
        bubbled = bubbled || !Part(fx, "Bubbles").particles().empty();
        for (std::size_t i = 0; i < released.size(); ++i) {
            ASSERT_NEAR(engine::math::Distance(released[i].raft->WorldPosition(), settled[i]), 0.0f, 1e-5f)
                << "the raft itself stays where the game put it";
        }
        if (frame == 30) {
            for (const Released& r : released) {
                const float gone = engine::math::Distance(Deck(*r.raft).position(), r.before);
                const float left = engine::math::Distance(Deck(*r.raft).position(), r.raft->WorldPosition());
                EXPECT_GT(gone, 0.3f) << "half a second on it is on its way";
                EXPECT_GT(left, 0.01f) << "and not there yet";
            }
        }
    }
    EXPECT_LT(lowest, -2.0f) << "the wreck goes under";
    EXPECT_NEAR(leanest, SeaEffects::MaxTilt, 1.0f) << "leaning over as it goes";
    EXPECT_TRUE(bubbled);
    for (const Released& r : released) {
        EXPECT_NEAR(engine::math::Distance(Deck(*r.raft).position(), r.raft->WorldPosition()), 0.0f, 1e-4f)
            << "the deck is back on its raft";
    }
    EXPECT_EQ(fx.DriftingPieces(), 0);

    Seconds(0.5);
    EXPECT_EQ(fx.SinkingWrecks(), 0);
    EXPECT_TRUE(wreck.particles().empty()) << "gone under for good";
}

// The buildings on the rafts a wreck hides go down on it as they stood, and leave with it.
TEST_F(SeaEffectsTest, AWrecksBuildingsGoDownWithIt) {
    SeaEffects& fx = Effects();
    auto& object = engine.scene().CreateGameObject("Ship");
    object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto& ship = object.AddComponent<Core::Ship>();
    ship.AddSystem<Core::MovementSystem>();
    ship.AddSystem<Units::UnitSystem>();
    ship.AddSystem<Units::testing::QuietListener>();
    ship.AddSystem<DisablingSystem>();
    for (int i = 0; i < 8; ++i) {
        auto& raft = engine.content().InstantiateAs<Core::Raft>(
            engine.content().GetPrefab("prefabs/rafts/medicine"), &ship.transform());
        raft.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
        ship.Rafts.emplace_back(&raft);
    }
    Frames(1);
    std::vector<engine::Vector3> tents;
    for (const auto& raft : ship.Rafts) {
        tents.push_back(raft->transform().Find("Tent/Visual")->position());
    }
    EXPECT_EQ(fx.SinkingParts(), 0);

    ship.Disable();
    int hidden = 0;
    for (const auto& raft : ship.Rafts) {
        hidden += raft->gameObject().activeSelf() ? 0 : 1;
    }
    ASSERT_GT(hidden, 0);
    EXPECT_GE(fx.SinkingParts(), hidden) << "every hidden tent shows on the wreck";
    engine::Transform& wreck = Part(fx, "Wreck0").transform();
    const engine::Transform* part = nullptr;
    for (int i = 0; i < wreck.childCount() && part == nullptr; ++i) {
        if (wreck.GetChild(i).gameObject().activeSelf() && wreck.GetChild(i).gameObject().name() == "Part") {
            part = &wreck.GetChild(i);
        }
    }
    ASSERT_NE(part, nullptr);
    const auto nearest =
        std::min_element(tents.begin(), tents.end(), [&](engine::Vector3 a, engine::Vector3 b) {
            return engine::math::Distance(a, part->position()) < engine::math::Distance(b, part->position());
        });
    EXPECT_NEAR(engine::math::Distance(*nearest, part->position()), 0.0f, 1e-3f) << "where the tent stood";

    Seconds(1.5);
    EXPECT_LT(part->position().y, nearest->y - 0.2f) << "it sinks with the wreck";
    Seconds(SeaEffects::WreckTime);
    EXPECT_EQ(fx.SinkingParts(), 0) << "gone under with it";
}

// Every splash, pop and bubble of the sea comes from one fixed pool per look: a crowd of them is
// cut at the pool's size and lives in the same storage, and without the effects in the scene the
// game's calls do nothing.
TEST_F(SeaEffectsTest, SplashesAndPopsShareOneFixedPoolPerLook) {
    SeaEffects::Splash({0.0f, 0.0f, 0.0f});
    SeaEffects::Pop({0.0f, 0.5f, 0.0f});  // no effects yet: nothing happens, nothing breaks

    SeaEffects& fx = Effects();
    Frames(1);
    engine::ParticleSystem& rings = Part(fx, "Splash");
    engine::ParticleSystem& pops = Part(fx, "Pop");
    SeaEffects::Splash({3.0f, 0.0f, 1.0f});
    ASSERT_EQ(rings.particles().size(), 2u);
    EXPECT_FLOAT_EQ(rings.particles()[0].position.y, rings.floor) << "rings lie on the water";
    EXPECT_NEAR(rings.particles()[0].position.x, 3.0f, 1e-4f);
    const engine::Particle* storage = rings.particles().data();
    for (int i = 0; i < 200; ++i) {
        SeaEffects::Splash({static_cast<float>(i), 0.0f, 0.0f});
        SeaEffects::Pop({static_cast<float>(i), 0.5f, 0.0f});
    }
    EXPECT_EQ(static_cast<int>(rings.particles().size()), rings.capacity());
    EXPECT_EQ(static_cast<int>(pops.particles().size()), pops.capacity());
    EXPECT_EQ(rings.particles().data(), storage) << "the same storage, never grown";
    Seconds(1.5);
    EXPECT_TRUE(rings.particles().empty());
    EXPECT_TRUE(pops.particles().empty());
}

// Reduced motion: no flashing. Every effect marked as a flash (the explosion's flash, the pop of a
// join) then rises and fades slowly at a third of its light instead of bursting out at full.
TEST_F(SeaEffectsTest, UnderReducedMotionNoEffectFlashes) {
    std::vector<engine::ParticleSystem*> flashes;
    for (const char* prefab : {"prefabs/effects/explosion", "prefabs/effects/sea_effects"}) {
        auto& object = engine.content().Instantiate(engine.content().GetPrefab(prefab));
        for (engine::ParticleSystem* system : object.GetComponentsInChildren<engine::ParticleSystem>(true)) {
            if (system->flash) {
                flashes.push_back(system);
            }
        }
    }
    ASSERT_GE(flashes.size(), 2u) << "the explosion's flash and the join's pop";

    struct Light {
        float first = 0.0f, brightest = 0.0f, steepest = 0.0f, lasted = 0.0f;
    };
    const auto watch = [&](engine::ParticleSystem& system) {
        system.Clear();
        system.EmitAt({0.0f, 1.0f, 0.0f}, 1);
        Light light;
        float last = 0.0f;
        for (int frame = 0; !system.particles().empty() && frame < 600; ++frame) {
            const engine::Particle& p = system.particles()[0];
            const float alpha = system.ColorAt(p.age / p.lifetime).a;
            if (frame == 0) {
                light.first = alpha;
            }
            light.brightest = std::max(light.brightest, alpha);
            light.steepest = std::max(light.steepest, std::abs(alpha - last));
            last = alpha;
            light.lasted = p.age;
            system.Simulate(1.0f / 60.0f);
        }
        return light;
    };
    for (engine::ParticleSystem* system : flashes) {
        SCOPED_TRACE(system->gameObject().name());
        const Light normal = watch(*system);
        EXPECT_GT(normal.first, 0.5f) << "normally it bursts out at once";

        engine::MotionSettings::reduceMotion = true;
        const Light calm = watch(*system);
        engine::MotionSettings::reduceMotion = false;
        EXPECT_LT(calm.first, 0.02f) << "it starts dark";
        EXPECT_LE(calm.brightest, engine::ParticleSystem::CalmFlashBrightness + 1e-4f);
        EXPECT_LT(calm.steepest, 0.05f) << "no sudden change of light between frames";
        EXPECT_GT(calm.lasted, normal.lasted * 2.0f) << "a slow fade";
    }
}

// The buoys along the edge of the sea area: laid along all four sides of the game scene's zone
// marker about 2.6 apart in the world, each at its own size whatever the marker's scale, and laid
// out again (more of them) when a bigger stage scales the marker up.
TEST_F(SeaEffectsTest, BuoysLineTheEdgeOfTheSeaAreaAtAnyStageSize) {
    engine.content().BuildScene("scenes/game");
    engine::Transform* zone = nullptr;
    for (ZoneEdge* edge : engine.scene().FindObjectsOfType<ZoneEdge>()) {
        zone = &edge->transform();
    }
    ASSERT_NE(zone, nullptr) << "the game scene's zone marker carries the buoys";
    const ZoneEdge& edge = *zone->gameObject().GetComponent<ZoneEdge>();
    int shownBefore = 0;
    for (const int area : {20, 32}) {
        SCOPED_TRACE(area);
        const float half = static_cast<float>(area);  // the marker is 10 across, scaled by area / 5
        zone->SetLocalScale(engine::Vector3(static_cast<float>(area) / 5.0f));
        Frames(1);
        std::vector<engine::Vector3> buoys;
        for (int i = 0; i < zone->childCount(); ++i) {
            const engine::Transform& child = zone->GetChild(i);
            if (child.gameObject().activeSelf() && child.gameObject().name() == "Buoy") {
                buoys.push_back(child.position());
                EXPECT_NEAR(child.lossyScale().x, 1.0f, 1e-4f) << "a buoy keeps its own size";
            }
        }
        ASSERT_EQ(static_cast<int>(buoys.size()), edge.BuoysShown());
        EXPECT_GT(edge.BuoysShown(), shownBefore) << "a bigger sea has more buoys";
        shownBefore = edge.BuoysShown();
        EXPECT_NEAR(static_cast<float>(buoys.size()), 4.0f * 2.0f * half / 2.6f, 4.0f);
        for (const engine::Vector3& b : buoys) {
            const float out =
                std::max(std::abs(b.x - zone->position().x), std::abs(b.z - zone->position().z));
            EXPECT_NEAR(out, half, 1e-3f) << "on the edge";
            float nearest = 1e9f;
            for (const engine::Vector3& other : buoys) {
                if (&other != &b) {
                    nearest = std::min(nearest, engine::math::Distance({b.x, 0, b.z}, {other.x, 0, other.z}));
                }
            }
            EXPECT_GT(nearest, 2.0f);
            EXPECT_LT(nearest, 3.2f) << "a line, not scattered posts";
        }
    }
}

// The buoys bob on the swell in every picture drawn, each a little out of step with the next:
// the height a frame settles for them is on them by the time that frame is drawn, whether it is
// drawn at once or later (a screenshot between frames).
TEST_F(SeaEffectsTest, TheBuoysBobInEveryDrawnFrame) {
    engine::Renderer renderer(engine, std::make_unique<engine::NullRenderBackend>());
    engine.content().BuildScene("scenes/game");
    engine::Transform* zone = nullptr;
    for (ZoneEdge* edge : engine.scene().FindObjectsOfType<ZoneEdge>()) {
        zone = &edge->transform();
    }
    ASSERT_NE(zone, nullptr);
    zone->SetLocalScale(engine::Vector3(4.0f));
    for (const int frames : {1, 7, 30}) {
        SCOPED_TRACE(frames);
        Frames(frames);
        renderer.BuildFrame();
        const float t = static_cast<float>(engine.time().time);
        const float scale = std::abs(zone->lossyScale().x);
        int index = 0;  // the buoy's place among all the marker's buoys, shown or not
        float lowest = 1.0f, highest = -1.0f;
        for (int i = 0; i < zone->childCount(); ++i) {
            const engine::Transform& child = zone->GetChild(i);
            if (child.gameObject().name() != "Buoy") {
                continue;
            }
            if (child.gameObject().activeSelf()) {
                // 6 cm up and down in the world, the scene's bob.
                const float height = 0.06f / scale * std::sin(t * 1.7f + static_cast<float>(index) * 1.3f);
                EXPECT_FLOAT_EQ(child.localPosition().y, height) << "buoy " << index;
                lowest = std::min(lowest, child.position().y);
                highest = std::max(highest, child.position().y);
            }
            ++index;
        }
        EXPECT_GT(highest - lowest, 0.06f) << "neighbours bob out of step";
    }
}

}  // namespace
}  // namespace Kesto::World::testing
