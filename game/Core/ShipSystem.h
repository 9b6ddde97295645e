#pragma once

// The ship-system vocabulary: the base interface every system implements, the capability
// interfaces the ship core owns and the usual base class.
// A system implements any number of capabilities; the ship finds them by asking, never by name.
// Capability interfaces inherit IShipSystem virtually so that one system object can carry many.

#include <cstdint>

namespace Kesto::Core {

class SystemConsumer;
class Raft;

class IShipSystem {
public:
    virtual ~IShipSystem() = default;
    virtual bool IsInit() const = 0;
    virtual void SetIsInit(bool value) = 0;
    // Runs once, right after the system was added; every system added earlier is present.
    virtual void Init(SystemConsumer& ship) = 0;
};

// Stepped each physics step of an enabled, active ship, newest system first.
class IUpdateableSystem : public virtual IShipSystem {
public:
    virtual void SystemUpdateAction() = 0;
};

// Told after a loose raft joined the ship.
class IConnectNonInitRaftSystem : public virtual IShipSystem {
public:
    virtual void ConnectRaftAction(Raft& selfRaft, Raft& otherRaft) = 0;
};

// Told when a raft of this ship touched a raft of another ship.
class IConnectInitRaftSystem : public virtual IShipSystem {
public:
    virtual void ConnectRaftAction(Raft& selfRaft, Raft& otherRaft) = 0;
};

class IDisableSystem : public virtual IShipSystem {
public:
    virtual void DisableShip() = 0;
};

class IEnableSystem : public virtual IShipSystem {
public:
    virtual void EnableShip() = 0;
};

// Editor-only debug drawing; nothing calls it at run time.
class IGizmosDraw : public virtual IShipSystem {
public:
    virtual void OnGizmos() = 0;
};

// The usual base of a system: keeps its consumer and an IsInit flag the container never reads.
class AbstractShipSystem : public virtual IShipSystem {
public:
    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    void Init(SystemConsumer& ship) override { _systemConsumer = &ship; }

protected:
    SystemConsumer* _systemConsumer = nullptr;

private:
    bool _isInit = false;
};

}  // namespace Kesto::Core
