#include "game/GameDump.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/persistence/Prefs.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/StandIns.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "engine/ui/Widgets.h"
#include "game/Ads/AdvertManager.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/LevelManager.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Battle/BattleSystem.h"
#include "game/Battle/IBattleStats.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Skins/SkinSystem.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/TileSpecialization/Tower.h"
#include "game/UI/Accessibility.h"
#include "game/UI/InGameUI.h"
#include "game/UI/Money.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/ScreenStyle.h"
#include "game/UI/Terms.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/Utility/ExplosivePool.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/Utility/SinkSystem.h"
#include "game/World/Pickups.h"
#include "game/World/SeaEffects.h"

namespace Kesto {

namespace {

// Rounded to a thousandth so that dumps compare as text across runs.
double Round(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

nlohmann::ordered_json Vec3(const engine::Vector3& v) {
    return {Round(v.x), Round(v.y), Round(v.z)};
}

// The kinds of the buildings on `raft`, in component order, appended to `out`.
void AddBuildings(const Core::Raft& raft, nlohmann::ordered_json& out) {
    for (const auto* building : raft.GetComponents<TileSpecialization::SpecBehaviour>()) {
        const std::string_view kind = building->Kind();
        if (!kind.empty()) {
            out.push_back(std::string(kind));
        }
    }
}

// The colour a building shows for its raft: the material in its first pointer's slot.
nlohmann::ordered_json BuildingColour(const TileSpecialization::SpecBehaviour& building) {
    for (const Skins::SkinMaterialPointer& pointer : building.materialPointers()) {
        const engine::MeshRenderer* renderer = pointer.Renderer.get();
        if (renderer == nullptr) {
            continue;
        }
        const auto& materials = renderer->materials();
        const auto slot = static_cast<std::size_t>(pointer.MaterialToRedraw);
        if (slot < materials.size() && materials[slot] != nullptr) {
            return materials[slot]->name;
        }
    }
    return nullptr;
}

// The details of the buildings on `raft`, in the order of AddBuildings: whether each serves a
// ship, its raft colour, where its raft floats, and for a tower whether its turret shows.
void AddBuildingStates(const Core::Raft& raft, nlohmann::ordered_json& out) {
    for (const auto* building : raft.GetComponents<TileSpecialization::SpecBehaviour>()) {
        if (building->Kind().empty()) {
            continue;
        }
        nlohmann::ordered_json state;
        state["kind"] = std::string(building->Kind());
        state["working"] = building->ship() != nullptr;
        state["colour"] = BuildingColour(*building);
        state["position"] = Vec3(raft.WorldPosition());
        if (const auto* tower = dynamic_cast<const TileSpecialization::TowerSpec*>(building)) {
            state["turretShown"] =
                tower->turret() != nullptr && tower->turret()->gameObject().activeInHierarchy();
        }
        out.push_back(std::move(state));
    }
}

nlohmann::ordered_json DumpShip(Core::Ship& ship) {
    nlohmann::ordered_json out;
    out["name"] = ship.gameObject().name();
    out["position"] = Vec3(ship.WorldPosition());
    auto* body = ship.GetComponent<engine::Rigidbody>();
    out["velocity"] = Vec3(body != nullptr ? body->velocity() : engine::Vector3(0.0f));
    int rafts = 0;
    nlohmann::ordered_json positions = nlohmann::ordered_json::array();
    for (const auto& raft : ship.Rafts) {
        if (raft) {
            ++rafts;
            const engine::Vector3 local = ship.transform().InverseTransformPoint(raft->WorldPosition());
            positions.push_back({Round(local.x), Round(local.z)});
        }
    }
    out["rafts"] = rafts;
    out["raftPositions"] = std::move(positions);
    if (ship.HasSystem<Core::MovementSystem>()) {
        const auto& movement = ship.GetSystem<Core::MovementSystem>();
        out["direction"] = {Round(movement.Direction.x), Round(movement.Direction.z)};
        out["speed"] = Round(movement.Speed);
        out["moveEnabled"] = movement.Enable;
    }
    out["enabled"] = ship.isEnable;
    int units = 0;
    int deadUnits = 0;
    if (ship.HasSystem<Units::UnitSystem>()) {
        const auto& roster = ship.GetSystem<Units::UnitSystem>();
        for (const auto& unit : roster.Units) {
            units += unit ? 1 : 0;
        }
        deadUnits = static_cast<int>(roster.DeadUnits.size());
    }
    out["units"] = units;
    out["deadUnits"] = deadUnits;
    if (ship.HasSystem<Battle::IBattleStats>()) {
        const auto& stats = ship.GetSystem<Battle::IBattleStats>();
        out["health"] = Round(stats.Healty());
        out["damage"] = Round(stats.Damage());
        out["alive"] = stats.IsAlive();
    }
    if (ship.HasSystem<Battle::IUpgradable>()) {
        const auto& upgradable = ship.GetSystem<Battle::IUpgradable>();
        out["healthMod"] = Round(upgradable.HealtyMod());
        out["damageMod"] = Round(upgradable.DamageMod());
    }
    if (ship.HasSystem<Battle::BattleSystem>()) {
        out["battles"] = static_cast<int>(ship.GetSystem<Battle::BattleSystem>().BattleList.size());
    }
    if (ship.HasSystem<Utility::SinkSystem>()) {
        out["sinking"] = ship.GetSystem<Utility::SinkSystem>().sinking();
    }
    // What the ship's floating label shows; null until a label has joined the ship, and again
    // once the clear check has removed it.
    nlohmann::ordered_json label = nullptr;
    if (ship.HasSystem<Utility::ShipDisplayer>()) {
        const auto& displayer = ship.GetSystem<Utility::ShipDisplayer>();
        label = {{"name", displayer.nameText()},
                 {"health", displayer.healthText()},
                 {"damage", displayer.damageText()},
                 {"shown", displayer.gameObject().activeInHierarchy()}};
    }
    out["label"] = std::move(label);
    // The ship's skin index; null for a ship without colours of its own.
    nlohmann::ordered_json skin = nullptr;
    if (ship.HasSystem<Skins::SkinSystem>()) {
        skin = ship.GetSystem<Skins::SkinSystem>().SkinMaterialID;
    }
    out["skin"] = std::move(skin);
    // Every building on the ship's rafts, in raft order, whether it works or not (buildings on the
    // rafts a ship template starts with never do).
    nlohmann::ordered_json buildings = nlohmann::ordered_json::array();
    nlohmann::ordered_json states = nlohmann::ordered_json::array();
    for (const auto& raft : ship.Rafts) {
        if (raft && raft->IsInit()) {
            AddBuildings(*raft, buildings);
            AddBuildingStates(*raft, states);
        }
    }
    out["buildings"] = std::move(buildings);
    out["buildingStates"] = std::move(states);
    return out;
}

// The progress towards the next building type (null while no unlock store was opened this run):
// stages passed towards it in this scene, its name (null once the order is used up), whether one
// was announced due in this scene, and how many types the enemies have that the player has not.
void DumpUnlockProgress(nlohmann::ordered_json& dump) {
    nlohmann::ordered_json unlock = nullptr;
    if (const Balance::PPSave* save = Balance::PPSave::Existing()) {
        const Balance::UnlockableEntities* controller = Balance::UnlockableEntities::Live();
        const Balance::UnlockableBuilding* next = save->NextToUnlock();
        unlock = {{"passedStages", controller != nullptr ? controller->passedStagesCount() : 0},
                  {"next", next != nullptr ? nlohmann::ordered_json(next->name) : nlohmann::ordered_json()},
                  {"ready", controller != nullptr && controller->readyAnnounced()},
                  {"difference", save->AbsUnlockedCountDifference()}};
    }
    dump["unlock"] = std::move(unlock);
}

// The camera rig's target group: each member's object, weight and radius, in the group's order,
// and where the rig's camera stands; null in a scene without a group.
nlohmann::ordered_json DumpCamera(engine::Engine& engine) {
    const auto* group = engine.scene().FindObjectOfType<engine::CameraTargetGroup>(true);
    if (group == nullptr) {
        return nullptr;
    }
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const engine::CameraTarget& member : group->targets) {
        nlohmann::ordered_json target = nullptr;  // its object is gone
        if (member.target) {
            target = member.target->gameObject().name();
        }
        members.push_back({{"target", std::move(target)},
                           {"weight", Round(member.weight)},
                           {"radius", Round(member.radius)}});
    }
    nlohmann::ordered_json out;
    out["members"] = std::move(members);
    const auto* rig = engine.scene().FindObjectOfType<engine::CameraRig>(true);
    out["position"] = rig != nullptr ? Vec3(rig->transform().position()) : nlohmann::ordered_json(nullptr);
    return out;
}

// The wallet, what still floats on the sea to be picked up or set off, and the building types
// each side has (null while no unlock store was opened this run).
void DumpWorld(engine::Engine& engine, nlohmann::ordered_json& dump) {
    dump["money"] = engine.prefs().GetInt(UI::Money::Key, 0);
    int chests = 0;
    for (const World::MoneyDebris* chest : engine.scene().FindObjectsOfType<World::MoneyDebris>()) {
        chests += chest->isDeactivated() ? 0 : 1;
    }
    int barrels = 0;
    for (const World::Explosive* barrel : engine.scene().FindObjectsOfType<World::Explosive>()) {
        barrels += barrel->isDeactivated() ? 0 : 1;
    }
    dump["pickups"] = {{"chests", chests}, {"barrels", barrels}};
    nlohmann::ordered_json unlocked = nullptr;
    if (const Balance::PPSave* save = Balance::PPSave::Existing()) {
        const auto names = [save](Balance::Personality side) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const Balance::UnlockableBuilding* building : save->GetUnlocked(side)) {
                list.push_back(building->name);
            }
            return list;
        };
        unlocked = {{"player", names(Balance::Personality::Player)},
                    {"enemies", names(Balance::Personality::Enemies)}};
    }
    dump["unlocked"] = std::move(unlocked);
    DumpUnlockProgress(dump);
}

