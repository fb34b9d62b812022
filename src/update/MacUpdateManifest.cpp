#include "update/MacUpdateManifest.h"

#include <nlohmann/json.hpp>

namespace veskaro {

namespace {

// Answers the string under `key`, or none when it is missing, null or not a string.
const std::string* stringValue(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return nullptr;
    return found->get_ptr<const std::string*>();
}

} // namespace

std::optional<MacUpdateManifest> MacUpdateManifest::decode(std::string_view json)
{
    auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;

    const std::string* version = stringValue(document, "version");
    const std::string* urlText = stringValue(document, "url");
    const std::string* sha256 = stringValue(document, "sha256");
    if (!version || !urlText || !sha256)
        return std::nullopt;
    auto url = UpdateURL::parse(*urlText);
    if (!url)
        return std::nullopt;

    auto size = document.find("size");
    if (size == document.end())
        return std::nullopt;
    std::int64_t bytes = 0;
    if (size->is_number_integer() && !size->is_number_unsigned())
        bytes = size->get<std::int64_t>();
    else if (size->is_number_unsigned() && size->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        bytes = static_cast<std::int64_t>(size->get<std::uint64_t>());
    else
        return std::nullopt;

    std::optional<std::string> notes;
    if (auto found = document.find("notes"); found != document.end() && !found->is_null()) {
        if (!found->is_string())
            return std::nullopt;
        notes = found->get<std::string>();
    }
    return MacUpdateManifest { *version, std::move(notes), std::move(*url), *sha256, bytes };
}

} // namespace veskaro
