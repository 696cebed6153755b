// Services: the native objects whose operations a page calls by name
// ("demo.Notes.Add"). An operation takes the page's arguments as a JSON
// array and answers a JSON value or an error; `bind` turns an ordinary member
// function into one, converting arguments and results with nlohmann::json.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "webshell/context.h"
#include "webshell/error.h"

namespace webshell {

using Json = nlohmann::json;
using Operation = std::function<Result<Json>(const Json& args)>;

class Shell;

// What a service offers the page, and the life-cycle hooks the shell calls.
class Service {
public:
    Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    Service(Service&&) = delete;
    Service& operator=(Service&&) = delete;
    virtual ~Service() = default;

    // The name the page uses before the operation's name, e.g. "demo.Notes".
    [[nodiscard]] virtual std::string serviceName() const = 0;
    // The operations, by their own name ("Add").
    [[nodiscard]] virtual std::map<std::string, Operation> operations() = 0;

    // Called on the main loop before the page loads; `appContext` is cancelled
    // when the application shuts down. `shell` outlives the service's use of it.
    virtual void startup(const Context& /*appContext*/, Shell& /*shell*/) {}
    // Called once while the application shuts down, after the context ended.
    virtual void shutdown() {}
};

namespace detail {

template <typename T>
struct ResultTraits {
    static Result<Json> toJson(T&& value) { return Json(std::forward<T>(value)); }
};
template <typename T>
struct ResultTraits<Result<T>> {
    static Result<Json> toJson(Result<T>&& r) {
        if (!r.ok()) {
            return r.error();
        }
        return Json(std::move(r).value());
    }
};

template <typename Tuple, std::size_t... I>
std::optional<Error> decodeArgs(const Json& args, Tuple& out, std::index_sequence<I...> /*unused*/) {
    std::optional<Error> failure;
    [[maybe_unused]] auto one = [&](auto& slot, std::size_t index) {
        if (failure) {
            return;
        }
        try {
            args.at(index).get_to(slot);
        } catch (const Json::exception& e) {
            failure = Error("webshell: argument " + std::to_string(index + 1) + " is invalid: " + e.what());
        }
    };
    (one(std::get<I>(out), I), ...);
    return failure;
}

}  // namespace detail

// Wraps `method` of `self` as an operation. The page must pass exactly as many
// arguments as the method takes; each is converted from JSON. A method may
// return void, a JSON-convertible value, or Result<value>.
template <typename C, typename R, typename... A>
Operation bind(C* self, R (C::*method)(A...)) {
    return [self, method](const Json& args) -> Result<Json> {
        if (!args.is_array() || args.size() != sizeof...(A)) {
            return Error("webshell: expected " + std::to_string(sizeof...(A)) + " argument(s), got " +
                         std::to_string(args.is_array() ? args.size() : 0));
        }
        std::tuple<std::decay_t<A>...> decoded;
        if (auto err = detail::decodeArgs(args, decoded, std::index_sequence_for<A...>{})) {
            return *err;
        }
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&... a) { (self->*method)(a...); }, decoded);
            return Json(nullptr);
        } else {
            return detail::ResultTraits<R>::toJson(
                std::apply([&](auto&... a) { return (self->*method)(a...); }, decoded));
        }
    };
}

}  // namespace webshell