// The stage generator's state: level and stage, the boss countdown and the boss, the lattice's
// free and used nodes, the enemies' bonus steps. All null in a scene without a generator.
void DumpGenerator(engine::Engine& engine, nlohmann::ordered_json& dump) {
    const Balance::Generator* generator = engine.scene().FindObjectOfType<Balance::Generator>();
    const bool started = generator != nullptr && generator->CurrentStage() != nullptr;
    dump["level"] = started ? nlohmann::ordered_json(generator->CurrentLevelId) : nullptr;
    dump["stage"] = started ? nlohmann::ordered_json(generator->CurrentStageId) : nullptr;
    const auto left = generator != nullptr ? generator->BossTimeLeft() : std::nullopt;
    dump["bossTimer"] = left ? nlohmann::ordered_json(Round(*left)) : nullptr;
    Core::Ship* boss = nullptr;
    if (generator != nullptr && generator->bossGenerator() != nullptr) {
        boss = generator->bossGenerator()->boss();
    }
    dump["boss"] = boss != nullptr ? DumpShip(*boss) : nlohmann::ordered_json(nullptr);
    dump["nodes"] = started ? nlohmann::ordered_json{{"empty", generator->EmptyNodes.size()},
                                                     {"used", generator->NonEmptyNodes.size()}}
                            : nlohmann::ordered_json(nullptr);
    dump["enemyModificator"] = started ? nlohmann::ordered_json(generator->EnemyModificator()) : nullptr;
}

