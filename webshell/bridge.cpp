/*
 * Translates between the page's JSON texts and the host's typed calls, answers and events. A call
 * text goes through parseCall, the resulting Call is looked up in OperationTable, and the
 * operation's Result goes back through encodeReply. Bad input comes back as an Error value, so a
 * caller checks ok() before using a result.
 */
#include "webshell/bridge.h"

namespace webshell {
namespace {

std::string dump(const Json& value) {
    // Replacing bad UTF-8 keeps one odd byte from an event stream or a file
    // name from losing the whole answer.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Result<Call> parseCall(std::string_view message) {
    // The last argument turns exceptions off: broken JSON yields a discarded value, which the
    // check below turns into an Error.
    Json parsed = Json::parse(message, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return Error("webshell: malformed call message");
    }
    const auto name = parsed.find("name");
    if (name == parsed.end() || !name->is_string()) {
        return Error("webshell: call without an operation name");
    }
    const auto& full = name->get_ref<const std::string&>();
    // For "demo.Notes.Add" the last dot is at index 10, giving "demo.Notes" and "Add"; ".Add" and
    // "demo." are refused because one half would be empty.
    const auto dot = full.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == full.size()) {
        return Error("webshell: invalid operation name " + quote(full));
    }
    Call call{full.substr(0, dot), full.substr(dot + 1), Json::array()};
    // A missing "args" keeps the empty array set above.
    if (const auto args = parsed.find("args"); args != parsed.end()) {
        if (!args->is_array()) {
            return Error("webshell: call arguments must be an array");
        }
        call.args = std::move(*args);
    }
    return call;
}

std::string encodeReply(const Result<Json>& outcome) {
    if (outcome.ok()) {
        return dump(Json{{"value", outcome.value()}});
    }
    return dump(Json{{"error", outcome.error().message()}});
}

std::string encodeEventBatch(const std::vector<PageEvent>& events) {
    Json batch = Json::array();
    for (const auto& event : events) {
        batch.push_back(Json::array({event.name, event.data}));
    }
    // JSON is a JavaScript expression, so the batch is passed as a literal;
    // the runtime may not be there yet on a page still loading.
    return "window.__webshellDeliver&&window.__webshellDeliver(" + dump(batch) + ")";
}

void OperationTable::add(Service& service) {
    const std::string prefix = service.serviceName() + ".";
    for (auto& [name, op] : service.operations()) {
        // A later registration under the same full name replaces the earlier one.
        operations_[prefix + name] = std::move(op);
    }
}

void OperationTable::add(const std::string& service, const std::string& operation, Operation op) {
    operations_[service + "." + operation] = std::move(op);
}

Result<Operation> OperationTable::find(const Call& call) const {
    const std::string full = call.service + "." + call.operation;
    if (const auto it = operations_.find(full); it != operations_.end()) {
        return it->second;
    }
    const std::string prefix = call.service + ".";
    // Keys are sorted, so the first key not below "demo.Notes." belongs to that service if any
    // does; this tells an unknown operation from an unknown service.
    const auto next = operations_.lower_bound(prefix);
    if (next == operations_.end() || next->first.compare(0, prefix.size(), prefix) != 0) {
        return Error("webshell: unknown service " + quote(call.service));
    }
    return Error("webshell: unknown operation " + quote(call.operation) + " of service " +
                 quote(call.service));
}

}  // namespace webshell
