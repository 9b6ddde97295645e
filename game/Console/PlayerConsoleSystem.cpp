/*
 * Gives the console five commands that act on one ship at a time, the one whose Init ran last. The
 * static s_current names that ship's system, and each command reads it when typed and throws if it
 * is null. The effects then look up the ship's stats or movement afresh on every call. The
 * destructor removes the commands only if they still belong to this ship.
 */
#include "game/Console/PlayerConsoleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/SystemConsumer.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::Console {

namespace {

// The ship the commands act on; the console reports "no player ship" when it is gone.
template <class Effect>
engine::DebugConsole::NumberAction OnCurrent(PlayerConsoleSystem* const& current, Effect effect) {
    // Captures a reference to the pointer, not its value, so each call sees the ship that is
    // current then. The referenced pointer must outlive the command, which the static s_current
    // does.
    return [&current, effect](float value) {
        if (current == nullptr) {
            throw engine::Error("No player ship");
        }
        (current->*effect)(value);
    };
}

}  // namespace

PlayerConsoleSystem::~PlayerConsoleSystem() {
    // A newer ship may have taken the commands over: if A and then B ran Init, destroying A leaves
    // B's commands in place. A system that was never initialised also leaves here, before its null
    // _console is used.
    if (s_current != this) {
        return;
    }
    s_current = nullptr;
    for (const char* name : {AddHealty, AddDamage, SetHealtyMod, SetDamageMod, GetMoveStatus}) {
        _console->UnregisterCommand(name);
    }
}

void PlayerConsoleSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    // Kept for the destructor, which then need not go through the ship to reach the console.
    _console = &ship.engine().platform().console();
    s_current = this;
    _console->RegisterCommand(AddHealty, "", OnCurrent(s_current, &PlayerConsoleSystem::AddToHealty));
    _console->RegisterCommand(AddDamage, "", OnCurrent(s_current, &PlayerConsoleSystem::AddToDamage));
    _console->RegisterCommand(SetHealtyMod, "", OnCurrent(s_current, &PlayerConsoleSystem::SetHealtyModTo));
    _console->RegisterCommand(SetDamageMod, "", OnCurrent(s_current, &PlayerConsoleSystem::SetDamageModTo));
    _console->RegisterCommand(GetMoveStatus, "", engine::DebugConsole::Action([] {
                                  if (s_current == nullptr) {
                                      throw engine::Error("No player ship");
                                  }
                                  s_current->LogMoveStatus();
                              }));
}

void PlayerConsoleSystem::AddToHealty(float value) const {
    auto& stats = _systemConsumer->GetSystem<Battle::IUpgradable>();
    // With Healty() at 100 and a value of 25, SetHealty gets 125; a negative value lowers it. No
    // limit is applied here.
    stats.SetHealty(stats.Healty() + value);
}

void PlayerConsoleSystem::AddToDamage(float value) const {
    auto& stats = _systemConsumer->GetSystem<Battle::IUpgradable>();
    stats.SetDamage(stats.Damage() + value);
}

void PlayerConsoleSystem::SetHealtyModTo(float value) const {
    // The value replaces the multiplier rather than adding to it, so entering 2 twice passes 2
    // both times.
    _systemConsumer->GetSystem<Battle::IUpgradable>().SetHealtyMod(value);
}

void PlayerConsoleSystem::SetDamageModTo(float value) const {
    _systemConsumer->GetSystem<Battle::IUpgradable>().SetDamageMod(value);
}

void PlayerConsoleSystem::LogMoveStatus() const {
    const bool enabled = _systemConsumer->GetSystem<Core::MovementSystem>().Enable;
    engine::Log::Info("Player movement enabled: {}", enabled ? "true" : "false");
}

}  // namespace Kesto::Console
