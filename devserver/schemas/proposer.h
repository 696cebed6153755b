#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

// What the schema assistant answers: a definition in wire form, the adjustments it
// made to get there, and its explanation in pieces, streamed one by one.
struct Proposal {
    nlohmann::json definition;
    std::vector<std::string> fixes;
    std::vector<std::string> explanation;
};

struct ProposalFailure {
    std::string message;  // Spanish, shown to the user as it stands
};

using ProposalOutcome = std::variant<Proposal, ProposalFailure>;

// The rule-based assistant. Without `current` (null or without tables) it builds a
// schema from the business tables the request names (ventas, clientes, productos,
// inventario, empleados, pedidos, facturas, proveedores), adding the ones they cannot
// do without. With `current` it applies the request's edits to it ("agrega una tabla
// de proveedores", "agrega la columna email a clientes", "quita la tabla X", "quita la
// columna Y de X") and keeps everything else as sent. Either way the result is
// repaired until the designer accepts it. A request it cannot read and no schema to
// rework fail with a message saying what it understands.
ProposalOutcome propose_schema(std::string_view request, const nlohmann::json& current);

}  // namespace devserver
