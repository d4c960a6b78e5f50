#pragma once

#include <nlohmann/json.hpp>

namespace quillframe {
using Json = nlohmann::json;
/// Keeps members in insertion order, for texts whose member order is fixed.
using OrderedJson = nlohmann::ordered_json;
}  // namespace quillframe
