// Names from a schema reach the template's XML parts: whatever characters they hold,
// the workbook is well formed.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unzip.h>

#include "devserver/templates/template_workbook.h"
#include "devserver/templates/xml_text.h"
#include "tests/support/test_support.h"

namespace devserver::testing {
namespace {

// Compares text before and after cleaning. A well-formed but forbidden character gives one
// underscore however many bytes it takes, as ED A0 80 does, while bytes that are not UTF-8 give
// one each, so C0 AF becomes two. Tab, line feed and carriage return are allowed in XML and stay.
TEST(TemplateXmlText, CharactersXmlCannotHoldBecomeUnderscores) {
    // Some literals are split before a "b" because a hex escape takes in each hex digit that
    // follows, and b is one of them.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"ventas", "ventas"},
        {"Ñandú € 😀", "Ñandú € 😀"},
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF",
         "a_b_"},                          // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD is a character
        {"a\x01\x1f\tb\nc\r", "a__\tb\nc\r"},
        {"a\xFF"
         "b\xC3",
         "a_b_"},               // not UTF-8
        {"\xED\xA0\x80", "_"},  // a surrogate
        {"\xC0\xAF", "__"},     // an overlong "/"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xml_text(c.text), c.written) << c.text;
    }
}

// Every part of a zip, by name.
std::vector<std::pair<std::string, std::string>> parts_of(const std::string& bytes) {
    // minizip opens a path and not a buffer, so the bytes go through a temporary file.
    const virelant::testing::TempDir dir;
    dir.write("template.xlsx", bytes);
    std::vector<std::pair<std::string, std::string>> parts;
    unzFile zip = unzOpen64((dir.path() / "template.xlsx").c_str());
    // Bytes that are not a zip give an empty list, which the caller has to check.
    if (zip == nullptr) {
        return parts;
    }
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[512];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string text;
        // A part that cannot be opened is still listed, with empty text, so it then fails the XML
        // check and does not vanish.
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int read = 0;
            // The read returns 0 at the end of the part and a negative number on an error; both
            // end the loop.
            while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                text.append(buffer, static_cast<std::size_t>(read));
            }
            unzCloseCurrentFile(zip);
        }
        parts.emplace_back(name, std::move(text));
    }
    unzClose(zip);
    return parts;
}

// What the XML Char production allows, read from the UTF-8 of a part.
std::string first_character_xml_refuses(const std::string& text) {
    // Scans bytes without decoding them and returns a description of the first refused one, or an
    // empty string. The cast to unsigned char matters where char is signed, since bytes from 0x80
    // up would be negative there and miss the comparisons.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20U && c != '\t' && c != '\n' && c != '\r') {
            return "control " + std::to_string(c);
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF; surrogates start ED A0..BF.
        if (c == 0xEFU && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBFU &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFEU) == 0xBEU) {
            // The mask 0xFE clears the lowest bit, so BE and BF both match BE; the permitted EF BF
            // BD gives BC and passes.
            return "a non-character at byte " + std::to_string(i);
        }
        // ED followed by 80..9F spells ordinary characters below U+D800, so the second byte has to
        // be looked at too.
        if (c == 0xEDU && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0U) {
            return "a surrogate at byte " + std::to_string(i);
        }
    }
    return "";
}

// Puts forbidden characters into table names, column names and a relation, builds the workbook and
// checks each part of it. The relation repeats the raw names, as a schema would.
TEST(TemplateXmlText, NamesWithNonCharactersGiveAWellFormedWorkbook) {
    const nlohmann::json definition = {
        {"tables",
         {{{"name", "ventas\xEF\xBF\xBE"},
           {"columns",
            {{{"name", "id"}, {"type", "integer"}},
             {{"name", "precio\xEF\xBF\xBF"}, {"type", "decimal"}},
             {{"name", "cliente\x01id"}, {"type", "integer"}}}}},
          {{"name", "clientes\xEF\xBF\xBF"}, {"columns", {{{"name", "id"}, {"type", "integer"}}}}}}},
        {"relations",
         {{{"from_table", "ventas\xEF\xBF\xBE"},
           {"from_column", "cliente\x01id"},
           {"to_table", "clientes\xEF\xBF\xBF"},
           {"to_column", "id"}}}}};
    const auto bytes = build_template_workbook(definition);
    ASSERT_TRUE(bytes) << bytes.error();
    const auto parts = parts_of(*bytes);
    // With no parts the loop would have nothing to check.
    ASSERT_FALSE(parts.empty());
    std::string sheet_names;
    std::string header;
    for (const auto& [name, text] : parts) {
        SCOPED_TRACE(name);
        // Needed beside the parse below, because pugixml does not hold characters to the ranges
        // XML allows.
        EXPECT_EQ(first_character_xml_refuses(text), "");
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(text.data(), text.size())) << text.substr(0, 200);
        if (name == "xl/workbook.xml") {
            for (const auto& sheet : doc.select_nodes("//sheet")) {
                sheet_names += std::string(sheet.node().attribute("name").value()) + ";";
            }
        }
        if (name == "xl/worksheets/sheet1.xml") {
            for (const auto& t : doc.select_nodes("//row[@r='1']//t")) {
                header += std::string(t.node().text().get()) + ";";
            }
        }
    }
    // Both the sheet list and the header row show the cleaned names, one underscore for each
    // forbidden character.
    EXPECT_EQ(sheet_names, "ventas_;clientes_;");
    EXPECT_EQ(header, "id;precio_;cliente_id;");
}

}  // namespace
}  // namespace devserver::testing
