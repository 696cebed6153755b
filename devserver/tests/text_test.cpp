// The text and formula libraries every area reads names and formulas with: the one fold,
// trimming and cuts that never split a character, and what a formula references and
// calls, read leniently.
#include "devserver/common/text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devserver/formula/formula_functions.h"
#include "devserver/formula/formula_parts.h"
#include "devserver/ingestion/field_names.h"

namespace devserver::testing {
namespace {

// Entity names compare through the fold too (SchemaGenerationNames); here, what it
// writes.
TEST(TextFold, CaseAndVowelAccentsGoButTheEnyeAndEverythingElseStay) {
    EXPECT_EQ(text::fold("Àlgebra ÊXITO Açúcar"), "algebra exito acucar");
    EXPECT_EQ(text::fold("AÑO Pingüino"), "año pinguino");
    EXPECT_EQ(text::fold("Ventas  2025-03"), "ventas  2025-03");  // spacing is the callers' own
    EXPECT_EQ(text::fold("Straße Ω €\xff"), "straße Ω €\xff");    // as written, a stray byte too
}

TEST(TextFold, ReviewFieldNamesFollowTheSameRule) {
    EXPECT_EQ(loose_name("Fecha de Emisión"), loose_name("fecha_de_emision"));
    EXPECT_NE(loose_name("Año"), loose_name("ano"));
    EXPECT_EQ(loose_name("Año"), loose_name("AÑO"));
    EXPECT_EQ(loose_name(" Precio-Unitario (€) "), "preciounitario");
}

TEST(TextDecode, OnlyTheShortestFormOfACharacterIsOne) {
    const struct {
        std::string text;
        char32_t value;
        std::size_t size;
    } cases[] = {
        {"(", U'(', 1},
        {"\xc3\xb1", U'ñ', 2},
        {"\xe2\x82\xac", U'€', 3},
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
        // Over-long forms of "(" and "2", a surrogate, past U+10FFFF, cut short: the byte.
        {"\xc0\xa8", 0xC0, 1},
        {"\xe0\x80\xb2", 0xE0, 1},
        {"\xed\xa0\x80", 0xED, 1},
        {"\xf4\x90\x80\x80", 0xF4, 1},
        {"\xe2\x82", 0xE2, 1},
    };
    for (const auto& c : cases) {
        const auto read = text::decode(c.text, 0);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(read.size, c.size) << c.text;
    }
}

TEST(TextCuts, TrimAndCutsNeverSplitACharacter) {
    EXPECT_EQ(text::trim(" \t año \r\n"), "año");
    EXPECT_EQ(text::trim("\xc2\xa0x"), "\xc2\xa0x");  // a byte above 0x7F is not a space
    EXPECT_EQ(text::length("añoñ"), 4u);
    EXPECT_EQ(text::prefix("añoñ", 2), "añ");
    EXPECT_EQ(text::prefix("año", 9), "año");
    EXPECT_EQ(text::cut_bytes("aññ", 4), "añ");  // the second "ñ" would be cut in half
    EXPECT_EQ(text::cut_bytes("aññ", 5), "aññ");
    EXPECT_EQ(text::upper("año"), "AÑO");
    EXPECT_EQ(text::lower("CATEGORÍA"), "categoría");
}

TEST(FormulaParts, ReferencesOnceAndCallsInOrderPastTheFaults) {
    const struct {
        const char* formula;
        std::vector<std::string> references;
        std::vector<std::string> functions;
    } cases[] = {
        {"SI({a}>0; { a } * 2; SUMA({b}; {a}))", {"a", "b"}, {"SI", "SUMA"}},
        {"\"{x}\" & {y}", {"y"}, {}},                                  // text is not a reference
        {"REDONDEAR ({precio} € 2, 1e3)", {"precio"}, {"REDONDEAR"}},  // "€" is passed over
        {"{} + {c} + HOY()", {"c"}, {"HOY"}},                          // an empty reference too
        {"{a} + {b", {"a"}, {}},                                       // an unclosed brace ends the reading
        {"año(hoy()) - {cantidad}", {"cantidad"}, {"año", "hoy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto parts = formula_parts(c.formula);
        EXPECT_EQ(parts.references, c.references);
        EXPECT_EQ(parts.functions, c.functions);
    }
}

TEST(FormulaFunctions, OneLookupByNameOrAliasAsNamesFold) {
    const struct {
        const char* written;
        const char* found;  // nullptr: unknown
    } cases[] = {
        {"SUM", "SUM"},          {" suma ", "SUM"}, {"Año", "YEAR"},      {"AÑO", "YEAR"},
        {"si.error", "IFERROR"}, {"ano", nullptr},  {"VLOOKUP", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const auto* function = find_formula_function(c.written);
        if (c.found == nullptr) {
            EXPECT_EQ(function, nullptr);
        } else {
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function->name, c.found);
        }
    }
}

}  // namespace
}  // namespace devserver::testing
