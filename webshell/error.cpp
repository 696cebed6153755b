/*
 * Builds error chains and escapes text for messages. The message constructor gives an error a
 * fresh identity that its copies share; wrap puts a new error in front of its cause, and is walks
 * from the outermost error inward.
 */
#include "webshell/error.h"

#include <array>
#include <cstdio>

namespace webshell {

Error::Error(std::string message) : message_(std::move(message)), identity_(std::make_shared<Identity>()) {}

Error Error::sentinel(std::string message) {
    return Error(std::move(message));
}

Error Error::wrap(std::string message, Error cause) {
    Error err(std::move(message));
    err.cause_ = std::make_shared<const Error>(std::move(cause));
    return err;
}

bool Error::is(const Error& target) const noexcept {
    // Identities are compared, not texts: if A wraps B and B wraps the sentinel S, A.is(S) matches
    // on the third step, while two errors built separately with equal messages do not match.
    for (const Error* e = this; e != nullptr; e = e->cause_.get()) {
        if (e->identity_ == target.identity_) {
            return true;
        }
    }
    return false;
}

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test;
        // the cast lets UTF-8 text through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\v':
                out += "\\v";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    std::array<char, 8> buf{};
                    // Byte 0x1b becomes \x1b: four characters and the terminator, within the
                    // buffer of eight.
                    std::snprintf(buf.data(), buf.size(), "\\x%02x", c);
                    out += buf.data();
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace webshell
