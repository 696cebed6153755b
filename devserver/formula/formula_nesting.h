#pragma once

#include <string>

namespace devserver {

// How deep a formula may nest: how many parentheses, a group's or a function call's, may
// be open at once. Excel itself allows 64 levels of nested functions, and no formula a
// person writes comes near; the bound keeps every recursive reading of a formula far
// from the end of its thread's stack. The interface's formula check holds the same limit
// with the same message (features/schemas/domain/formulaNesting.ts).
inline constexpr int kFormulaNestingLimit = 64;

// The fault of a formula nested past the limit, as the designer words it.
std::string formula_nesting_message();

}  // namespace devserver
