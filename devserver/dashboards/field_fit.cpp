/*
 * Judges what a field holds from the words of its name, by comparing them with fixed lists of
 * Spanish and English words. The yes-or-no tests each look for one word of their list, while the
 * two ranks also depend on the order of the lists or of the tests. The search for a readable name
 * goes further: it takes the code and joining words out of the key's name and looks for a text
 * field described by what is left. Nothing is kept between calls, and the field it returns is a
 * pointer into the entity passed in, valid for as long as that entity is.
 */
#include "devserver/dashboards/field_fit.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "devserver/analysis/spanish_text.h"

namespace devserver::dashboards {

namespace {

using analysis::FieldProfile;
using analysis::FieldRole;

// Words are compared through same_word instead of ==, so what counts as the same word is decided
// in one place for all the lists.
template <std::size_t N>
bool word_in(std::string_view word, const std::array<std::string_view, N>& choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](std::string_view choice) { return analysis::same_word(word, choice); });
}

// One matching word is enough, wherever it stands in the name. A field without name words matches
// nothing.
template <std::size_t N>
bool has_word(const FieldProfile& field, const std::array<std::string_view, N>& choices) {
    return std::any_of(field.name_words.begin(), field.name_words.end(),
                       [&](const std::string& word) { return word_in(word, choices); });
}

// In the order a table's headline amount is called by.
constexpr std::array<std::string_view, 19> kMoneyWords{
    "importe", "monto",   "total", "venta",    "ingreso", "facturacion", "facturado",
    "amount",  "revenue", "sales", "subtotal", "valor",   "neto",        "bruto",
    "pago",    "cobro",   "costo", "gasto",    "dinero"};
constexpr std::array<std::string_view, 17> kQuantityWords{
    "cantidad", "unidades", "unidad", "qty",  "quantity", "cant",       "piezas",     "bultos", "cajas",
    "kilos",    "kg",       "litros", "peso", "stock",    "existencia", "inventario", "units"};
// "unitario" alone is enough, so "Importe unitario" is taken as a unit price and not as money to
// add up.
constexpr std::array<std::string_view, 5> kUnitPriceWords{"precio", "price", "unitario", "unit", "pu"};
// Shares and rates are no amount to add up.
constexpr std::array<std::string_view, 8> kRateWords{"descuento", "porcentaje", "tasa",     "margen",
                                                     "ratio",     "percent",    "comision", "iva"};
// Serves twice: to recognise a code, and to strip these words from a key's name in
// identified_words.
constexpr std::array<std::string_view, 18> kCodeWords{
    "id",  "codigo", "code", "cod",   "sku",    "dni", "ruc",   "nit", "cuit",
    "rut", "uuid",   "nro",  "folio", "numero", "num", "clave", "ref", "referencia"};
constexpr std::array<std::string_view, 13> kCategoryWords{
    "categoria", "tipo",   "clase", "familia", "linea", "rubro",    "segmento",
    "grupo",     "genero", "marca", "seccion", "canal", "modalidad"};
constexpr std::array<std::string_view, 7> kProductWords{"producto", "articulo", "item",       "product",
                                                        "modelo",   "servicio", "descripcion"};
constexpr std::array<std::string_view, 12> kPlaceWords{"region",       "zona",       "ciudad",   "pais",
                                                       "departamento", "provincia",  "sucursal", "tienda",
                                                       "sede",         "territorio", "distrito", "local"};
constexpr std::array<std::string_view, 5> kCustomerWords{"cliente", "customer", "comprador", "socio",
                                                         "razon"};
constexpr std::array<std::string_view, 6> kNameWords{"nombre", "name",   "descripcion",
                                                     "razon",  "social", "denominacion"};
// Words that carry no meaning of their own, passed over when two names are compared: the "del" of
// "Nombre del cliente".
constexpr std::array<std::string_view, 6> kJoinWords{"de", "del", "la", "el", "los", "las"};

bool text_field(const FieldProfile& field) {
    return !field.numeric && field.role != FieldRole::kDate;
}

// The words of a code's name that say what it identifies: "Código de cliente" -> cliente.
std::vector<std::string> identified_words(const FieldProfile& key) {
    // Comes out empty for a name such as "Código" or "ID", which says nothing of what it
    // identifies. name_field_for can then rely only on a plain name field.
    std::vector<std::string> out;
    for (const auto& word : key.name_words) {
        if (!word_in(word, kCodeWords) && !word_in(word, kJoinWords)) {
            out.push_back(word);
        }
    }
    return out;
}

