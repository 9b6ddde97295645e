/*
 * Hands out program-wide list indexes, counting from zero.
 */
#include "engine/core/SceneLists.h"

#include <atomic>

namespace engine::detail {

std::size_t NextSceneListIndex() {
    // Atomic, so concurrent callers get distinct indexes.
    static std::atomic<std::size_t> next{0};
    return next++;
}

}  // namespace engine::detail
