/*
 * Derives salted password hashes and checks passwords against them. Hashing writes the scheme,
 * iteration count and salt beside the hash, and checking reads them back to repeat the same
 * derivation.
 */
#include "devserver/auth/passwords.h"

#include <charconv>

#include "devserver/common/crypto.h"

namespace devserver {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

}  // namespace

std::string hash_password(std::string_view password, int iterations) {
    // A new salt per call, so equal passwords give different stored texts.
    const std::string salt = crypto::random_bytes(kSaltBytes);
    const std::string hash = crypto::pbkdf2_sha256(password, salt, iterations, kHashBytes);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + crypto::hex(salt) + "$" +
           crypto::hex(hash);
}

bool verify_password(std::string_view password, std::string_view stored) {
    const auto first = stored.find('$');
    // A missing separator carries npos forward, so testing third covers all three. In
    // "pbkdf2-sha256$1000$ab$cd" they fall at 13, 18 and 21, and the count is the 4 characters
    // from 14.
    const auto second = first == std::string_view::npos ? first : stored.find('$', first + 1);
    const auto third = second == std::string_view::npos ? second : stored.find('$', second + 1);
    if (third == std::string_view::npos || stored.substr(0, first) != kScheme) {
        return false;
    }
    const auto count_text = stored.substr(first + 1, second - first - 1);
    int iterations = 0;
    const auto [ptr, ec] =
        std::from_chars(count_text.data(), count_text.data() + count_text.size(), iterations);
    // The whole field has to be a number: "1000x" and a value too large for int both fail.
    if (ec != std::errc{} || ptr != count_text.data() + count_text.size() || iterations < 1) {
        return false;
    }
    const auto salt = crypto::unhex(stored.substr(second + 1, third - second - 1));
    const auto expected = crypto::unhex(stored.substr(third + 1));
    // An empty hash would match an empty derivation for any password.
    if (!salt || !expected || expected->empty()) {
        return false;
    }
    const std::string actual = crypto::pbkdf2_sha256(password, *salt, iterations, expected->size());
    return crypto::equal_constant_time(actual, *expected);
}

}  // namespace devserver
