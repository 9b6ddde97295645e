#pragma once

// The core module's public header, for the game: objects, components and behaviours, the scene and
// its lookups, transforms, routines and delayed calls, events, time, layers, input, the random
// source, logging and errors, and the engine that holds the services. See docs/engine.md.

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
