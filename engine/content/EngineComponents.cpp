#include "engine/content/EngineComponents.h"

#include "engine/content/Content.h"

namespace engine {

// One line per engine component, grouped by module, e.g.
//     content.RegisterComponent<BoxCollider>("BoxCollider");
// The class needs a static Fields(engine::Fields<T>&) for templates to set its members.
void RegisterEngineComponents(Content& content) {
    static_cast<void>(content);
}

}  // namespace engine
