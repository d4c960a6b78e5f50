/*
 * Packs a message key and its named parameters into one JSON string, so an error text can carry
 * both.
 */
#include "i18n_error.h"

#include "util/json.h"

namespace quillframe {

namespace {

// The key goes in before the parameters, and OrderedJson keeps that order in the output.
std::string encode(std::string_view key, const OrderedJson& params) {
    OrderedJson message;
    message["key"] = std::string(key);
    message["params"] = params;
    // Replace invalid UTF-8 (a system error text in a legacy locale) instead of throwing.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string err_with(std::string_view key, std::string_view name, std::string_view value) {
    OrderedJson params = OrderedJson::object();
    params[std::string(name)] = std::string(value);
    return encode(key, params);
}

std::string err_with2(std::string_view key, std::string_view name1, std::string_view value1, std::string_view name2,
                      std::string_view value2) {
    OrderedJson params = OrderedJson::object();
    params[std::string(name1)] = std::string(value1);
    // If both names are equal, this value replaces the first and one parameter remains.
    params[std::string(name2)] = std::string(value2);
    return encode(key, params);
}

}  // namespace quillframe
