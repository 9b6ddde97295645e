#pragma once

#include "game/Core/ShipSystem.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Units {

// The ship's size and crew for the score screen.
class ShipStats : public Core::AbstractShipSystem {
public:
    void Init(Core::SystemConsumer& ship) override;
    // size: rafts; unitCount: living units aboard; influence: the two together.
    void GetShipStats(int& size, int& unitCount, int& influence) const;

private:
    Core::Ship* _ship = nullptr;
};

}  // namespace Kesto::Units
