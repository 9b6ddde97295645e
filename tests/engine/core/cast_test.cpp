#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Cast.h"

namespace engine {
namespace {

// Systems as the game holds them: through an interface, some classes holding it twice (through
// two different bases), most not having the part asked for.
struct System {
    virtual ~System() = default;
};
struct Sinking {
    virtual ~Sinking() = default;
    int depth = 7;
};
struct Left : System {};
struct Right : System {};
template <int N>
struct Plain : System {
    int n = N;
};
template <int N>
struct WithSinking : System, Sinking {};
struct Twice : Left, Right, Sinking {};

template <int... N>
void AddPlain(std::vector<std::unique_ptr<System>>& out, std::integer_sequence<int, N...>) {
    (out.push_back(std::make_unique<Plain<N>>()), ...);
    (out.push_back(std::make_unique<WithSinking<N>>()), ...);
}

// Every answer, first learnt and then remembered, is dynamic_cast's own, also once the table of
// remembered answers has grown past its first size, and for both places of a base held twice.
TEST(CachedCastTest, AnswersAsDynamicCastForEveryClassAndBasePlace) {
    std::vector<std::unique_ptr<System>> owned;
    AddPlain(owned, std::make_integer_sequence<int, 24>{});
    Twice twice;
    std::vector<System*> systems;
    for (const auto& s : owned) {
        systems.push_back(s.get());
    }
    systems.push_back(static_cast<Left*>(&twice));
    systems.push_back(static_cast<Right*>(&twice));
    for (int round = 0; round < 3; ++round) {
        for (System* s : systems) {
            EXPECT_EQ(CachedCast<Sinking>(s), dynamic_cast<Sinking*>(s));
        }
    }
    EXPECT_EQ(CachedCast<Sinking>(static_cast<Right*>(&twice))->depth, 7);
    EXPECT_EQ(CachedCast<Sinking>(static_cast<System*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace engine
