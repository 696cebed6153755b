/*
 * Signs and checks the queries of presigned URLs, and keeps object bytes in a map or as one file
 * per key. A presign call turns the expiry into text, signs it along with the key and appends the
 * hex result; the matching verify call computes the signature again from the request's own values
 * and compares. put() and get() look at neither signature nor expiry, so a caller serving
 * presigned requests must verify first. An empty folder_ selects the map, which mutex_ guards.
 * URLs already issued verify only while secret_ stays the same.
 */
#include "devserver/storage/object_store.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devserver/common/crypto.h"

namespace devserver {

ObjectStore::ObjectStore(std::string secret, std::string folder)
    : secret_(std::move(secret)), folder_(std::move(folder)) {}

// Slashes are outside the allowed set and a leading dot is refused, so a key cannot be ".." or
// name another folder. The dot rule also keeps keys apart from the temporary names that put()
// writes: "a1.xlsx" passes, ".a1.xlsx.part" does not.
bool ObjectStore::valid_key(const std::string& key) {
    if (key.empty() || key.size() > 128 || key.front() == '.') {
        return false;
    }
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string ObjectStore::signature(const std::string& key, const std::string& expires,
                                   const std::string& content_type) const {
    // The newlines keep the fields apart: joined bare, key "a1" with expiry "2" and key "a" with
    // expiry "12" would both sign "a12".
    return crypto::hex(crypto::hmac_sha256(secret_, "PUT\n" + key + "\n" + expires + "\n" + content_type));
}

// The Content-Type is signed but not put in the query, so the uploader has to send exactly
// kWorkbookContentType for verify_put() to accept it.
std::string ObjectStore::presign_put(const std::string& key, std::int64_t expires_s) const {
    const std::string expires = std::to_string(expires_s);
    return std::string(kExpiresParam) + "=" + expires + "&" + kSignatureParam + "=" +
           signature(key, expires, kWorkbookContentType);
}

std::string ObjectStore::get_signature(const std::string& key, const std::string& expires) const {
    return crypto::hex(crypto::hmac_sha256(secret_, "GET\n" + key + "\n" + expires));
}

std::string ObjectStore::presign_get(const std::string& key, std::int64_t expires_s) const {
    const std::string expires = std::to_string(expires_s);
    return std::string(kExpiresParam) + "=" + expires + "&" + kSignatureParam + "=" +
           get_signature(key, expires);
}

namespace {

// The whole text has to be a number that fits 64 bits; "1000x" or an overflow counts as lapsed.
// The expiry second itself is already too late: with "1000", 999 passes and 1000 does not.
bool lapsed(const std::string& expires, std::int64_t now_s) {
    std::int64_t expires_s = 0;
    const auto [ptr, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), expires_s);
    return ec != std::errc{} || ptr != expires.data() + expires.size() || now_s >= expires_s;
}

}  // namespace

std::optional<SignatureProblem> ObjectStore::verify_get(const std::string& key,
                                                        const std::optional<std::string>& expires,
                                                        const std::optional<std::string>& signature_text,
                                                        std::int64_t now_s) const {
    if (!expires || !signature_text || expires->empty() || signature_text->empty()) {
        return SignatureProblem::Missing;
    }
    if (!crypto::equal_constant_time(get_signature(key, *expires), *signature_text)) {
        return SignatureProblem::BadSignature;
    }
    // Checked after the signature, so Expired is reported only for an expiry that was really
    // signed.
    if (lapsed(*expires, now_s)) {
        return SignatureProblem::Expired;
    }
    return std::nullopt;
}

std::optional<SignatureProblem> ObjectStore::verify_put(const std::string& key,
                                                        const std::optional<std::string>& expires,
                                                        const std::optional<std::string>& signature_text,
                                                        const std::string& content_type,
                                                        std::int64_t now_s) const {
    if (!expires || !signature_text || expires->empty() || signature_text->empty()) {
        return SignatureProblem::Missing;
    }
    if (!crypto::equal_constant_time(signature(key, *expires, content_type), *signature_text)) {
        // Tell a PUT with another Content-Type from a forged URL: the first is the
        // usual mistake of a client and deserves its own message.
        if (content_type != kWorkbookContentType &&
            crypto::equal_constant_time(signature(key, *expires, kWorkbookContentType), *signature_text)) {
            return SignatureProblem::WrongContentType;
        }
        return SignatureProblem::BadSignature;
    }
    if (lapsed(*expires, now_s)) {
        return SignatureProblem::Expired;
    }
    return std::nullopt;
}

Status ObjectStore::put(const std::string& key, const std::string& bytes) {
    if (!valid_key(key)) {
        return Failure{"objects: invalid key"};
    }
    if (folder_.empty()) {
        std::lock_guard lock(mutex_);
        memory_[key] = bytes;
        return success();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        return Failure{"objects: cannot create " + folder_ + ": " + ec.message()};
    }
    // Written aside and renamed, so a reader never sees half an object.
    const auto final_path = std::filesystem::path(folder_) / key;
    // In the same folder as the target, so the rename stays within one file system.
    const auto temporary = std::filesystem::path(folder_) / ("." + key + ".part");
    {
        // This scope closes the file before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return Failure{"objects: cannot write " + temporary.string()};
        }
    }
    // Replaces an object already stored under the key, as the map branch does.
    std::filesystem::rename(temporary, final_path, ec);
    if (ec) {
        return Failure{"objects: cannot store " + final_path.string() + ": " + ec.message()};
    }
    return success();
}

// An invalid key and an absent object both give nullopt, while a stored empty object gives an
// empty string.
std::optional<std::string> ObjectStore::get(const std::string& key) const {
    if (!valid_key(key)) {
        return std::nullopt;
    }
    if (folder_.empty()) {
        std::lock_guard lock(mutex_);
        const auto found = memory_.find(key);
        return found == memory_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::ifstream in(std::filesystem::path(folder_) / key, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace devserver
