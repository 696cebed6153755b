// The function catalogue as data: one row per function. Spanish aliases are the names
// of the Spanish edition of Excel, so users can write formulas as their Excel shows
// them; the designer stores the canonical English name.
#include "devserver/formula/formula_functions.h"

#include <map>

#include "devserver/common/text.h"

namespace devserver {

namespace {

// The category labels the rows below share. They reach the JSON unchanged as "category", so
// rewording one changes what its readers see, and a reader that groups by this text depends on
// every row of a group using the same constant.
constexpr const char* kLogic = "Lógicas";
constexpr const char* kText = "Texto";
constexpr const char* kMath = "Matemáticas";
constexpr const char* kRounding = "Redondeo";
constexpr const char* kDates = "Fecha y hora";
constexpr const char* kInfo = "Información";
constexpr const char* kChoice = "Búsqueda";

// Stands for "no upper bound" in max_args and goes out in the JSON as -1. Code that checks an
// argument count must test for it before comparing: with SUM and 3 arguments, a plain 3 > max_args
// would be 3 > -1 and refuse a valid call. The lower bound still holds for these rows, so IFS
// needs at least 2 arguments.
constexpr int kMany = -1;

// Fills each row by position, in the order FormulaFunction declares its members: name, aliases,
// category, returns, min_args, max_args, description. Reordering the struct means reordering every
// row, and swapped neighbours of the same type, such as the two bounds or category and returns,
// still compile. The IF row reads as alias SI, any result type, and 2 to 3 arguments.
std::vector<FormulaFunction> build() {
    // Row order matters twice: the JSON list keeps it, and find_formula_function lets a later row
    // win when two rows share a folded name. Empty braces in the second place mean that the
    // function has no other spelling, as with MIN or ABS. Equal bounds fix the count, so PI with 0
    // and 0 takes no arguments at all.
    return {
        // Logic
        {"IF",
         {"SI"},
         kLogic,
         "any",
         2,
         3,
         "Devuelve un valor si la condición es verdadera y otro si es falsa."},
        {"IFERROR",
         {"SI.ERROR"},
         kLogic,
         "any",
         2,
         2,
         "Devuelve el valor indicado si la expresión da error; si no, el resultado de la expresión."},
        {"IFNA", {"SI.ND"}, kLogic, "any", 2, 2, "Devuelve el valor indicado si la expresión da #N/A."},
        {"IFS",
         {"SI.CONJUNTO"},
         kLogic,
         "any",
         2,
         kMany,
         "Comprueba condiciones en orden y devuelve el valor de la primera verdadera."},
        {"SWITCH",
         {"CAMBIAR"},
         kLogic,
         "any",
         3,
         kMany,
         "Compara un valor con una lista y devuelve el resultado de la primera coincidencia."},
        {"AND", {"Y"}, kLogic, "bool", 1, kMany, "Verdadero si todas las condiciones son verdaderas."},
        {"OR", {"O"}, kLogic, "bool", 1, kMany, "Verdadero si alguna de las condiciones es verdadera."},
        {"NOT", {"NO"}, kLogic, "bool", 1, 1, "Invierte el valor lógico de la condición."},
        {"XOR",
         {"XO"},
         kLogic,
         "bool",
         1,
         kMany,
         "Verdadero si un número impar de condiciones es verdadero."},

        // Text
        {"CONCATENATE", {"CONCATENAR"}, kText, "text", 1, kMany, "Une varios textos en uno solo."},
        {"CONCAT", {}, kText, "text", 1, kMany, "Une varios textos en uno solo."},
        {"TEXTJOIN",
         {"UNIRCADENAS"},
         kText,
         "text",
         3,
         kMany,
         "Une textos con un separador, omitiendo o no los vacíos."},
        {"LEFT", {"IZQUIERDA"}, kText, "text", 1, 2, "Devuelve los primeros caracteres de un texto."},
        {"RIGHT", {"DERECHA"}, kText, "text", 1, 2, "Devuelve los últimos caracteres de un texto."},
        {"MID",
         {"EXTRAE"},
         kText,
         "text",
         3,
         3,
         "Devuelve los caracteres de un texto a partir de una posición."},
        {"LEN", {"LARGO"}, kText, "number", 1, 1, "Devuelve el número de caracteres de un texto."},
        {"LOWER", {"MINUSC"}, kText, "text", 1, 1, "Pasa un texto a minúsculas."},
        {"UPPER", {"MAYUSC"}, kText, "text", 1, 1, "Pasa un texto a mayúsculas."},
        {"PROPER", {"NOMPROPIO"}, kText, "text", 1, 1, "Pone en mayúscula la primera letra de cada palabra."},
        {"TRIM",
         {"ESPACIOS"},
         kText,
         "text",
         1,
         1,
         "Quita los espacios del principio y del final y deja uno solo entre palabras."},
        {"CLEAN", {"LIMPIAR"}, kText, "text", 1, 1, "Quita los caracteres no imprimibles de un texto."},
        {"SUBSTITUTE", {"SUSTITUIR"}, kText, "text", 3, 4, "Reemplaza un texto por otro dentro de un texto."},
        {"REPLACE",
         {"REEMPLAZAR"},
         kText,
         "text",
         4,
         4,
         "Reemplaza parte de un texto, indicada por posición y largo, por otro texto."},
        {"FIND",
         {"ENCONTRAR"},
         kText,
         "number",
         2,
         3,
         "Devuelve la posición de un texto dentro de otro, distinguiendo mayúsculas."},
        {"SEARCH",
         {"HALLAR"},
         kText,
         "number",
         2,
         3,
         "Devuelve la posición de un texto dentro de otro, sin distinguir mayúsculas."},
        {"TEXT", {"TEXTO"}, kText, "text", 2, 2, "Da formato a un número o fecha como texto."},
        {"VALUE", {"VALOR"}, kText, "number", 1, 1, "Convierte en número un texto que representa un número."},
        {"REPT", {"REPETIR"}, kText, "text", 2, 2, "Repite un texto el número de veces indicado."},
        {"EXACT", {"IGUAL"}, kText, "bool", 2, 2, "Verdadero si dos textos son exactamente iguales."},
        {"CHAR", {"CARACTER"}, kText, "text", 1, 1, "Devuelve el carácter de un código numérico."},
        {"CODE", {"CODIGO"}, kText, "number", 1, 1, "Devuelve el código numérico del primer carácter."},

        // Maths
        {"SUM", {"SUMA"}, kMath, "number", 1, kMany, "Suma los valores."},
        {"PRODUCT", {"PRODUCTO"}, kMath, "number", 1, kMany, "Multiplica los valores."},
        {"AVERAGE", {"PROMEDIO"}, kMath, "number", 1, kMany, "Devuelve el promedio de los valores."},
        {"MIN", {}, kMath, "number", 1, kMany, "Devuelve el menor de los valores."},
        {"MAX", {}, kMath, "number", 1, kMany, "Devuelve el mayor de los valores."},
        {"MEDIAN", {"MEDIANA"}, kMath, "number", 1, kMany, "Devuelve la mediana de los valores."},
        {"COUNT", {"CONTAR"}, kMath, "number", 1, kMany, "Cuenta cuántos de los valores son números."},
        {"COUNTA", {"CONTARA"}, kMath, "number", 1, kMany, "Cuenta cuántos de los valores no están vacíos."},
        {"ABS", {}, kMath, "number", 1, 1, "Devuelve el valor absoluto de un número."},
        {"POWER", {"POTENCIA"}, kMath, "number", 2, 2, "Eleva un número a una potencia."},
        {"SQRT", {"RAIZ"}, kMath, "number", 1, 1, "Devuelve la raíz cuadrada de un número."},
        {"MOD", {"RESIDUO"}, kMath, "number", 2, 2, "Devuelve el resto de una división."},
        {"QUOTIENT", {"COCIENTE"}, kMath, "number", 2, 2, "Devuelve la parte entera de una división."},
        {"SIGN", {"SIGNO"}, kMath, "number", 1, 1, "Devuelve 1, 0 o -1 según el signo del número."},
        {"EXP", {}, kMath, "number", 1, 1, "Devuelve e elevado a un número."},
        {"LN", {}, kMath, "number", 1, 1, "Devuelve el logaritmo natural de un número."},
        {"LOG",
         {},
         kMath,
         "number",
         1,
         2,
         "Devuelve el logaritmo de un número en la base indicada (10 si se omite)."},
        {"LOG10", {}, kMath, "number", 1, 1, "Devuelve el logaritmo en base 10 de un número."},
        {"PI", {}, kMath, "number", 0, 0, "Devuelve el número pi."},

        // Rounding
        {"ROUND", {"REDONDEAR"}, kRounding, "number", 2, 2, "Redondea un número a los decimales indicados."},
        {"ROUNDUP",
         {"REDONDEAR.MAS"},
         kRounding,
         "number",
         2,
         2,
         "Redondea un número hacia arriba, alejándolo de cero."},
        {"ROUNDDOWN",
         {"REDONDEAR.MENOS"},
         kRounding,
         "number",
         2,
         2,
         "Redondea un número hacia abajo, acercándolo a cero."},
        {"INT",
         {"ENTERO"},
         kRounding,
         "number",
         1,
         1,
         "Redondea un número hacia abajo hasta el entero más próximo."},
        {"TRUNC", {"TRUNCAR"}, kRounding, "number", 1, 2, "Quita los decimales de un número sin redondear."},
        {"MROUND", {"REDOND.MULT"}, kRounding, "number", 2, 2, "Redondea un número al múltiplo indicado."},
        {"CEILING",
         {"MULTIPLO.SUPERIOR"},
         kRounding,
         "number",
         2,
         2,
         "Redondea un número hacia arriba hasta el múltiplo indicado."},
        {"FLOOR",
         {"MULTIPLO.INFERIOR"},
         kRounding,
         "number",
         2,
         2,
         "Redondea un número hacia abajo hasta el múltiplo indicado."},
        {"EVEN",
         {"REDONDEA.PAR"},
         kRounding,
         "number",
         1,
         1,
         "Redondea un número hacia arriba hasta el par más próximo."},
        {"ODD",
         {"REDONDEA.IMPAR"},
         kRounding,
         "number",
         1,
         1,
         "Redondea un número hacia arriba hasta el impar más próximo."},

        // Dates and times
        {"TODAY", {"HOY"}, kDates, "date", 0, 0, "Devuelve la fecha de hoy."},
        {"NOW", {"AHORA"}, kDates, "date", 0, 0, "Devuelve la fecha y la hora actuales."},
        {"DATE", {"FECHA"}, kDates, "date", 3, 3, "Forma una fecha a partir del año, el mes y el día."},
        {"TIME", {"NSHORA"}, kDates, "date", 3, 3, "Forma una hora a partir de horas, minutos y segundos."},
        {"DATEVALUE",
         {"FECHANUMERO"},
         kDates,
         "date",
         1,
         1,
         "Convierte en fecha un texto que representa una fecha."},
        {"YEAR", {"AÑO"}, kDates, "number", 1, 1, "Devuelve el año de una fecha."},
        {"MONTH", {"MES"}, kDates, "number", 1, 1, "Devuelve el mes de una fecha, de 1 a 12."},
        {"DAY", {"DIA"}, kDates, "number", 1, 1, "Devuelve el día del mes de una fecha."},
        {"HOUR", {"HORA"}, kDates, "number", 1, 1, "Devuelve la hora de un valor de hora."},
        {"MINUTE", {"MINUTO"}, kDates, "number", 1, 1, "Devuelve los minutos de un valor de hora."},
        {"SECOND", {"SEGUNDO"}, kDates, "number", 1, 1, "Devuelve los segundos de un valor de hora."},
        {"WEEKDAY", {"DIASEM"}, kDates, "number", 1, 2, "Devuelve el día de la semana de una fecha."},
        {"WEEKNUM",
         {"NUM.DE.SEMANA"},
         kDates,
         "number",
         1,
         2,
         "Devuelve el número de semana del año de una fecha."},
        {"EDATE", {"FECHA.MES"}, kDates, "date", 2, 2, "Suma a una fecha el número de meses indicado."},
        {"EOMONTH",
         {"FIN.MES"},
         kDates,
         "date",
         2,
         2,
         "Devuelve el último día del mes, tantos meses antes o después de una fecha."},
        {"DATEDIF",
         {"SIFECHA"},
         kDates,
         "number",
         3,
         3,
         "Devuelve los días, meses o años entre dos fechas según la unidad indicada."},
        {"DAYS", {"DIAS"}, kDates, "number", 2, 2, "Devuelve los días entre dos fechas."},
        {"NETWORKDAYS",
         {"DIAS.LAB"},
         kDates,
         "number",
         2,
         3,
         "Devuelve los días laborables entre dos fechas."},
        {"WORKDAY",
         {"DIA.LAB"},
         kDates,
         "date",
         2,
         3,
         "Devuelve la fecha tras sumar el número de días laborables indicado."},
        {"YEARFRAC", {"FRAC.AÑO"}, kDates, "number", 2, 3, "Devuelve la fracción de año entre dos fechas."},

        // Information
        {"ISBLANK", {"ESBLANCO"}, kInfo, "bool", 1, 1, "Verdadero si el valor está vacío."},
        {"ISNUMBER", {"ESNUMERO"}, kInfo, "bool", 1, 1, "Verdadero si el valor es un número."},
        {"ISTEXT", {"ESTEXTO"}, kInfo, "bool", 1, 1, "Verdadero si el valor es un texto."},
        {"ISERROR", {"ESERROR"}, kInfo, "bool", 1, 1, "Verdadero si el valor es un error."},
        {"ISEVEN", {"ES.PAR"}, kInfo, "bool", 1, 1, "Verdadero si el número es par."},
        {"ISODD", {"ES.IMPAR"}, kInfo, "bool", 1, 1, "Verdadero si el número es impar."},
        {"N", {}, kInfo, "number", 1, 1, "Convierte un valor en número (los textos valen 0)."},

        // Choosing among the row's own values
        {"CHOOSE",
         {"ELEGIR"},
         kChoice,
         "any",
         2,
         kMany,
         "Devuelve el valor de la lista que indica la posición."},
    };
}

}  // namespace

// Turns one row into the object that formula_functions_json puts in its list. The keys are a
// contract with whoever reads the JSON and differ from the members in places: min_args goes out as
// "minArgs" and max_args as "maxArgs".
nlohmann::json FormulaFunction::to_json() const {
    // nlohmann reads this list as an object because each inner pair starts with a string; an entry
    // of another shape would turn the whole result into an array. The aliases become a JSON array,
    // which is empty for rows without any.
    return {{"name", name},        {"aliases", aliases},  {"category", category},      {"returns", returns},
            {"minArgs", min_args}, {"maxArgs", max_args}, {"description", description}};
}

// Hands out the one shared catalogue by reference. The vector is const and never grows, so
// pointers to its elements stay good for as long as the static lives, which is what the lookup
// table below relies on.
const std::vector<FormulaFunction>& formula_functions() {
    // Built on the first call rather than at program start, so code that runs during static
    // initialisation can already use it. The language makes concurrent first calls wait for a
    // single build.
    static const std::vector<FormulaFunction> catalogue = build();
    return catalogue;
}

// Looks the name up in a table built once from the catalogue, in which names and aliases are equal
// keys, so the caller gets the same row whichever spelling was used. Both " SI " and "IF" lead to
// the IF row, whose name member then gives the canonical form. The pointer refers to the shared
// catalogue: the caller doesn't own it and must not delete it.
const FormulaFunction* find_formula_function(std::string_view written) {
    // Folded name or alias -> function, later entries replacing earlier ones.
    static const std::map<std::string, const FormulaFunction*, std::less<>> table = [] {
        // Filled inside a lambda so that the finished table can be const and is built a single
        // time, on the first lookup. Calling formula_functions() from here also makes sure that
        // the catalogue exists before anything points into it.
        std::map<std::string, const FormulaFunction*, std::less<>> built;
        // The reference is essential: the table stores the address of the catalogue's own element.
        // Looping over copies would leave every entry pointing at an object that is gone after its
        // pass.
        for (const auto& function : formula_functions()) {
            // Assignment through [] replaces an existing key without any notice. If a row after IF
            // also listed "SI" as an alias, "SI" would lead to that later row while "IF" still led
            // to the first, so a new name or alias has to be checked against the ones already
            // present.
            built[text::fold(function.name)] = &function;
            for (const auto& alias : function.aliases) {
                // Aliases go through the same fold as names and are matched whole, never by
                // prefix: "DIA" leads to DAY and "DIAS" to DAYS.
                built[text::fold(alias)] = &function;
            }
        }
        return built;
    }();
    // The search key has to be folded exactly as the stored keys were, or nothing would match.
    // Trimming is needed on this side only, since the catalogue's own names carry no outer spaces.
    const auto found = table.find(text::fold(text::trim(written)));
    // An unknown name is an ordinary outcome here, so callers must test the pointer before using
    // it.
    return found == table.end() ? nullptr : found->second;
}

// Builds a new list on each call, so a caller may change the result without touching the
// catalogue.
nlohmann::json formula_functions_json() {
    // Starts as an explicit array because a default json value is null; an empty catalogue would
    // then give null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const auto& function : formula_functions()) {
        // Appending keeps the catalogue's order, so IF comes first and CHOOSE last.
        list.push_back(function.to_json());
    }
    return list;
}

}  // namespace devserver
