/*
 * Holds the fixed Spanish vocabulary and the ready-made tables used to interpret a schema request
 * by rules. request_words folds a request and cuts it into words, which the verb, filler and
 * blueprint lookups then classify by exact match. The lists are written in lower case without
 * accents, so a word has to be folded before it is looked up. Tables outside the blueprints can
 * take their column types from column_type_for, which judges by name alone.
 */
#include "devserver/schemas/proposal_rules.h"

#include <algorithm>
#include <array>

#include "devserver/common/text.h"
#include "devserver/schemas/definition_text.h"

namespace devserver {

namespace {

template <std::size_t N>
bool among(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool starts_with_any(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; });
}

// Each entry gives a table, its purpose, the request words that call for it, its columns and a
// list of related tables. That last list holds only some of the tables its columns point at:
// ventas names clientes and productos but not empleados, although empleado_id points there.
std::vector<Blueprint> build() {
    using C = BlueprintColumn;
    // A column is name, type, formula and the table it points at, with "" where the last two do
    // not apply. Formulas refer to columns of their own table by exact name, so renaming a column
    // means changing them too; in facturas, total even uses impuesto, which is itself calculated.
    return {
        {"clientes",
         "Guarda a quién le vendes y cómo contactarlo.",
         {"cliente", "clientes", "comprador", "compradores"},
         {C{"id", "integer", "", ""}, C{"nombre", "string", "", ""}, C{"email", "string", "", ""},
          C{"telefono", "string", "", ""}, C{"ciudad", "string", "", ""}},
         {}},
        {"proveedores",
         "Guarda a quién le compras y cómo contactarlo.",
         {"proveedor", "proveedores", "suministro", "suministros"},
         {C{"id", "integer", "", ""}, C{"nombre", "string", "", ""}, C{"contacto", "string", "", ""},
          C{"email", "string", "", ""}, C{"telefono", "string", "", ""}},
         {}},
        {"empleados",
         "Registra al personal, su puesto y su salario; el salario anual se calcula solo.",
         {"empleado", "empleados", "personal", "trabajador", "trabajadores", "vendedor", "vendedores",
          "nomina", "nominas", "colaborador", "colaboradores"},
         {C{"id", "integer", "", ""}, C{"nombre", "string", "", ""}, C{"puesto", "string", "", ""},
          C{"fecha_ingreso", "string", "", ""}, C{"salario_mensual", "decimal", "", ""},
          C{"salario_anual", "decimal", "{salario_mensual}*12", ""}},
         {}},
        {"productos",
         "Es el catálogo de lo que vendes, con precio, costo y el margen calculado.",
         {"producto", "productos", "articulo", "articulos", "catalogo", "mercancia", "mercancias"},
         {C{"id", "integer", "", ""}, C{"nombre", "string", "", ""}, C{"categoria", "string", "", ""},
          C{"proveedor_id", "integer", "", "proveedores"}, C{"precio_unitario", "decimal", "", ""},
          C{"costo_unitario", "decimal", "", ""},
          C{"margen", "decimal", "ROUND({precio_unitario}-{costo_unitario}, 2)", ""}},
         {}},
        {"inventario",
         "Lleva las existencias de cada producto por almacén y avisa cuándo reponer.",
         {"inventario", "inventarios", "stock", "existencia", "existencias", "almacen", "almacenes", "bodega",
          "bodegas"},
         {C{"id", "integer", "", ""}, C{"producto_id", "integer", "", "productos"},
          C{"almacen", "string", "", ""}, C{"existencias", "integer", "", ""},
          C{"stock_minimo", "integer", "", ""},
          C{"reponer", "string", "IF({existencias}<={stock_minimo}, \"SI\", \"NO\")", ""}},
         {"productos"}},
        {"pedidos",
         "Registra lo que piden los clientes, su estado y su total.",
         {"pedido", "pedidos", "orden", "ordenes"},
         {C{"id", "integer", "", ""}, C{"fecha", "string", "", ""},
          C{"cliente_id", "integer", "", "clientes"}, C{"producto_id", "integer", "", "productos"},
          C{"cantidad", "integer", "", ""}, C{"precio_unitario", "decimal", "", ""},
          C{"total", "decimal", "{cantidad}*{precio_unitario}", ""}, C{"estado", "string", "", ""}},
         {"clientes", "productos"}},
        {"ventas",
         "Registra cada venta: quién compró, qué producto, cuántas unidades y el total con descuento.",
         {"venta", "ventas", "vender", "vendo", "vendemos", "vendidos", "vendidas"},
         {C{"id", "integer", "", ""}, C{"fecha", "string", "", ""},
          C{"cliente_id", "integer", "", "clientes"}, C{"producto_id", "integer", "", "productos"},
          C{"empleado_id", "integer", "", "empleados"}, C{"cantidad", "integer", "", ""},
          C{"precio_unitario", "decimal", "", ""}, C{"descuento", "decimal", "", ""},
          C{"total", "decimal", "ROUND({cantidad}*{precio_unitario}*(1-{descuento}), 2)", ""}},
         {"clientes", "productos"}},
        {"facturas",
         "Registra lo facturado a cada cliente con su impuesto y total calculados.",
         {"factura", "facturas", "facturacion", "facturar"},
         {C{"id", "integer", "", ""}, C{"numero", "string", "", ""}, C{"fecha", "string", "", ""},
          C{"cliente_id", "integer", "", "clientes"}, C{"pedido_id", "integer", "", "pedidos"},
          C{"subtotal", "decimal", "", ""}, C{"tasa_impuesto", "decimal", "", ""},
          C{"impuesto", "decimal", "ROUND({subtotal}*{tasa_impuesto}, 2)", ""},
          C{"total", "decimal", "{subtotal}+{impuesto}", ""}},
         {"clientes"}},
    };
}

// Upper-case letters do not count, so the text must be folded first. Bytes from 0x80 up belong to
// multibyte UTF-8 characters and stay inside the word; the cast is needed because a signed char
// would make them negative.
bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// Built on the first call and kept until the program ends, so the Blueprint pointers returned by
// the lookups below stay valid.
const std::vector<Blueprint>& blueprints() {
    static const std::vector<Blueprint> all = build();
    return all;
}

// Compares the word as given, against each entry's word list rather than its table name: "bodega"
// leads to inventario and "vendo" to ventas. nullptr means that no entry claims the word.
const Blueprint* blueprint_for_word(std::string_view word) {
    for (const auto& blueprint : blueprints()) {
        if (std::find(blueprint.words.begin(), blueprint.words.end(), word) != blueprint.words.end()) {
            return &blueprint;
        }
    }
    return nullptr;
}

const Blueprint* blueprint_for_table(std::string_view name) {
    const auto folded = text::fold(text::trim(name));
    for (const auto& blueprint : blueprints()) {
        // Both sides are reduced to the singular, so "proveedor" finds proveedores. The request
        // words play no part: a table called "stock" does not match inventario.
        if (folded == blueprint.table || singular_of(folded) == singular_of(blueprint.table)) {
            return &blueprint;
        }
    }
    return nullptr;
}

// Punctuation that parts a list or a sentence stays as a "," entry: "agrega ventas; clientes"
// gives "agrega", "ventas", ",", "clientes". Spaces and other signs only end a word.
std::vector<std::string> request_words(std::string_view request) {
    const auto folded = text::fold(request);
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        // Runs of spaces would otherwise add empty words. The clear() matters because a moved-from
        // string has no specified content.
        if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    };
    for (const char c : folded) {
        if (is_word_byte(c)) {
            word += c;
            continue;
        }
        // The word goes in before its separator, which keeps the order of the text.
        flush();
        // Each mark adds its own entry, so "3.5" becomes "3", ",", "5" and an ellipsis of three
        // dots adds three.
        if (c == ',' || c == ';' || c == '.' || c == '\n') {
            words.emplace_back(",");
        }
    }
    // The last word may have nothing after it to end it.
    flush();
    return words;
}

