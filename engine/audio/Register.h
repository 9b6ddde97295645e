#pragma once

namespace engine {
class Content;
}

namespace engine::audio {

// Registers the audio source component and the clip asset type, so that templates and content can name them.
// Called where the engine is assembled (engine/Engine.cpp).
void Register(Content& content);

}  // namespace engine::audio
