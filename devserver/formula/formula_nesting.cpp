/*
 * Words the nesting refusal, taking its number from the limit constant itself.
 */
#include "devserver/formula/formula_nesting.h"

namespace devserver {

std::string formula_nesting_message() {
    return "la fórmula anida más de " + std::to_string(kFormulaNestingLimit) +
           " niveles de paréntesis y funciones; simplifícala";
}

}  // namespace devserver
