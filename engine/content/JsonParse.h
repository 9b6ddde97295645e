#pragma once

// The content module's quick JSON reader (JsonParse.cpp). Content sources only.

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/content/FieldsDetail.h"

namespace engine::detail {

// Parses `text` into `out` and returns true when the text is plain content JSON; false, with `out`
// untouched, for anything it leaves to the general parser (errors included).
bool QuickParseJson(std::string_view text, Json& out);

}  // namespace engine::detail
