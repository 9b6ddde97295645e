/*
 * Attaches a loose raft to the touched tile of the ship. RaftConnect closes the touching sides,
 * places the tile, closes the sides towards its other neighbours, and only then adds it to the
 * ship's list and calls the listeners, which therefore find it already in place.
 */
#include "game/Core/ConnectSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/World/SeaEffects.h"

namespace Kesto::Core {

void ConnectSystem::Init(SystemConsumer& ship) {
    SetIsInit(true);
    _systemConsumer = &ship;
    _ship = dynamic_cast<Ship*>(&ship);
}

void ConnectSystem::RaftConnect(Raft& selfRaft, Raft& otherRaft) {
    RaftSide& sideA = selfRaft.ClosestRaftSide(otherRaft.WorldPosition());
    sideA.Disable();
    RaftSide& sideB = otherRaft.ClosestRaftSide(selfRaft.WorldPosition());
    sideB.Disable();

    engine::Transform& tile = otherRaft.transform();
    tile.SetParent(selfRaft.transform().parent(), true);
    // The side offset is used as stored, without the tile's rotation or scale.
    tile.SetPosition(selfRaft.WorldPosition() + JoinOffsetFactor * sideA.LocalPosition);
    tile.SetRotation(selfRaft.transform().rotation());
    // From now on a raft touching the new tile is handled as if it had touched the old one.
    otherRaft.OnRaftCollide = selfRaft.OnRaftCollide;

    // Must follow the placing, since the closest sides are worked out from the final position and
    // rotation, and come before the tile joins Rafts, or it would count as its own neighbour at
    // distance 0.
    CheckRaft(otherRaft);
    otherRaft.StartRoutine(Pop(&tile));
    World::SeaEffects::Pop(tile.position() + engine::Vector3(0.0f, 0.4f, 0.0f), 1.3f);
    _ship->Rafts.emplace_back(otherRaft);

    for (IConnectNonInitRaftSystem* system : _ship->GetSystems<IConnectNonInitRaftSystem>()) {
        system->ConnectRaftAction(selfRaft, otherRaft);
    }
}

void ConnectSystem::CheckRaft(Raft& otherRaft) {
    // Closes the pair of sides between the new tile and every orthogonal neighbour, not only the
    // touched one.
    for (const auto& raft : _ship->Rafts) {
        if (!raft) {
            continue;
        }
        if (engine::math::SqrMagnitude(raft->Position() - otherRaft.Position()) < NeighbourThreshold) {
            // The touched pair is closed a second time here, which changes nothing.
            raft->ClosestRaftSide(otherRaft.WorldPosition()).Disable();
            otherRaft.ClosestRaftSide(raft->WorldPosition()).Disable();
        }
    }
}

engine::Routine ConnectSystem::Pop(engine::Transform* tile) {
    tile->SetLocalScale(engine::Vector3(PopScale));
    while (tile->localScale().x > 1.0f) {
        tile->SetLocalScale(tile->localScale() - engine::Vector3(1.0f) * tile->time().deltaTime * ShrinkRate);
        co_await engine::NextFrame();
    }
    // The last step can overshoot: a frame of 0.1 s takes 1.2 down to 0.9, so the scale is set to
    // exactly 1.
    tile->SetLocalScale(engine::Vector3(1.0f));
}

}  // namespace Kesto::Core
