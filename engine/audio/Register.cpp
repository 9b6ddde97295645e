/*
 * Binds the type names "AudioSource" and "AudioClip" to their classes for content to use.
 */
#include "engine/audio/Register.h"

#include "engine/audio/Audio.h"
#include "engine/content/Content.h"

namespace engine::audio {

void Register(Content& content) {
    content.RegisterComponent<AudioSource>("AudioSource");
    content.RegisterAsset<AudioClip>("AudioClip");
}

}  // namespace engine::audio
