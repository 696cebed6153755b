#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "devserver/common/result.h"

namespace devserver {

// The one Content-Type the interface sends with every workbook PUT (.xls included);
// presigned URLs are bound to it.
inline constexpr const char* kWorkbookContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Query parameters of a presigned URL.
inline constexpr const char* kExpiresParam = "X-Expires";
inline constexpr const char* kSignatureParam = "X-Signature";

enum class SignatureProblem {
    Missing,           // no expiry or signature in the query
    BadSignature,      // signed for another key, method or expiry, or not by us
    WrongContentType,  // signed, but the PUT carries another Content-Type
    Expired,
};

// An object opened for reading in pieces, so a large one is sent as it is read and
// never held whole. It stays readable while open, even if the object is replaced.
class ObjectReader {
public:
    ObjectReader(std::unique_ptr<std::ifstream> in, std::uint64_t size) : in_(std::move(in)), size_(size) {}

    std::uint64_t size() const { return size_; }
    // Up to `count` bytes from `offset` appended to `out`; false on a read error or
    // past the end.
    bool read(std::uint64_t offset, std::size_t count, std::string& out);

private:
    std::unique_ptr<std::ifstream> in_;
    std::uint64_t size_;
};

// The stand-in's bucket: objects put through presigned URLs, kept as files in the data
// folder (objects/), or with `--memory` in a temporary folder of the store's own that
// goes with it: uploads and produced templates never stay in the process. A presigned
// query is an HMAC-SHA256 over the method, the object key, the expiry and the
// Content-Type, so none of them can be changed.
class ObjectStore {
public:
    // An empty folder: a new temporary one, removed with the store. Throws when none
    // can be made.
    ObjectStore(std::string secret, std::string folder);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Where the objects are.
    const std::filesystem::path& folder() const { return folder_; }

    // "X-Expires=...&X-Signature=..." for a PUT of `key` until `expires_s` (Unix seconds).
    std::string presign_put(const std::string& key, std::int64_t expires_s) const;
    std::optional<SignatureProblem> verify_put(const std::string& key,
                                               const std::optional<std::string>& expires,
                                               const std::optional<std::string>& signature,
                                               const std::string& content_type, std::int64_t now_s) const;

    // "X-Expires=...&X-Signature=..." for a GET of `key` until `expires_s`: a download
    // link that needs no bearer token (the desktop host fetches it on its own). Signed
    // over "GET", so an upload URL never reads and a download URL never writes.
    std::string presign_get(const std::string& key, std::int64_t expires_s) const;
    std::optional<SignatureProblem> verify_get(const std::string& key,
                                               const std::optional<std::string>& expires,
                                               const std::optional<std::string>& signature,
                                               std::int64_t now_s) const;

    Status put(const std::string& key, const std::string& bytes);
    std::optional<std::string> get(const std::string& key) const;
    // The object for reading in pieces; none when there is no such object.
    std::optional<ObjectReader> open(const std::string& key) const;

    // Keys are ours (upload id and extension); anything else is refused before it can
    // reach the file system.
    static bool valid_key(const std::string& key);

private:
    std::string signature(const std::string& key, const std::string& expires,
                          const std::string& content_type) const;
    std::string get_signature(const std::string& key, const std::string& expires) const;

    std::string secret_;
    std::filesystem::path folder_;
    bool temporary_ = false;  // made by the store, removed with it
};

}  // namespace devserver
