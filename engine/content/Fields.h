#pragma once

// Field descriptions: how a component or record class tells the content loader which of its
// members JSON may set. Implemented by the content module; see docs/content.md.
//
//     class Raft : public engine::Behaviour {
//     public:
//         static void Fields(engine::Fields<Raft>& f) {
//             f.Field("Containers", &Raft::Containers);
//             f.Field("_respawnTime", &Raft::_respawnTime);
//         }
//     };
//
// Supported member types: bool, int, float, double, std::string, Vector2/3/4, Quaternion (Euler
// degrees in JSON), Color ([r,g,b(,a)] or "#RRGGBB"), enums with an EnumNames specialisation (by
// name), std::vector of any supported type, nested records (classes with a static Fields),
// Ref<T> (a path inside the same template or scene: "Turret", "Canvas/ScoreMenu/Next", "." for
// the root), PrefabRef (a content path: "prefabs/rafts/tower"), AssetRef<T> (a data asset by
// content path), Material* (by name).

#include "engine/content/FieldsDetail.h"
