/*
 * Converts values between the JavaScript engine and Json in both directions, mostly without a
 * detour through JSON text. Reading walks the value recursively: each step returns a Json, an
 * error, or an empty optional for something JSON leaves out, and the enclosing array, object or
 * top-level call decides what that gap becomes. Values whose JSON form is not plain are given to
 * the engine's own serialiser and parsed back. Writing is a recursive switch over the Json type.
 * Failures during reading show up partly as exceptions in the context, so json_from_js clears that
 * state before and after.
 */
#include "shell/js_value.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

const char* const kLoneSurrogateError =
    "Malformed command request: an argument holds a lone UTF-16 surrogate, which is not valid Unicode text";

namespace {

// The outermost value has depth 0, so depth 64 is still read and 65 fails. An object that contains
// itself ends here too, since the walk keeps no record of visited objects.
constexpr int kMaxDepth = 64;
const char* const kNotJsonError = "Malformed command request: the message is not valid JSON";
const char* const kTooDeepError = "Malformed command request: the arguments nest too deeply or contain themselves";

/// UTF-16 code units the UTF-8 text stands for: one per character, two above U+FFFF.
std::size_t utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) count nothing and lead bytes from F0 up count two. For the
        // bytes 61, C3 A9, F0 9F 98 80 that gives 1 + 1 + 2 = 4 units.
        if ((byte & 0xC0U) != 0x80U) units += byte >= 0xF0U ? 2 : 1;
    }
    return units;
}

/// The engine's UTF-8 copy of a string stops at a lone surrogate; a copy shorter than the
/// string's own length in code units is how that shows.
Result<std::string> read_string(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = bytes != nullptr ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    std::string text = data != nullptr ? std::string(data, size) : std::string();
    if (bytes != nullptr) g_bytes_unref(bytes);
    GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    const double units = length ? jsc_value_to_double(length.get()) : 0.0;
    // For a string of "ab", a lone surrogate and "c", the length is 4 while the copy holds only
    // "ab", 2 units, so it is refused instead of being passed on cut short.
    if (static_cast<double>(utf16_units(text)) != units) return fail(kLoneSurrogateError);
    return text;
}

/// Integers the engine writes digit for digit; larger ones it writes rounded ("2 ** 63" as
/// 9223372036854776000), which the JSON reader then reads its own way.
constexpr double kExactIntegerLimit = 0x1p53;

/// JSON's number where it is plain: NaN and the infinities as null, exact integers as integers
/// (non-negative ones unsigned, as the JSON reader makes them), fractions as floating point.
std::optional<Json> plain_number(double number) {
    if (!std::isfinite(number)) return Json(nullptr);
    if (number != std::trunc(number)) return Json(number);
    // Negative zero passes this test as well and becomes a plain 0, as JSON writes it.
    if (number >= 0 && number < kExactIntegerLimit) return Json(static_cast<std::uint64_t>(number));
    if (number < 0 && number > -kExactIntegerLimit) return Json(static_cast<std::int64_t>(number));
    // Tells the caller to take the engine's text instead. 2 ** 53 itself already ends here,
    // because both comparisons are strict.
    return std::nullopt;
}

// Serves one conversion. It borrows the context and keeps the `Object.keys` function between
// objects, so a deeply nested argument evaluates that lookup only once.
class Reader {
public:
    explicit Reader(JSCContext* context) : context_(context) {}

