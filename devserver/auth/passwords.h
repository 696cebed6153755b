#pragma once

#include <string>
#include <string_view>

namespace devserver {

// "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX": the iteration count travels with the
// hash so it can be raised later without breaking stored passwords.
std::string hash_password(std::string_view password, int iterations);
bool verify_password(std::string_view password, std::string_view stored);

}  // namespace devserver
