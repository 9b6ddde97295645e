#pragma once

// The game's sounds, made from oscillators and noise at start-up instead of shipped as files.

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine::detail {

// Samples of a recipe at AudioClip::SampleRate; empty for an unknown name. Loops (water, battle)
// end where they begin, so they repeat without a click.
std::vector<float> Synthesise(std::string_view recipe);
// How many samples Synthesise(recipe) makes, without making them; 0 for an unknown name.
std::size_t SynthesisedLength(std::string_view recipe);
const std::vector<std::string_view>& SynthRecipes();

}  // namespace engine::detail
