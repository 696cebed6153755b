// The message protocol between the page runtime and the shell, free of any
// platform type so it can be tested on its own.
//
// A call from the page is one JSON text: {"name": "demo.Notes.Add",
// "args": ["Ana"]}. The answer is {"value": <json>} or {"error": "<message>"};
// the runtime resolves or rejects the page's promise with it. Page events go
// the other way in batches: [["sse:status", "connected"], ...].
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshell/service.h"

namespace webshell {

struct Call {
    std::string service;    // "demo.Notes"
    std::string operation;  // "Add"
    Json args;              // always an array
};

// Parses the page's call message; the name's last dot separates the service
// from the operation.
[[nodiscard]] Result<Call> parseCall(std::string_view message);

// The page-facing answer text for an operation's outcome. Invalid UTF-8 in
// strings is replaced rather than failing the answer.
[[nodiscard]] std::string encodeReply(const Result<Json>& outcome);

struct PageEvent {
    std::string name;
    Json data;
};

// One script that hands a batch of events to the runtime, in order.
[[nodiscard]] std::string encodeEventBatch(const std::vector<PageEvent>& events);

// The operations of all bound services, by "service.operation".
class OperationTable {
public:
    void add(Service& service);
    // Adds one operation of the shell itself (e.g. window controls).
    void add(const std::string& service, const std::string& operation, Operation op);

    // The operation, or an error naming what the page asked for.
    [[nodiscard]] Result<Operation> find(const Call& call) const;

private:
    std::map<std::string, Operation, std::less<>> operations_;
};

}  // namespace webshell