// The score menu while it shows (null otherwise) and the three end-of-stage offers: price, text and
// whether a click would take the press now.
void DumpScreens(engine::Engine& engine, nlohmann::ordered_json& dump) {
    nlohmann::ordered_json menu = nullptr;
    if (const UI::ScoreMenu* scoreMenu = engine.scene().FindObjectOfType<UI::ScoreMenu>()) {
        menu = nlohmann::ordered_json::object();
        menu["win"] = scoreMenu->shownWin();
        menu["lose"] = scoreMenu->shownLose();
        menu["stage"] = scoreMenu->stage;
        menu["score"] = scoreMenu->score();
        menu["reviveInteractable"] = scoreMenu->RewardRevive && scoreMenu->RewardRevive->IsInteractable();
    }
    dump["scoreMenu"] = std::move(menu);

    nlohmann::ordered_json deals = nullptr;
    if (const UI::UpgradeEndStage* panel = engine.scene().FindObjectOfType<UI::UpgradeEndStage>(true)) {
        const auto deal = [](const UI::UpgradeDeal& d, const engine::ui::Button* button) {
            nlohmann::ordered_json out;
            out["cost"] = d.Cost();
            out["text"] = d.DispalayText();
            out["interactable"] = button != nullptr && button->IsInteractable();
            return out;
        };
        deals = nlohmann::ordered_json::object();
        deals["health"] = deal(panel->HpDeal, panel->HpButton());
        deals["damage"] = deal(panel->DpDeal, panel->DpButton());
        deals["units"] = deal(panel->UnitDeal, panel->UnitButton());
    }
    dump["deals"] = std::move(deals);
}

