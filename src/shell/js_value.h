#pragma once

#include "util/gobject_ptr.h"
#include "util/json.h"
#include "util/result.h"

#include <jsc/jsc.h>

namespace quillframe {

/// The error for a string holding a lone UTF-16 surrogate, which has no UTF-8 form.
extern const char* const kLoneSurrogateError;

/// Reads a value a page handed over into JSON, as `JSON.parse(JSON.stringify(value))` would
/// give it, without writing JSON text: a string is copied out of the engine once, so a large
/// payload costs one conversion. Undefined members and functions are left out, a value with its
/// own `toJSON` (a Date) is read through it, and a string with a lone surrogate, a value nested
/// too deeply (or holding itself) and anything JSON cannot write are refused.
Result<Json> json_from_js(JSCValue* value);

/// The page's value for `json`, built in `context` without JSON text; texts that are not valid
/// UTF-8 get U+FFFD in place of their broken bytes, as the JSON writer does.
GObjectPtr<JSCValue> js_from_json(JSCContext* context, const Json& json);

}  // namespace quillframe
