// Ed25519 verification of release files against the key built into the
// program. Keys travel as PEM ("-----BEGIN PUBLIC KEY-----", the
// SubjectPublicKeyInfo form OpenSSL and Node write); signatures as base64.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "webshell/error.h"

namespace webshell::updater {

using PublicKey = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;

// The raw key inside a PEM block; anything but one Ed25519 public key fails
// with "updater: invalid public key: ...".
[[nodiscard]] Result<PublicKey> parsePublicKeyPem(std::string_view pem);

// Standard base64 (padding required, no line breaks) of exactly 64 bytes.
[[nodiscard]] std::optional<Signature> parseSignatureBase64(std::string_view text);

// True only when `signature` is a valid Ed25519 signature of `message` by `key`.
[[nodiscard]] bool verifySignature(const PublicKey& key, std::span<const unsigned char> message,
                                   const Signature& signature);

// Bytes from standard base64 (padding required); none on any other character.
[[nodiscard]] std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace webshell::updater