// The level flow: the game state the buildings follow ("MainMenu", "InGame", "Paused",
// "StagePassed"; null in a scene without the flow) and the stored island name (null when none).
void DumpLevelFlow(engine::Engine& engine, nlohmann::ordered_json& dump) {
    static constexpr const char* StateNames[] = {"MainMenu", "InGame", "Paused", "StagePassed"};
    const Balance::GSViewer* viewer = engine.scene().FindObjectOfType<Balance::GSViewer>();
    dump["gameState"] = viewer != nullptr
                            ? nlohmann::ordered_json(StateNames[static_cast<int>(viewer->ActiveState)])
                            : nullptr;
    dump["islandName"] = engine.prefs().HasKey("Name")
                             ? nlohmann::ordered_json(engine.prefs().GetString("Name", ""))
                             : nlohmann::ordered_json(nullptr);
}

}  // namespace

void DumpGameState(engine::Engine& engine, nlohmann::ordered_json& dump) {
    dump["globalLock"] = Core::MovementSystem::GlobalLock;
    dump["areaSize"] = Round(Core::MovementSystem::AreaSize);

    int loose = 0;
    nlohmann::ordered_json looseBuildings = nlohmann::ordered_json::array();
    nlohmann::ordered_json looseStates = nlohmann::ordered_json::array();
    nlohmann::ordered_json loosePositions = nlohmann::ordered_json::array();  // world x, z of each
    for (Core::Raft* raft : engine.scene().FindObjectsOfType<Core::Raft>()) {
        if (!raft->IsInit()) {
            ++loose;
            AddBuildings(*raft, looseBuildings);
            AddBuildingStates(*raft, looseStates);
            const engine::Vector3 at = raft->WorldPosition();
            loosePositions.push_back({Round(at.x), Round(at.z)});
        }
    }
    dump["looseRafts"] = loose;

    int looseUnits = 0;
    for (Units::Unit* unit : engine.scene().FindObjectsOfType<Units::Unit>()) {
        if (!unit->IsInit()) {
            ++looseUnits;
        }
    }
    dump["looseUnits"] = looseUnits;
    dump["looseBuildings"] = std::move(looseBuildings);
    dump["looseBuildingStates"] = std::move(looseStates);
    dump["looseRaftPositions"] = std::move(loosePositions);

    const Utility::ExplosivePool* pool = Utility::ExplosivePool::instance();
    dump["explosionsActive"] = pool != nullptr ? pool->ActiveCount() : 0;
    // What the sea shows (zeros in a scene without its effects).
    const World::SeaEffects* sea = World::SeaEffects::instance();
    dump["sea"] = {{"wrecks", sea != nullptr ? sea->SinkingWrecks() : 0},
                   {"drifting", sea != nullptr ? sea->DriftingRafts() : 0},
                   {"splashes", sea != nullptr ? sea->LiveSplashes() : 0},
                   {"bubbles", sea != nullptr ? sea->LiveBubbles() : 0}};
    // The pop-ups in flight right now (0 in a scene without pop-ups).
    dump["popups"] = PopUps::IGPopUps::InFlight();

    nlohmann::ordered_json player = nullptr;
    nlohmann::ordered_json ships = nlohmann::ordered_json::array();
    for (Core::Ship* ship : engine.scene().FindObjectsOfType<Core::Ship>()) {
        if (ship->CompareTag("Player") && player.is_null()) {
            player = DumpShip(*ship);
        } else {
            ships.push_back(DumpShip(*ship));
        }
    }
    dump["player"] = std::move(player);
    dump["ships"] = std::move(ships);
    dump["camera"] = DumpCamera(engine);
    DumpWorld(engine, dump);
    DumpGenerator(engine, dump);
    DumpLevelFlow(engine, dump);

    const Localization::LocalizationManager* localization =
        Localization::LocalizationManager::SceneLocalization();
    dump["language"] =
        localization != nullptr ? nlohmann::ordered_json(localization->languageName()) : nullptr;

    // The advert manager: the current advert's status (null before the first) and whether the
    // waiting screen is up.
    const auto& adStatus = Ads::AdvertManager::CurrentAdStatus;
    dump["adStatus"] = adStatus ? nlohmann::ordered_json(*adStatus) : nlohmann::ordered_json(nullptr);
    dump["adWaiting"] = Ads::AdvertManager::isLoadScreenShown();
    // Whether the developer console is shown (the unlock name typed as the island name).
    dump["console"] = engine.platform().console().visible();
    DumpSoundAndHaptics(engine, dump);
    DumpScreens(engine, dump);
    DumpInterfaceFaults(engine, dump);
}

