#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "test_server.h"

namespace devserver::testing {

// What the interface does with the document engine, as plain requests: presign, PUT
// into the object store, follow the upload's status.
class IngestionClient {
public:
    explicit IngestionClient(TestServer& server) : http_(server.client()) {}

    // The presigned answer (url, uploadId, ...), or the error body with "httpStatus".
    nlohmann::json presign(const std::string& token, const std::string& name, std::size_t size);
    // PUT of `bytes` to an absolute presigned URL; answers the status.
    int put(
        const std::string& url, const std::string& bytes,
        const std::string& content_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        const httplib::Headers& extra = {});
    nlohmann::json status(const std::string& token, const std::string& upload_id);
    // Waits until the upload's job ends or waits for a review; answers its last status.
    nlohmann::json settled(const std::string& token, const std::string& upload_id);
    // Presign, PUT and wait; answers the settled status with "uploadId" added.
    nlohmann::json upload(const std::string& token, const std::string& name, const std::string& bytes);

    // A request with a bearer token; answers the body with "httpStatus" added.
    nlohmann::json get(const std::string& token, const std::string& path);
    nlohmann::json post(const std::string& token, const std::string& path, const nlohmann::json& body);

private:
    httplib::Client http_;
};

// The path and query of an absolute URL ("http://host:port/a?b" -> "/a?b").
std::string path_of(const std::string& url);

}  // namespace devserver::testing
