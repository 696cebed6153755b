/*
 * Sends a test's requests to the server through one httplib client and turns JSON answers into
 * objects that also carry the HTTP status, so a test can check both in one value. A whole upload
 * runs from presign through put to settled, and the uploadId of the first answer ties the steps
 * together. A step that fails ends that path early with its own status. A request that gets no
 * answer is reported as status 0.
 */
#include "ingestion_client.h"

#include "stream_reader.h"

namespace devserver::testing {

namespace {

// The result is an object in every case. A body of another kind, such as an array, is replaced by
// an empty object, because a key cannot be set on it.
nlohmann::json with_status(const httplib::Result& result) {
    if (!result) {
        return {{"httpStatus", 0}};
    }
    auto body = body_of(result);
    if (!body.is_object()) {
        body = nlohmann::json::object();
    }
    body["httpStatus"] = result->status;
    return body;
}

}  // namespace

// Steps over "://" first so that the slashes of the scheme are not taken for the path. A URL with
// a host and no path gives "/".
std::string path_of(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

nlohmann::json IngestionClient::presign(const std::string& token, const std::string& name, std::size_t size) {
    const httplib::Params params{{"name", name}, {"size", std::to_string(size)}};
    return with_status(http_.Get("/docengine/url/presigned", params, bearer(token)));
}

// The host in the URL is dropped: the bytes go to the client's own server even if the URL names
// another public address.
int IngestionClient::put(const std::string& url, const std::string& bytes, const std::string& content_type,
                         const httplib::Headers& extra) {
    auto result = http_.Put(path_of(url).c_str(), extra, bytes, content_type.c_str());
    return result ? result->status : 0;
}

nlohmann::json IngestionClient::status(const std::string& token, const std::string& upload_id) {
    return get(token, "/docengine/uploads/" + upload_id + "/status");
}

nlohmann::json IngestionClient::settled(const std::string& token, const std::string& upload_id) {
    nlohmann::json last;
    // The verdict of the wait is ignored. When time runs out, the last status seen is returned and
    // the caller's comparison fails on it.
    eventually([&] {
        last = status(token, upload_id);
        const std::string s = last.value("status", "");
        return s == "COMPLETED" || s == "FAILED" || s == "NEEDS_REVIEW";
    });
    return last;
}

nlohmann::json IngestionClient::upload(const std::string& token, const std::string& name,
                                       const std::string& bytes) {
    const auto presigned = presign(token, name, bytes.size());
    if (presigned["httpStatus"] != 200) {
        return presigned;
    }
    const int put_status = put(presigned["url"], bytes);
    // Without a stored object there is no job to wait for.
    if (put_status != 200) {
        return {{"httpStatus", put_status}};
    }
    auto out = settled(token, presigned["uploadId"]);
    out["uploadId"] = presigned["uploadId"];
    return out;
}

nlohmann::json IngestionClient::get(const std::string& token, const std::string& path) {
    return with_status(http_.Get(path.c_str(), bearer(token)));
}

nlohmann::json IngestionClient::post(const std::string& token, const std::string& path,
                                     const nlohmann::json& body) {
    return with_status(http_.Post(path.c_str(), bearer(token), body.dump(), "application/json"));
}

}  // namespace devserver::testing
