/*
 * Converts the records of the native upload to and from JSON, with the same key names in both
 * directions. Each reader starts from an empty record, so nothing carries over from an earlier
 * use.
 */
#include "host/dtos/upload_file.h"

#include <nlohmann/json.hpp>

#include "host/dtos/json_fields.h"

namespace virelant::dtos {

void to_json(nlohmann::json& j, const ChosenFile& f) {
    // A cancelled choice is still written as a full object, with an empty id, so the page tests
    // the id and not whether the key exists.
    j = nlohmann::json{{"id", f.Id}, {"name", f.Name}, {"size", f.Size}};
}

void from_json(const nlohmann::json& j, ChosenFile& f) {
    f = {};
    detail::readField(j, "id", f.Id);
    detail::readField(j, "name", f.Name);
    detail::readField(j, "size", f.Size);
}

void to_json(nlohmann::json& j, const UploadFileRequest& r) {
    j = nlohmann::json{{"id", r.Id}, {"url", r.URL}, {"headers", r.Headers}};
}

void from_json(const nlohmann::json& j, UploadFileRequest& r) {
    r = {};
    detail::readField(j, "id", r.Id);
    detail::readField(j, "url", r.URL);
    // Needs a JSON object whose values are strings; a number as a value throws. A missing key
    // means no headers.
    detail::readField(j, "headers", r.Headers);
}

void to_json(nlohmann::json& j, const UploadFileResult& r) {
    j = nlohmann::json{{"status", r.Status}, {"body", r.Body}};
}

void from_json(const nlohmann::json& j, UploadFileResult& r) {
    r = {};
    detail::readField(j, "status", r.Status);
    detail::readField(j, "body", r.Body);
}

}  // namespace virelant::dtos