bool holds_word(const FieldProfile& field, const std::string& wanted) {
    return std::any_of(field.name_words.begin(), field.name_words.end(),
                       [&](const std::string& word) { return analysis::same_word(word, wanted); });
}

}  // namespace

// The exclusions come before the money words, so a name holding both kinds is not money: "Total
// unidades" has "total" but counts units. Fields that are not measures have no rank either.
std::optional<int> money_rank(const FieldProfile& field) {
    if (field.role != FieldRole::kMeasure || says_quantity(field) || says_unit_price(field) ||
        has_word(field, kRateWords)) {
        return std::nullopt;
    }
    // The loop runs over the list and not over the name, so the earliest list word wins wherever
    // it stands: "Venta total" gets 2 for "total", not 3 for "venta". Reordering the list changes
    // the ranks.
    for (std::size_t i = 0; i < kMoneyWords.size(); ++i) {
        if (holds_word(field, std::string(kMoneyWords[i]))) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

bool says_quantity(const FieldProfile& field) {
    return has_word(field, kQuantityWords);
}

bool says_unit_price(const FieldProfile& field) {
    return has_word(field, kUnitPriceWords);
}

bool says_code(const FieldProfile& field) {
    return has_word(field, kCodeWords);
}

bool says_category(const FieldProfile& field) {
    return has_word(field, kCategoryWords);
}

// The first list that matches decides, so "Tipo de cliente" ranks 0 for "tipo" although it also
// names a customer.
int category_rank(const FieldProfile& field) {
    if (says_category(field)) {
        return 0;
    }
    if (has_word(field, kProductWords)) {
        return 1;
    }
    if (has_word(field, kPlaceWords)) {
        return 2;
    }
    if (has_word(field, kCustomerWords)) {
        return 4;
    }
    // A name in none of the lists ranks after places but still ahead of customers.
    return 3;
}

// A field named after what the key identifies is returned as soon as it is met, so the first in
// field order wins. Plain name fields are only noted on the way, and count once the whole entity
// has been searched.
const FieldProfile* name_field_for(const FieldProfile& key, const analysis::EntityProfile& entity) {
    const auto identified = identified_words(key);
    const FieldProfile* plain_name = nullptr;
    std::size_t plain_names = 0;
    for (const auto& field : entity.fields) {
        // The key is left out by address and also by name, since the caller may pass a copy of the
        // field. Numbers, dates and other codes are no readable names.
        if (&field == &key || field.name == key.name || !text_field(field) || says_code(field)) {
            continue;
        }
        // Its words are those of what the key identifies, and perhaps "nombre": "Cliente",
        // "Nombre del cliente".
        const bool names_it =
            !identified.empty() &&
            std::all_of(identified.begin(), identified.end(),
                        [&](const std::string& word) { return holds_word(field, word); }) &&
            std::all_of(field.name_words.begin(), field.name_words.end(), [&](const std::string& word) {
                return std::any_of(identified.begin(), identified.end(),
                                   [&](const std::string& id) { return analysis::same_word(word, id); }) ||
                       word_in(word, kNameWords) || word_in(word, kJoinWords);
            });
        // For a code key, "Cliente" beside "Código cliente" is enough. When the key is itself
        // "Cliente", the other field must also hold a name word, as in "Nombre del cliente";
        // otherwise a mere variant of the key's own name would pass.
        if (names_it && (says_code(key) || has_word(field, kNameWords))) {
            return &field;
        }
        // Only a name: "Nombre", "Razón social".
        const bool only_name =
            !field.name_words.empty() &&
            std::all_of(field.name_words.begin(), field.name_words.end(), [&](const std::string& word) {
                return word_in(word, kNameWords) || word_in(word, kJoinWords);
            });
        // Not returned yet: a later field may name the key outright, and a second plain name, say
        // "Nombre" and then "Razón social", leaves the choice open, so the result is none.
        if (only_name) {
            plain_name = &field;
            ++plain_names;
        }
    }
    // A table's one "Nombre" names what its key identifies.
    return plain_names == 1 ? plain_name : nullptr;
}

}  // namespace devserver::dashboards
