#pragma once

#include "util/json.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillframe {

/// Encodes a catalogue key with its parameters, in the order given, as the command channel's
/// `{"key":…,"params":{…}}` text. Parameter values may be texts or numbers.
std::string upload_error(std::string_view key, std::initializer_list<std::pair<const char*, OrderedJson>> params);

}  // namespace quillframe
