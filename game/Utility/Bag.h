#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Kesto::Utility {

// A weighted random picker of templates: the stage generator draws loose rafts and floating units
// from one, the barracks its soldiers. T is the kind of template the bag holds, named by the
// component its root carries: Bag<Core::Raft> holds raft templates, Bag<Units::Unit> unit
// templates, Bag<engine::GameObject> any template.
//
// In content a bag is its list of weights and templates; the running sums are computed when the
// bag is read, so authors never write them:
//
//     "Debris": {"list": [{"Weight": 3, "Item": "prefabs/rafts/raft"},
//                         {"Weight": 1, "Item": "prefabs/rafts/tower"}]}
template <class T>
class Bag {
public:
    struct Entry {
        float AccumulatedWeight = 0.0f;  // running sum of Weight up to and including this entry
        float BagWeight = 0.0f;          // the bag's total as of the last Reorder; nothing reads it
        float Weight = 0.0f;             // relative chance, 0 or more
        engine::PrefabRef Item;

        static void Fields(engine::Fields<Entry>& f) {
            f.Field("Weight", &Entry::Weight);
            f.Field("Item", &Entry::Item);
        }
    };

    // Order matters: it is the order of the running sums and of the walk that picks.
    std::vector<Entry> list;
    float accumulatedWeight = 0.0f;  // the total: the running sum after the last entry

    static void Fields(engine::Fields<Bag>& f) { f.Field("list", &Bag::list); }
    // Content gives only weights: the sums follow from them as soon as the bag is read.
    void OnFieldsRead() { Reorder(); }

    int Count() const { return static_cast<int>(list.size()); }

    // A weighted pick with one draw from the engine's shared random source, whatever the outcome.
    // Null, with "Error <threshold>/<total>" logged, when no entry qualifies (an empty bag).
    engine::PrefabRef GetRandom() const { return PickAt(engine::Engine::Current().random().value()); }

    // The pick for a draw r in [0, 1]: the first entry whose running sum reaches r x total. So an
    // entry of weight 0 after a weighted one is never picked, and with a total of 0 the first always
    // is.
    engine::PrefabRef PickAt(float r) const {
        const float threshold = r * accumulatedWeight;
        for (const Entry& entry : list) {
            if (entry.AccumulatedWeight >= threshold) {
                return entry.Item;
            }
        }
        engine::Log::Error("Error {0}/{1}", threshold, accumulatedWeight);
        return nullptr;
    }

    // The first entry's template; the boss is grown from it.
    const engine::PrefabRef& GetFirst() const {
        if (list.empty()) {
            throw engine::Error("GetFirst needs a bag with at least one entry");
        }
        return list.front().Item;
    }

    void Reorder() {
        accumulatedWeight = 0.0f;
        for (Entry& entry : list) {
            accumulatedWeight += entry.Weight;
            entry.AccumulatedWeight = accumulatedWeight;
        }
        for (Entry& entry : list) {
            entry.BagWeight = accumulatedWeight;
        }
    }

    // For the Check of whatever holds the bag: reports, under `pointer` (the bag's own JSON pointer,
    // "/Debris"), every negative weight and every entry without a template or with a template of
    // another kind. `kind` names the wanted kind in the messages ("raft").
    void Check(engine::CheckContext& check, std::string_view pointer, std::string_view kind) const {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Entry& entry = list[i];
            if (entry.Weight < 0.0f) {
                check.Error(fmt::format("{}/list/{}/Weight", pointer, i),
                            fmt::format("a weight is 0 or more, not {}", entry.Weight));
            }
            CheckTemplate(check, fmt::format("{}/list/{}/Item", pointer, i), entry.Item, kind);
        }
    }

    // The same rule for one template outside a bag (a list of raft templates beside it).
    static void CheckTemplate(engine::CheckContext& check, const std::string& pointer,
                              const engine::PrefabRef& item, std::string_view kind) {
        if (!item) {
            check.Error(pointer, fmt::format("needs a {} template", kind));
            return;
        }
        if constexpr (!std::is_same_v<T, engine::GameObject>) {
            if (!check.content().TemplateRootHas<T>(item)) {
                check.Error(pointer,
                            fmt::format("'{}' is not a {} template", engine::PrefabPath(item), kind));
            }
        }
    }
};

}  // namespace Kesto::Utility
