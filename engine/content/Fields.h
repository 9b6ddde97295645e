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
// The static Fields function must be public. A class whose base describes fields of its own
// includes them with `f.Base<TheBase>()`; a derived class must declare its own Fields (even if it
// only calls Base) or it will not compile. The description is built once per class and shared
// (DescribeFields<T>()). A JSON key that is not a described field is an error, so typos in content
// are caught.
//
// Supported member types: bool, every integer type (range-checked), float, double, std::string,
// Vector2/3/4 ([x, y, ...]), Quaternion (Euler degrees in JSON: [x, y, z]), Color ([r,g,b(,a)] in
// 0..1 or "#RRGGBB"/"#RRGGBBAA"), LayerMask (a list of layer names, or the mask as an integer),
// enums with an EnumNames specialisation (by name, see FieldsDetail.h), std::vector of any
// supported type, nested records (classes with a static Fields, read from a JSON object),
// Ref<T> (a path inside the same template or scene: "Turret", "Canvas/ScoreMenu/Next", "." for
// the root; T may be GameObject, Transform, a component or an interface a component implements),
// PrefabRef (a content path: "prefabs/rafts/tower"), AssetRef<T> (a data asset by content path;
// AssetRef<TextAsset> for a raw text file), T* for an entry of a named table (Content::RegisterNamed;
// materials are one: "material": "RaftSkin0"). An empty string or null leaves a reference empty.
//
// A data-asset type may also check rules its field types cannot express, with a public
// `void Check(engine::CheckContext& check) const` that reports `check.Error("/Nodes/3", "...")`;
// it runs after the asset's fields are read (see CheckContext in FieldsDetail.h). A record that
// derives values from its fields (a weighted bag's running sums) computes them in a public
// `void OnFieldsRead()`, called whenever it has been read as a field value.

#include "engine/content/FieldsDetail.h"