    /// The value, or nothing where JSON leaves it out (undefined, functions, symbols).
    Result<std::optional<Json>> read(JSCValue* value, int depth) {
        if (depth > kMaxDepth) return fail(kTooDeepError);
        // Functions have to be caught before the object test below, because they are objects as
        // well and would be read as one.
        if (jsc_value_is_undefined(value) || jsc_value_is_function(value)) return std::optional<Json>();
        if (jsc_value_is_null(value)) return std::optional<Json>(nullptr);
        if (jsc_value_is_boolean(value)) return std::optional<Json>(jsc_value_to_boolean(value) != FALSE);
        if (jsc_value_is_number(value)) {
            if (auto number = plain_number(jsc_value_to_double(value))) return number;
            return through_json_text(value);
        }
        if (jsc_value_is_string(value)) {
            auto text = read_string(value);
            if (!text.ok()) return Error{text.error()};
            return std::optional<Json>(Json(std::move(text).value()));
        }
        // What is left here is neither a simple value nor an object, such as a symbol or a BigInt.
        if (!jsc_value_is_object(value)) return through_json_text(value);
        // Must come before the array and object branches. A Date inherits toJSON and has no
        // enumerable keys of its own, so read_object would turn it into an empty object.
        if (jsc_value_object_has_property(value, "toJSON")) return through_json_text(value);
        if (jsc_value_is_array(value)) return read_array(value, depth);
        return read_object(value, depth);
    }

private:
    /// The few values whose JSON form the engine decides (a Date, a BigInt's refusal).
    Result<std::optional<Json>> through_json_text(JSCValue* value) {
        GCharPtr text(jsc_value_to_json(value, 0));
        if (!text) {
            // A null text has two meanings: with an exception pending the serialiser failed,
            // without one the value simply has no JSON form and is left out.
            if (jsc_context_get_exception(context_) != nullptr) return fail(kNotJsonError);
            return std::optional<Json>();
        }
        // With exceptions switched off, a parse failure comes back as a discarded value, tested on
        // the next line.
        Json parsed = Json::parse(text.get(), nullptr, false);
        if (parsed.is_discarded()) return fail(kNotJsonError);
        return std::optional<Json>(std::move(parsed));
    }

    Result<std::optional<Json>> read_array(JSCValue* value, int depth) {
        GObjectPtr<JSCValue> length_value(jsc_value_object_get_property(value, "length"));
        const double length = length_value ? jsc_value_to_double(length_value.get()) : 0.0;
        Json array = Json::array();
        for (guint index = 0; static_cast<double>(index) < length; ++index) {
            GObjectPtr<JSCValue> element(jsc_value_object_get_property_at_index(value, index));
            auto read_element = read(element.get(), depth + 1);
            if (!read_element.ok()) return Error{read_element.error()};
            // A gap becomes null so that later elements keep their index: [1, undefined, 3] is
            // read as [1, null, 3].
            array.push_back(read_element.value().value_or(nullptr));
        }
        return std::optional<Json>(std::move(array));
    }

    /// The object's own enumerable string keys, the members JSON writes.
    Result<std::vector<std::string>> own_keys(JSCValue* object) {
        if (!object_keys_) object_keys_.reset(jsc_context_evaluate(context_, "Object.keys", -1));
        // G_TYPE_NONE ends the variadic argument list; the object is the only argument.
        GObjectPtr<JSCValue> keys(jsc_value_function_call(object_keys_.get(), JSC_TYPE_VALUE, object, G_TYPE_NONE));
        if (!keys || !jsc_value_is_array(keys.get())) return fail(kNotJsonError);
        GObjectPtr<JSCValue> count(jsc_value_object_get_property(keys.get(), "length"));
        const auto total = static_cast<guint>(jsc_value_to_int32(count.get()));
        std::vector<std::string> names;
        names.reserve(total);
        for (guint index = 0; index < total; ++index) {
            GObjectPtr<JSCValue> key(jsc_value_object_get_property_at_index(keys.get(), index));
            // Names go through the same check as string values, so a lone surrogate in a key fails
            // the request too.
            auto name = read_string(key.get());
            if (!name.ok()) return Error{name.error()};
            names.push_back(std::move(name).value());
        }
        return names;
    }

    Result<std::optional<Json>> read_object(JSCValue* value, int depth) {
        auto names = own_keys(value);
        if (!names.ok()) return Error{names.error()};
        Json object = Json::object();
        for (const std::string& name : names.value()) {
            GObjectPtr<JSCValue> member(jsc_value_object_get_property(value, name.c_str()));
            auto read_member = read(member.get(), depth + 1);
            if (!read_member.ok()) return Error{read_member.error()};
            // Unlike in an array, a gap drops the whole member: {a: undefined, b: 1} is read as
            // {"b": 1}.
            if (read_member.value().has_value()) object[name] = std::move(*read_member.value());
        }
        return std::optional<Json>(std::move(object));
    }

