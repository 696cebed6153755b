/*
 * Turns text keys and signatures into fixed-size arrays and checks files against them with
 * libsodium. Both parsers go through decodeBase64(), which accepts or rejects the whole text, and
 * then check the decoded length before copying. The resulting arrays are what verifySignature()
 * takes.
 */
#include "webshell/updater/signature.h"

#include <cstring>

#include <sodium.h>

namespace webshell::updater {
namespace {

// DER header of an Ed25519 SubjectPublicKeyInfo: SEQUENCE { SEQUENCE { OID
// 1.3.101.112 }, BIT STRING (32 bytes) }. Only the key follows it.
constexpr std::array<unsigned char, 12> kSpkiPrefix = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03,
                                                       0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";

// sodium_init() returns 0 the first time and 1 when already initialised, so only a negative value
// is a failure. The static runs it once, even with several threads.
bool sodiumReady() {
    static const bool kReady = sodium_init() >= 0;
    return kReady;
}

Error invalidKey(const std::string& why) {
    return Error("updater: invalid public key: " + why);
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    if (!sodiumReady()) {
        return std::nullopt;
    }
    // Four characters give at most 3 bytes: 88 characters make a 69-byte buffer, of which a
    // signature fills 64.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t written = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at a foreign character and still reports success, so
    // the place where it stopped has to be compared with the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &written, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

Result<PublicKey> parsePublicKeyPem(std::string_view pem) {
    const auto begin = pem.find(kBegin);
    const auto end = pem.find(kEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
        return invalidKey("not a PEM public key block");
    }
    std::string body;
    // decodeBase64() skips nothing, so the PEM line breaks have to go first.
    for (const char c : pem.substr(begin + kBegin.size(), end - begin - kBegin.size())) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
            body.push_back(c);
        }
    }
    const auto der = decodeBase64(body);
    if (!der) {
        return invalidKey("bad base64");
    }
    // The length test, 12 + 32 = 44, comes first so that memcmp() does not read past a short
    // string.
    if (der->size() != kSpkiPrefix.size() + 32 ||
        std::memcmp(der->data(), kSpkiPrefix.data(), kSpkiPrefix.size()) != 0) {
        return invalidKey("not an Ed25519 key");
    }
    PublicKey key{};
    std::memcpy(key.data(), der->data() + kSpkiPrefix.size(), key.size());
    return key;
}

std::optional<Signature> parseSignatureBase64(std::string_view text) {
    const auto raw = decodeBase64(text);
    Signature sig{};
    if (!raw || raw->size() != sig.size()) {
        return std::nullopt;
    }
    std::memcpy(sig.data(), raw->data(), sig.size());
    return sig;
}

bool verifySignature(const PublicKey& key, std::span<const unsigned char> message,
                     const Signature& signature) {
    return sodiumReady() &&
           crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace webshell::updater
