#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver::crypto {

// Bytes from the operating system's generator (OpenSSL's RAND_bytes).
std::string random_bytes(std::size_t count);

std::string hex(std::string_view bytes);
std::optional<std::string> unhex(std::string_view text);

// URL-safe base64 without padding, as used by the token parts.
std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

std::string sha256(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
std::string pbkdf2_sha256(std::string_view password, std::string_view salt, int iterations,
                          std::size_t length);

// Comparison whose duration does not depend on where the texts differ.
bool equal_constant_time(std::string_view a, std::string_view b);

// A random version 4 UUID in its usual text form.
std::string uuid4();

// A random text of `length` characters that reads well when typed: no 0/O or 1/l/I.
std::string readable_secret(std::size_t length);

}  // namespace devserver::crypto
