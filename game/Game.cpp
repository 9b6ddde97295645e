/*
 * Ties the game's C++ types to the names content uses, and offers entry points for a running
 * engine. RegisterGame puts ship system kinds into their own registry, components and assets into
 * the given content, and the level flow's methods into the UI action table. It has to run before
 * the first ship wakes, because a ship looks up its saved systems by name. StartStage then works
 * on the loaded scene: it finds the generator, starts the chosen stage and unlocks movement,
 * reporting failure as text. Dump passes the engine on to have its state written as JSON.
 */
#include "game/Game.h"

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Actions.h"
#include "game/Ads/AdvertScreens.h"
#include "game/Analytics/InAppReviewer.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/LevelManager.h"
#include "game/Balance/StageSetting.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Balance/Unlockables.h"
#include "game/Battle/BattleEffects.h"
#include "game/Battle/BattleSystem.h"
#include "game/Battle/Commanders.h"
#include "game/Battle/CountStats.h"
#include "game/Battle/LockableBattleSystem.h"
#include "game/Console/GeneratorControlViaConsole.h"
#include "game/Console/GoogleServicesConsoleTrigger.h"
#include "game/Console/LevelControlViaConsole.h"
#include "game/Console/PlayerConsoleSystem.h"
#include "game/Console/SecretName.h"
#include "game/Core/AI/GenericAI.h"
#include "game/Core/ConnectSystem.h"
#include "game/Core/Joystiks/JoystickToShip.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/SandboxSetup.h"
#include "game/Core/Ship.h"
#include "game/Core/Startup.h"
#include "game/GameDump.h"
#include "game/IGPopUps/GainPopUps.h"
#include "game/IGPopUps/IGPopUpSample.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Skins/OwnerFlag.h"
#include "game/Skins/SkinCollector.h"
#include "game/Skins/SkinSystem.h"
#include "game/TileSpecialization/AircraftController.h"
#include "game/TileSpecialization/Magnet.h"
#include "game/TileSpecialization/Medicine.h"
#include "game/TileSpecialization/SpecializationSystem.h"
#include "game/TileSpecialization/StaticUnitPost.h"
#include "game/TileSpecialization/Tower.h"
#include "game/TileSpecialization/UnitSpawner.h"
#include "game/TileSpecialization/Vent.h"
#include "game/TileSpecialization/Weaponary.h"
#include "game/UI/InGameUI.h"
#include "game/UI/NewTowerMenu.h"
#include "game/UI/StartScreen.h"
#include "game/UI/TowerUnlockList.h"
#include "game/Units/Infantry.h"
#include "game/Units/Pathfinding/GridRaft.h"
#include "game/Units/Pathfinding/Pathfinding.h"
#include "game/Units/ShipStats.h"
#include "game/Units/StartUnitsToShip.h"
#include "game/Units/StaticUnit.h"
#include "game/Units/UnitSystem.h"
#include "game/Units/UnitSystemToShip.h"
#include "game/Utility/ExplosionEffect.h"
#include "game/Utility/ExplosivePool.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/Utility/SinkSystem.h"
#include "game/Utility/Sounder.h"
#include "game/World/BattleCamera.h"
#include "game/World/CameraLook.h"
#include "game/World/CameraSystem.h"
#include "game/World/DeathSystems.h"
#include "game/World/Node.h"
#include "game/World/Pickups.h"
#include "game/World/PlayerActionSoundVibration.h"
#include "game/World/SeaEffects.h"
#include "game/World/TriggerMotion.h"
#include "game/World/VibroMaster.h"
#include "game/World/WaterBob.h"
#include "game/World/ZoneEdge.h"