    JSCContext* context_;
    GObjectPtr<JSCValue> object_keys_;
};

/// The text as valid UTF-8: broken bytes become U+FFFD. The engine's UTF-8 reader takes a NUL
/// for a broken byte, so the rare text holding one goes through its JSON form.
GObjectPtr<JSCValue> js_string(JSCContext* context, const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        // The dump writes the NUL as an escape, so the C string passed on is not cut off at it.
        const std::string json = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return GObjectPtr<JSCValue>(jsc_value_new_from_json(context, json.c_str()));
    }
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
        // Wraps the text without copying it; the caller's string stays alive for the whole call.
        GBytes* bytes = g_bytes_new_static(text.data(), text.size());
        GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context, bytes));
        g_bytes_unref(bytes);
        return value;
    }
    // Reached only by text with broken bytes, since valid text has returned above.
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return GObjectPtr<JSCValue>(jsc_value_new_string(context, valid.get()));
}

}  // namespace

Result<Json> json_from_js(JSCValue* value) {
    JSCContext* context = jsc_value_get_context(value);
    // An exception left over from earlier script would otherwise be taken by through_json_text for
    // a failure of this value.
    jsc_context_clear_exception(context);
    auto read = Reader(context).read(value, 0);
    // Reading can run page code, such as getters and toJSON; whatever that raised must not stay
    // behind for the next user of the context.
    jsc_context_clear_exception(context);
    if (!read.ok()) return Error{read.error()};
    // At the top level there is nothing to leave the value out of, so undefined or a function
    // becomes null.
    return read.value().value_or(nullptr);
}

GObjectPtr<JSCValue> js_from_json(JSCContext* context, const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean:
            return GObjectPtr<JSCValue>(jsc_value_new_boolean(context, json.get<bool>() ? TRUE : FALSE));
        case Json::value_t::number_integer:
            // JavaScript numbers are doubles, so integers beyond 2 ** 53 may be rounded:
            // 9007199254740993 arrives as 9007199254740992.
            return GObjectPtr<JSCValue>(jsc_value_new_number(context, static_cast<double>(json.get<std::int64_t>())));
        case Json::value_t::number_unsigned:
            return GObjectPtr<JSCValue>(jsc_value_new_number(context, static_cast<double>(json.get<std::uint64_t>())));
        case Json::value_t::number_float: {
            const double number = json.get<double>();
            // Mirrors plain_number, which reads NaN and the infinities as null.
            if (!std::isfinite(number)) return GObjectPtr<JSCValue>(jsc_value_new_null(context));
            return GObjectPtr<JSCValue>(jsc_value_new_number(context, number));
        }
        case Json::value_t::string:
            return js_string(context, json.get_ref<const std::string&>());
        case Json::value_t::array: {
            // G_TYPE_NONE ends the variadic item list at once, giving an empty array that the loop
            // fills by index.
            GObjectPtr<JSCValue> array(jsc_value_new_array(context, G_TYPE_NONE));
            guint index = 0;
            for (const Json& element : json) {
                auto item = js_from_json(context, element);
                jsc_value_object_set_property_at_index(array.get(), index++, item.get());
            }
            return array;
        }
        case Json::value_t::object: {
            GObjectPtr<JSCValue> object(jsc_value_new_object(context, nullptr, nullptr));
            for (const auto& [key, member] : json.items()) {
                auto item = js_from_json(context, member);
                // Keys get the same repair as string values, and the result is the NUL-terminated
                // name the property call expects.
                GCharPtr name(g_utf8_make_valid(key.data(), static_cast<gssize>(key.size())));
                jsc_value_object_set_property(object.get(), name.get(), item.get());
            }
            return object;
        }
        default:
            // Json null arrives here, as do the kinds with no JavaScript counterpart in this
            // switch, binary and discarded values.
            return GObjectPtr<JSCValue>(jsc_value_new_null(context));
    }
}

}  // namespace quillframe