// Nothing is stemmed, so each verb form needs its own entry. Wishes such as "quiero" and
// "necesito" count as adding.
bool is_add_verb(std::string_view word) {
    static constexpr std::array<std::string_view, 34> kAdd{
        "agrega",  "agregar", "agregale", "agregue",  "agregues", "anade",   "anadir", "anadele", "anada",
        "incluye", "incluir", "incluyas", "crea",     "crear",    "creame",  "pon",    "poner",   "ponle",
        "mete",    "meter",   "quiero",   "necesito", "genera",   "generar", "disena", "disenar", "arma",
        "armar",   "suma",    "sumale",   "hazme",    "haz",      "dame",    "propon"};
    return among(kAdd, word);
}

bool is_remove_verb(std::string_view word) {
    static constexpr std::array<std::string_view, 17> kRemove{
        "quita",   "quitar",  "quitale", "elimina", "eliminar", "eliminale", "borra",    "borrar",  "borrale",
        "remueve", "remover", "saca",    "sacar",   "sacale",   "suprime",   "suprimir", "descarta"};
    return among(kRemove, word);
}

// Includes the "," that request_words puts in for punctuation, so separators pass as filler too.
bool is_filler(std::string_view word) {
    static constexpr std::array<std::string_view, 30> kFiller{
        "a",   "al",  "en",   "para",    "de",     "del",    "la",    "las",   "el",      "los",
        "un",  "una", "unos", "unas",    "tabla",  "tablas", "nueva", "nuevo", "llamada", "llamado",
        "con", "y",   "e",    "tambien", "ademas", "otra",   "otro",  "mi",    "mis",     ","};
    return among(kFiller, word);
}

// Tests the integer names first, then the decimal ones, and leaves the rest as string: cliente_id
// is integer, precio_unitario decimal, fecha string. The name should be in lower case, as the
// prefixes are.
std::string column_type_for(std::string_view name) {
    if (name == "id" || (name.size() > 3 && name.substr(name.size() - 3) == "_id") ||
        starts_with_any(name,
                        {"cantidad", "existencias", "stock", "unidades", "edad", "dias", "piezas", "id_"})) {
        return "integer";
    }
    // A prefix need not end at a word boundary, so "totales" is decimal just like "total".
    if (starts_with_any(name, {"precio", "costo", "monto", "importe", "total", "subtotal", "salario",
                               "sueldo", "descuento", "tasa", "impuesto", "iva", "saldo", "margen", "peso",
                               "comision", "presupuesto", "valor"})) {
        return "decimal";
    }
    return "string";
}

}  // namespace devserver