namespace Kesto {

namespace {

template <class T>
void RegisterSystem(const char* name, const char* module) {
    // Builds the full name from the two parts: "MovementSystem" and "Kesto.Core" give
    // "Kesto.Core.MovementSystem", which a template finds under the key
    // "Kesto.Core.MovementSystem, Kesto.Core". The strings are independent of the C++ names, so
    // renaming or moving a class leaves the key as it was, while changing a string breaks the
    // templates that use it.
    Core::ShipSystemKinds().Register<T>(name, std::string(module) + "." + name, module);
}

// The order of these lines does not decide the order in which a ship gets its systems; that
// follows the template's SavedSystems. A new kind needs a line here before a template can name it.
void RegisterShipSystems() {
    // Ship::OnRaftContact asks for this system with GetSystem, which throws when it is absent, so
    // a ship that can touch a loose raft needs it in its saved list or added in code.
    RegisterSystem<Core::ConnectSystem>("ConnectSystem", "Kesto.Core");
    RegisterSystem<Core::MovementSystem>("MovementSystem", "Kesto.Core");
    RegisterSystem<Pathfinding::GridRaft>("GridRaft", "Kesto.Pathfinding");
    RegisterSystem<Pathfinding::Grid>("Grid", "Kesto.Pathfinding");
    RegisterSystem<Pathfinding::FindClosestRaftSystem>("FindClosestRaftSystem", "Kesto.Pathfinding");
    // Class and namespace share a name here, so the key repeats it:
    // "Kesto.Pathfinding.Pathfinding, Kesto.Pathfinding".
    RegisterSystem<Pathfinding::Pathfinding>("Pathfinding", "Kesto.Pathfinding");
    RegisterSystem<Pathfinding::PathRequestManager>("PathRequestManager", "Kesto.Pathfinding");
    RegisterSystem<Units::UnitSystem>("UnitSystem", "Kesto.Units");
    RegisterSystem<Units::ShipStats>("ShipStats", "Kesto.Units");
    RegisterSystem<Utility::SinkSystem>("SinkSystem", "Kesto.Utility");
    RegisterSystem<World::DisablingSystem>("DisablingSystem", "Kesto.World");
    RegisterSystem<World::DeadUnitSystem>("DeadUnitSystem", "Kesto.World");
    RegisterSystem<World::CameraSystem>("CameraSystem", "Kesto.World");
    RegisterSystem<World::BattleCamera>("BattleCamera", "Kesto.World");
    RegisterSystem<World::PlayerActionSoundVibration>("PlayerActionSoundVibration", "Kesto.World");
    RegisterSystem<Battle::CountStats>("CountStats", "Kesto.Battle");
    RegisterSystem<Battle::LegacyCommander>("LegacyCommander", "Kesto.Battle");
    // The spelling is part of the key, so it has to stay the same as in the templates that name
    // this kind.
    RegisterSystem<Battle::StandartCommander>("StandartCommander", "Kesto.Battle");
    RegisterSystem<Battle::BattleSystem>("BattleSystem", "Kesto.Battle");
    RegisterSystem<Battle::BattleMoveLock>("BattleMoveLock", "Kesto.Battle");
    RegisterSystem<Battle::BattleExplosions>("BattleExplosions", "Kesto.Battle");
    // A kind separate from BattleSystem: the duplicate check compares exact types, so a ship whose
    // template lists both gets both.
    RegisterSystem<Battle::LockableBattleSystem>("LockableBattleSystem", "Kesto.Battle");
    RegisterSystem<Console::PlayerConsoleSystem>("PlayerConsoleSystem", "Kesto.Console");
    RegisterSystem<Skins::SkinSystem>("SkinSystem", "Kesto.Skins");
    RegisterSystem<Skins::PlayerSkin>("PlayerSkin", "Kesto.Skins");
    RegisterSystem<Skins::RandomSkinToShip>("RandomSkinToShip", "Kesto.Skins");
    RegisterSystem<TileSpecialization::SpecializationSystem>("SpecializationSystem",
                                                             "Kesto.TileSpecialization");
    RegisterSystem<Balance::ReviveSystem>("ReviveSystem", "Kesto.Balance");
}

}  // namespace

void RegisterGame(engine::Content& content) {
    // These go into the registry that AddAllSystem searches, not into `content`. A kind missing
    // from it makes a waking ship that names it throw and leaves the rest of its saved systems
    // uncreated.
    RegisterShipSystems();
    // Component names carry no module, unlike the system kinds: this is "Startup", not
    // "Kesto.Core.Startup". Classes of the same name in two namespaces therefore need different
    // strings here.
    content.RegisterComponent<Core::Startup>("Startup");
    content.RegisterComponent<Core::SandboxSetup>("SandboxSetup");
    // SystemConsumer has no line of its own because it is abstract; its saved system list reaches
    // content through Ship::Fields, which includes the base's fields.
    content.RegisterComponent<Core::Ship>("Ship");
    content.RegisterComponent<Core::Raft>("Raft");
    // A side is a component in its own right, which Raft only refers to, so it needs its own name
    // beside the raft's.
    content.RegisterComponent<Core::RaftSide>("RaftSide");
    content.RegisterComponent<Core::JoystickToShip>("JoystickToShip");
    content.RegisterComponent<Core::SimpleMove>("SimpleMove");
    content.RegisterComponent<Core::GenericAI>("GenericAI");
    // Components of the same namespace as the pathfinding systems above. What decides the table is
    // who creates the object: the ship makes its saved systems from the kind registry, while these
    // are made as parts of game objects.
    content.RegisterComponent<Pathfinding::NodeToRaft>("NodeToRaft");
    content.RegisterComponent<Pathfinding::PathfinderToShip>("PathfinderToShip");
    content.RegisterComponent<Units::Infantry>("Infantry");
    content.RegisterComponent<Units::StaticUnit>("StaticUnit");
    content.RegisterComponent<Units::StartUnitsToShip>("StartUnitsToShip");
    content.RegisterComponent<Units::UnitSystemToShip>("UnitSystemToShip");
    content.RegisterComponent<Utility::ExplosivePool>("ExplosivePool");
    content.RegisterComponent<Utility::ExplosionEffect>("ExplosionEffect");
    content.RegisterComponent<Utility::ShipDisplayer>("ShipDisplayer");
    // A component in spite of its name. It has no entry among the ship system kinds, so listing it
    // in a template's SavedSystems would end in the unknown kind error. The same holds for
    // AppearanceEnemySystem below.
    content.RegisterComponent<World::DeathEventSystem>("DeathEventSystem");
    content.RegisterComponent<World::CameraLook>("CameraLook");
    // The class sits in the Ads namespace although its header is under Analytics; the registered
    // name shows neither.
    content.RegisterComponent<Ads::InAppReviewer>("InAppReviewer");
    content.RegisterComponent<Console::SecretName>("SecretName");
    content.RegisterComponent<Console::GoogleServicesConsoleTrigger>("GoogleServicesConsoleTrigger");
    content.RegisterComponent<Utility::Sounder>("Sounder");
    content.RegisterComponent<Utility::MoveSounder>("MoveSounder");
    content.RegisterComponent<Utility::BattleSounder>("BattleSounder");
    content.RegisterComponent<Utility::SoundSetting>("SoundSetting");
    content.RegisterComponent<World::VibroMaster>("VibroMaster");
    content.RegisterComponent<World::AppearanceEnemySystem>("AppearanceEnemySystem");
    content.RegisterComponent<Skins::SkinCollector>("SkinCollector");
    content.RegisterComponent<Skins::OwnerFlag>("OwnerFlag");
    content.RegisterComponent<TileSpecialization::MagnetSpec>("MagnetSpec");
    content.RegisterComponent<TileSpecialization::MedicineSpec>("MedicineSpec");
    content.RegisterComponent<TileSpecialization::WeaponarySpec>("WeaponarySpec");
    content.RegisterComponent<TileSpecialization::TowerSpec>("TowerSpec");
    content.RegisterComponent<TileSpecialization::UnitSpawnerSpec>("UnitSpawnerSpec");
    content.RegisterComponent<TileSpecialization::VentSpec>("VentSpec");
    content.RegisterComponent<TileSpecialization::SpecWithStaticUnit>("SpecWithStaticUnit");
    content.RegisterComponent<TileSpecialization::AircraftController>("AircraftController");
    // The UI adds its types through its own functions, as the shop, the tower offer and the
    // adverts do further down, so this list alone does not show which names are taken.
    UI::RegisterInterface(content);
    UI::RegisterScreens(content);
    // Settings are registered as assets, apart from the components, because they are data that
    // components refer to rather than parts of a game object.
    content.RegisterAsset<Balance::StageSetting>("StageSetting");
    content.RegisterAsset<Balance::LevelSetting>("LevelSetting");
    content.RegisterComponent<PopUps::IGPopUps>("IGPopUps");
    content.RegisterComponent<PopUps::IGPopUpSample>("IGPopUpSample");
    content.RegisterComponent<PopUps::IGPopUpsTester>("IGPopUpsTester");
    content.RegisterComponent<PopUps::GainPopUps>("GainPopUps");
    content.RegisterAsset<PopUps::IGPopUpPreset>("IGPopUpPreset");
    content.RegisterAsset<PopUps::IGPopUpPresets>("IGPopUpPresets");
    content.RegisterComponent<Localization::LocalizationManager>("LocalizationManager");
    // Hands over the checking function itself under the name "localization", not the result of a
    // check, so no table has to be at hand here.
    content.RegisterTextCheck("localization", Localization::CheckLocalizationTable);
    // Pickups and hazards on the sea.
    content.RegisterComponent<World::NodeableToObject>("NodeableToObject");
    content.RegisterComponent<World::Explosive>("Explosive");
    content.RegisterComponent<World::MoneyDebris>("MoneyDebris");
    content.RegisterComponent<World::WaterBob>("WaterBob");
    content.RegisterComponent<World::SeaEffects>("SeaEffects");
    content.RegisterComponent<World::ZoneEdge>("ZoneEdge");
    content.RegisterComponent<World::TriggerMotion>("TriggerMotion");
    // The building unlock store's assets.
    content.RegisterAsset<Balance::UnlockableBuilding>("UnlockableBuilding");
    content.RegisterAsset<Balance::BuildingUnlockOrder>("BuildingUnlockOrder");
    // Building progression and the unlockables library.
    content.RegisterComponent<Balance::UnlockableEntities>("UnlockableEntities");
    content.RegisterComponent<Balance::UnlockedBuildingsAdder>("UnlockedBuildingsAdder");
    UI::RegisterShop(content);
    UI::RegisterTowerOffer(content);
    // The bare name leaves no room for a second "Tester" from another namespace; the pop-ups' one
    // is registered as "IGPopUpsTester".
    content.RegisterComponent<Balance::Tester>("Tester");
    content.RegisterAsset<Balance::UnlockableSkin>("UnlockableSkin");
    content.RegisterAsset<Balance::UnlockMask>("UnlockMask");
    content.RegisterAsset<Balance::UnlockablesList>("UnlockablesList");
    // The console is not reachable from `content`, so it is taken from the current engine. That
    // engine and its platform must exist before RegisterGame is called.
    Ads::RegisterAdverts(content, engine::Engine::Current().platform().console());
    // The stage generator and its modules.
    content.RegisterComponent<Balance::Generator>("Generator");
    content.RegisterComponent<Balance::RaftGenerator>("RaftGenerator");
    content.RegisterComponent<Balance::DrownerGenerator>("DrownerGenerator");
    content.RegisterComponent<Balance::ChestGenerator>("ChestGenerator");
    content.RegisterComponent<Balance::ExplosiveGenerator>("ExplosiveGenerator");
    content.RegisterComponent<Balance::EnemyGenerator>("EnemyGenerator");
    content.RegisterComponent<Balance::BossGenerator>("BossGenerator");
    content.RegisterComponent<Console::GeneratorControlViaConsole>("GeneratorControlViaConsole");
    // The level flow.
    content.RegisterComponent<Balance::LevelManager>("LevelManager");
    content.RegisterComponent<Balance::GSViewer>("GSViewer");
    content.RegisterComponent<Console::LevelControlViaConsole>("LevelControlViaConsole");
    content.RegisterComponent<Console::LevelManagerControlViaConsole>("LevelManagerControlViaConsole");
    // What the screens' controls and the scene's events call on the level flow.
    engine::ui::ActionTable& flow = engine::ui::Actions(content);
    // Only the method is given, not an object, so the table can be filled before a scene holds a
    // LevelManager. The string is what content refers to: renaming the method does not change it,
    // and changing the string cuts off the controls that use it.
    flow.Register("LevelManager.StartGame", &Balance::LevelManager::StartGame);
    flow.Register("LevelManager.OnNextStage", &Balance::LevelManager::OnNextStage);
    flow.Register("LevelManager.Restart", &Balance::LevelManager::Restart);
    flow.Register("LevelManager.CallDealRevivePlayer", &Balance::LevelManager::CallDealRevivePlayer);
    flow.Register("LevelManager.RevivePlayer", &Balance::LevelManager::RevivePlayer);
    flow.Register("LevelManager.WinLevelState", &Balance::LevelManager::WinLevelState);
    flow.Register("LevelManager.ReadyToOpenTower", &Balance::LevelManager::ReadyToOpenTower);
    // The prefix names the class that owns the method, so these last two actions do not start with
    // "LevelManager" although they are part of the same flow.
    flow.Register("UnlockableEntities.OnStagePassed", &Balance::UnlockableEntities::OnStagePassed);
    flow.Register("Generator.HelpPlayer", &Balance::Generator::HelpPlayer);
}

// Starts a stage directly, without going through LevelManager. The scene that holds the generator
// must be loaded already. On false, `error` says why; on true it is left as the caller passed it,
// so the return value is what to test.
bool StartStage(engine::Engine& engine, int level, int stage, std::string& error) {
    // Looked up first, so a scene without a generator is reported even when the numbers are wrong
    // too.
    Balance::Generator* generator = engine.scene().FindObjectOfType<Balance::Generator>();
    if (generator == nullptr) {
        error = "the loaded scene has no generator (the game scene holds one)";
        return false;
    }
    // Level 0 with stage 0 passes, while -1 for either is refused before the generator sees it.
    // There is no upper limit here, so a number that is too high is left to the generator.
    if (level < 0 || stage < 0) {
        error = "LEVEL and STAGE are 0 or more";
        return false;
    }
    // Only engine::Error becomes a message; an exception of another type passes through to the
    // caller.
    try {
        generator->StartStage(level, stage);
    } catch (const engine::Error& e) {
        // Assigning to the string copies the text, which is needed because the exception it
        // belongs to ends with this handler.
        error = e.what();
        // Leaves before the unlock below, so a start that threw does not release the islands.
        return false;
    }
    // As the level flow does when it starts a stage: the islands may move.
    Core::MovementSystem::GlobalLock = false;
    return true;
}

// Adds to the caller's object in place. An ordered_json keeps its keys in the order of insertion,
// so the order of the output is the order in which DumpGameState writes them.
void Dump(engine::Engine& engine, nlohmann::ordered_json& dump) {
    DumpGameState(engine, dump);
}

}  // namespace Kesto
