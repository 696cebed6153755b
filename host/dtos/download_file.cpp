/*
 * Converts the download and export records to and from JSON through overloads that nlohmann::json
 * finds by argument-dependent lookup. Writing emits every key, even for empty fields, while
 * reading clears the record and then fills in the keys it finds.
 */
#include "host/dtos/download_file.h"

#include <nlohmann/json.hpp>

#include "host/dtos/json_fields.h"

namespace virelant::dtos {

void to_json(nlohmann::json& j, const DownloadFileRequest& r) {
    j = nlohmann::json{{"url", r.URL}, {"directory", r.Directory}, {"fileName", r.FileName}};
}

void from_json(const nlohmann::json& j, DownloadFileRequest& r) {
    // Without this reset a reused record would keep old values: {"url": "x"} must leave Directory
    // and FileName empty.
    r = {};
    detail::readField(j, "url", r.URL);
    detail::readField(j, "directory", r.Directory);
    detail::readField(j, "fileName", r.FileName);
}

void to_json(nlohmann::json& j, const DownloadFileResult& r) {
    j = nlohmann::json{{"path", r.Path}, {"bytes", r.Bytes}};
}

void from_json(const nlohmann::json& j, DownloadFileResult& r) {
    r = {};
    detail::readField(j, "path", r.Path);
    detail::readField(j, "bytes", r.Bytes);
}

void to_json(nlohmann::json& j, const SaveExportRequest& r) {
    j = nlohmann::json{{"directory", r.Directory}, {"fileName", r.FileName}, {"data", r.Data}};
}

void from_json(const nlohmann::json& j, SaveExportRequest& r) {
    r = {};
    detail::readField(j, "directory", r.Directory);
    detail::readField(j, "fileName", r.FileName);
    // Copied as text, still in base64; nothing is decoded or checked at this point.
    detail::readField(j, "data", r.Data);
}

}  // namespace virelant::dtos