namespace {

// How opaque a graphic shows: its colour's alpha, its tint's and the canvas groups' above it.
float ShownAlpha(const engine::ui::Graphic& graphic) {
    float alpha = graphic.color().a * graphic.stateTint().a;
    for (const engine::Transform* t = &graphic.transform(); t != nullptr && alpha > 0.0f; t = t->parent()) {
        if (const auto* group = t->gameObject().GetComponent<engine::ui::CanvasGroup>();
            group && group->enabled()) {
            alpha *= group->alpha();
            if (group->ignoreParentGroups()) {
                break;
            }
        }
    }
    return alpha;
}

// A panel still arriving (its entrance playing) moves, grows and fades on purpose: it is judged
// once it has arrived.
bool Arriving(const engine::Transform& from) {
    for (const engine::Transform* t = &from; t != nullptr; t = t->parent()) {
        if (const auto* entrance = t->gameObject().GetComponent<UI::Entrance>();
            entrance != nullptr && entrance->playing()) {
            return true;
        }
    }
    return false;
}

bool Overlap(const engine::ui::Rect& a, const engine::ui::Rect& b, float slack) {
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
           b.min.y < a.max.y - slack;
}

bool UnderMask(const engine::Transform& from, const engine::Transform& top) {
    for (const engine::Transform* t = from.parent(); t != nullptr && t != &top; t = t->parent()) {
        if (t->gameObject().GetComponent<engine::ui::RectMask2D>() != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DumpInterfaceFaults(engine::Engine& engine, nlohmann::ordered_json& dump) {
    constexpr float Shown = 0.02f;  // fainter than this counts as not drawn
    constexpr float Slack = 1.0f;   // pixels: rounding of the layout
    nlohmann::ordered_json overflow = nlohmann::ordered_json::array();
    for (engine::ui::Text* text : engine.scene().FindObjectsOfType<engine::ui::Text>(false)) {
        if (text->enabled() && text->overflow() != engine::ui::TextOverflow::Overflow &&
            ShownAlpha(*text) > Shown && !text->plainText().empty() && !text->fits()) {
            overflow.push_back(engine::ui::ScenePath(text->gameObject()));
        }
    }
    // Everything a screen fitted to the safe area draws stays inside it (a list under a mask is cut
    // at the mask, so the mask's own box stands for it).
    const engine::Vector2 screen = engine.input().screenSize();
    const engine::ScreenRect area = engine.input().safeArea();
    nlohmann::ordered_json outside = nlohmann::ordered_json::array();
    for (UI::CanvasHelper* helper : engine.scene().FindObjectsOfType<UI::CanvasHelper>(false)) {
        for (engine::ui::Graphic* graphic : helper->GetComponentsInChildren<engine::ui::Graphic>(false)) {
            auto* rect = graphic->GetComponentInParent<engine::ui::RectTransform>();
            // A backdrop (CoverScreen) dims the notch on purpose.
            if (rect == nullptr || !graphic->enabled() || ShownAlpha(*graphic) <= Shown ||
                UnderMask(graphic->transform(), helper->transform()) ||
                graphic->GetComponent<UI::CoverScreen>() != nullptr || Arriving(graphic->transform())) {
                continue;
            }
            const engine::ui::Rect r = rect->ScreenRect(screen);
            if (r.min.x < area.min.x - Slack || r.min.y < area.min.y - Slack ||
                r.max.x > area.max.x + Slack || r.max.y > area.max.y + Slack) {
                outside.push_back(engine::ui::ScenePath(graphic->gameObject()));
            }
        }
    }
    // Two controls of one screen that cover each other: a press could land on the wrong one, and
    // their labels print over each other. Lists under a mask scroll their entries under one another
    // and are left out.
    nlohmann::ordered_json overlapping = nlohmann::ordered_json::array();
    for (UI::CanvasHelper* helper : engine.scene().FindObjectsOfType<UI::CanvasHelper>(false)) {
        std::vector<std::pair<const engine::ui::Selectable*, engine::ui::Rect>> controls;
        for (engine::ui::Selectable* control :
             helper->GetComponentsInChildren<engine::ui::Selectable>(false)) {
            const auto* rect = control->GetComponent<engine::ui::RectTransform>();
            const auto* look = control->GetComponent<engine::ui::Graphic>();
            if (rect == nullptr || !control->enabled() || (look != nullptr && ShownAlpha(*look) <= Shown) ||
                UnderMask(control->transform(), helper->transform()) || Arriving(control->transform())) {
                continue;
            }
            controls.emplace_back(control, rect->ScreenRect(screen));
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const engine::Transform& a = controls[i].first->transform();
                const engine::Transform& b = controls[j].first->transform();
                if (!a.IsChildOf(b) && !b.IsChildOf(a) &&
                    Overlap(controls[i].second, controls[j].second, Slack)) {
                    overlapping.push_back(engine::ui::ScenePath(a.gameObject()) + " | " +
                                          engine::ui::ScenePath(b.gameObject()));
                }
            }
        }
    }
    dump["interfaceFaults"] = {{"textOverflow", std::move(overflow)},
                               {"outsideSafeArea", std::move(outside)},
                               {"overlapping", std::move(overlapping)}};
}

void DumpSoundAndHaptics(engine::Engine& engine, nlohmann::ordered_json& dump) {
    dump["volume"] = Round(engine::AudioListener::volume());
    // What was felt and heard since the previous dump, oldest first; each record is then cleared.
    // A record nobody reads keeps only its latest entries (see StandInHaptics, AudioListener).
    nlohmann::ordered_json haptics = nlohmann::ordered_json::array();
    if (engine::StandInPlatform* standIn = engine.platform().standIn()) {
        const auto& played = standIn->haptics().record();
        for (std::size_t i = 0; i < played.size(); ++i) {
            haptics.push_back(played[i]);
        }
        standIn->haptics().ClearPlayed();
    }
    dump["haptics"] = std::move(haptics);
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    const auto& started = engine::AudioListener::started();
    for (std::size_t i = 0; i < started.size(); ++i) {
        sounds.push_back(started[i]);
    }
    engine::AudioListener::ClearStarted();
    dump["sounds"] = std::move(sounds);

    // The three stored settings as stored (1 = off) and the interface panels shown now.
    engine::Prefs& prefs = engine.prefs();
    dump["settings"] = {{"sound", prefs.GetInt(UI::InGameUI::SoundKey, 0)},
                        {"vibro", prefs.GetInt(UI::InGameUI::VibroKey, 0)},
                        {"water", prefs.GetInt(UI::InGameUI::WaterKey, 0)},
                        {"uiScale", UI::Accessibility::TextSizeStep()},
                        {"reduceMotion", UI::Accessibility::ReduceMotion() ? 1 : 0}};
    dump["screens"] = UI::ActiveScreens();
    // What the settings panel's note says about the last progress export or import ("" for none).
    const UI::InGameUI* interface = UI::InGameUI::Instance();
    dump["transferNote"] = interface != nullptr ? interface->transferNote() : std::string();
}

}  // namespace Kesto
