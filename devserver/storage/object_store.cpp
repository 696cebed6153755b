/*
 * Keeps objects as files in one folder, and signs and checks the query strings that allow a PUT or
 * a GET of one key. Presigning and verifying rebuild the same text from the key and the expiry,
 * plus the Content-Type for a PUT, and compare HMACs, so no issued link is stored. Signatures are
 * checked only in the verify methods; `put`, `get` and `open` check just the form of the key. The
 * secret and the folder are set in the constructor and stay fixed.
 */
#include "devserver/storage/object_store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "devserver/common/crypto.h"

namespace devserver {

namespace {

std::filesystem::path make_temporary_folder() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        base = "/tmp";
    }
    // mkdtemp makes it with owner-only permissions, under a name nobody can guess.
    std::string pattern = (base / "virelant-devserver-objects-XXXXXX").string();
    // mkdtemp overwrites the X's inside `pattern` itself, so the string returned below is the name
    // of the folder it made.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("objects: cannot make a temporary folder in " + base.string());
    }
    return pattern;
}

}  // namespace

ObjectStore::ObjectStore(std::string secret, std::string folder)
    : secret_(std::move(secret)), folder_(std::move(folder)) {
    if (folder_.empty()) {
        folder_ = make_temporary_folder();
        // Set only once the folder exists, so the destructor never deletes a folder the caller
        // named.
        temporary_ = true;
    }
}

ObjectStore::~ObjectStore() {
    if (temporary_) {
        // The error_code overload, since a destructor must not throw; a folder that cannot be
        // removed is left behind.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool ObjectReader::read(std::uint64_t offset, std::size_t count, std::string& out) {
    // Checked first so that `size_ - offset` below cannot wrap around. With size 10, offset 8 and
    // count 5, `wanted` becomes 2; offset 10 ends here.
    if (offset >= size_) {
        return false;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    const auto start = out.size();
    out.resize(start + wanted);
    // An earlier short read leaves the stream's fail bit set, and seekg would then do nothing.
    in_->clear();
    in_->seekg(static_cast<std::streamoff>(offset));
    in_->read(out.data() + start, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(0, in_->gcount()));
    // Drops the part that was not filled; what `out` held before the call stays in front.
    out.resize(start + got);
    return got > 0;
}

bool ObjectStore::valid_key(const std::string& key) {
    // Refusing a leading dot rules out "." and "..", and also the ".<key>.part" names that `put`
    // writes to. With no slash allowed below, a key always names a file directly in the folder.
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
    // The newlines keep the fields apart: without them key "a1" with expiry "2" would sign the
    // same text as key "a" with expiry "12".
    return crypto::hex(crypto::hmac_sha256(secret_, "PUT\n" + key + "\n" + expires + "\n" + content_type));
}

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

bool lapsed(const std::string& expires, std::int64_t now_s) {
    std::int64_t expires_s = 0;
    const auto [ptr, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), expires_s);
    // The whole text must be a number: "12x" or a value too large for 64 bits counts as lapsed.
    // The expiry second itself is already too late: for 100, 99 passes and 100 does not.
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
    // The expiry is compared as the text received, before it is parsed, so Expired is reported
    // only for a link that was really signed.
    if (!crypto::equal_constant_time(get_signature(key, *expires), *signature_text)) {
        return SignatureProblem::BadSignature;
    }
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
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        return Failure{"objects: cannot create " + folder_.string() + ": " + ec.message()};
    }
    // Written aside and renamed, so a reader never sees half an object.
    const auto final_path = folder_ / key;
    // In the same folder as the object, so the rename stays within one file system.
    const auto temporary = folder_ / ("." + key + ".part");
    {
        // The inner block closes the stream, which flushes it, before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return Failure{"objects: cannot write " + temporary.string()};
        }
    }
    std::filesystem::rename(temporary, final_path, ec);
    if (ec) {
        return Failure{"objects: cannot store " + final_path.string() + ": " + ec.message()};
    }
    return success();
}

std::optional<std::string> ObjectStore::get(const std::string& key) const {
    if (!valid_key(key)) {
        return std::nullopt;
    }
    std::ifstream in(folder_ / key, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // An empty object gives an empty string, distinct from the nullopt of a missing one.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<ObjectReader> ObjectStore::open(const std::string& key) const {
    if (!valid_key(key)) {
        return std::nullopt;
    }
    // Opened at the end so that tellg gives the size; `ObjectReader::read` seeks before each read,
    // so the starting position does not matter.
    auto in = std::make_unique<std::ifstream>(folder_ / key, std::ios::binary | std::ios::ate);
    if (!*in) {
        return std::nullopt;
    }
    // The size of what was opened: a later rename over the key does not change it.
    const auto end = in->tellg();
    if (end < 0) {
        return std::nullopt;
    }
    return ObjectReader(std::move(in), static_cast<std::uint64_t>(end));
}

}  // namespace devserver
