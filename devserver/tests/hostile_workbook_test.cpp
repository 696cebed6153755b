// Workbooks made to hurt the reader: files that claim or unpack to far more than they
// hold are refused before the memory is taken, and uploads are read in a process of
// their own, so a file that crashes or outruns the reader fails its job and nothing else.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_isolation.h"
#include "devserver/workbooks/workbook_limits.h"
#include "devserver/workbooks/workbook_wire.h"
#include "ingestion_client.h"
#include "test_server.h"
#include "tests/support/test_support.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// A legacy workbook whose sheet claims `rows` rows and `columns` columns in its
// DIMENSIONS record (FreeXL itself takes memory for that many cells when it opens it).
std::string xls_claiming(std::uint32_t rows, std::uint16_t columns) {
    // The fixture has two rows and two columns. Only the claim in its header is rewritten below,
    // so the file stays tiny and still holds four cells whatever size it declares.
    auto bytes = make_xls({{"Ventas", {{"a", "b"}, {1, 2}}}});
    // DIMENSIONS: id 0x0200, 14 bytes: first row (0), rows past the last, columns.
    const std::string record("\x00\x02\x0E\x00\x00\x00\x00\x00\x02\x00\x00\x00", 12);
    // The pattern ends with the fixture's own row count (2), so it matches only while the sheet
    // above keeps exactly two rows. Giving the fixture another row means changing these bytes too.
    const auto at = bytes.find(record);
    if (at == std::string::npos) {
        // ADD_FAILURE marks the test as failed but lets it go on, so the helper can still return a
        // string to its caller.
        ADD_FAILURE() << "no DIMENSIONS record in the fixture";
        return bytes;
    }
    // The count starts 8 bytes in, after the id (2), the length (2) and the first row (4), lowest
    // byte first. 6000 is 0x1770, so the bytes become 70 17 00 00.
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[at + 8 + k] = static_cast<char>((rows >> (8 * k)) & 0xFFU);
    }
    // Bytes 12 and 13 hold the first column and stay 0; the columns past the last follow at 14,
    // lowest byte first. 256 becomes 00 01.
    bytes[at + 14] = static_cast<char>(columns & 0xFFU);
    bytes[at + 15] = static_cast<char>(columns >> 8U);
    return bytes;
}

// A row with one inline text cell of `length` characters ("ñ", two bytes each).
std::string inline_text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Two-byte letters tell a limit in characters from one in bytes: 32,767 of them take
        // 65,534 bytes and must still be accepted.
        text += "ñ";
    }
    return "<row><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

// Answers null when the read gave sheets. The pointer looks into `read`, so the result must be
// kept in a variable for as long as the pointer is used; passing a temporary would leave it
// dangling.
const WorkbookProblem* problem_of(const GridsOrProblem& read) {
    return std::get_if<WorkbookProblem>(&read);
}

TEST(WorkbookLimits, FilesThatClaimOrUnpackToMoreThanTheLimitsAreRefusedBeforeTheyAreHeld) {
    // Limits small enough to be passed with little data. The messages give whole megabytes rounded
    // down, which is why the cases expect "1 MB" for 1536 KB and "0 MB" for 64 KB.
    WorkbookLimits small;
    small.max_part_bytes = 1024 * 1024;
    small.max_unpacked_bytes = 1536 * 1024;
    small.max_cells = 10'000;
    small.max_text_bytes = 64 * 1024;

    // Half a megabyte of cells each: together past the unpacked limit, each within its own.
    std::string half;
    // Three parts of about 600 KB make some 1800 KB, past the 1536 KB allowed in total, while each
    // stays under the 1024 KB allowed for one part.
    while (half.size() < 600 * 1024) {
        half += "<row><c><v>1</v></c></row>";
    }
    // XFD is column 16,384, so 20 rows reaching it span 327,680 cells although only 20 hold a
    // value. The limit of 10,000 has to count the width of the rows, not the values written.
    std::string far_right;  // one value per row in the last column Excel has
    for (int row = 1; row <= 20; ++row) {
        far_right += "<row r=\"" + std::to_string(row) + "\"><c r=\"XFD" + std::to_string(row) +
                     "\"><v>1</v></c></row>";
    }
    // The text is stored once, 1000 bytes, but 100 cells refer to it. Counted per cell it comes to
    // 100,000 bytes, over the 65,536 allowed; counted once it would pass.
    std::string strings = "<sst>";
    std::string cells;
    strings += "<si><t>" + std::string(1000, 'x') + "</t></si></sst>";
    for (int row = 1; row <= 100; ++row) {
        cells += "<row><c t=\"s\"><v>0</v></c></row>";
    }
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"a sheet that unpacks past the part limit", xlsx_with_sheet(std::string(1100 * 1024, ' ')),
         "una de sus partes ocupa más de 1 MB descomprimida"},
        {"parts that together unpack past the limit",
         xlsx_with_sheet(
             half, {{"xl/sharedStrings.xml", "<sst>" + std::string(600 * 1024, ' ') + "</sst>"},
                    {"xl/styles.xml", "<styleSheet>" + std::string(600 * 1024, ' ') + "</styleSheet>"}}),
         "descomprimido ocupa más de 1 MB"},
        {"a value far to the right in many rows", xlsx_with_sheet(far_right), "más de 10.000 celdas"},
        {"a shared text repeated past the text limit",
         xlsx_with_sheet(cells, {{"xl/sharedStrings.xml", strings}}),
         "Los textos del libro ocupan más de 0 MB"},
        {"a legacy sheet claiming more cells than the limit", xls_claiming(6000, 2),
         "La hoja \"Ventas\" dice tener 12.000 celdas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_workbook(c.bytes, small);
        const auto* problem = problem_of(read);
        // An assertion, because the next lines read through the pointer. It leaves the whole test,
        // so the cases after a failing one do not run.
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->kind, "workbook_too_large");
        EXPECT_NE(problem->detail.find(c.says), std::string::npos) << problem->detail;
    }
}

TEST(WorkbookLimits, UploadLimitsHoldTheSmallFilesThatOnceTookGigabytes) {
    // The four million rows are refused for their number alone: with 2 columns they make 8,000,000
    // cells, under the limit of 10,000,000. The 65,536 rows of 256 columns are within both sheet
    // dimensions and are refused for their 16,777,216 cells.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        // A few hundred kilobytes of zip holding a sheet of 130 MB.
        {"a sheet that unpacks to more than 128 MB", xlsx_with_sheet(std::string(130ULL * 1024 * 1024, ' ')),
         "una de sus partes ocupa más de 128 MB descomprimida"},
        {"a legacy sheet claiming four million rows", xls_claiming(4'000'000, 2),
         "dice tener 4.000.000 filas y 2 columnas; el máximo es 1.048.576 filas y 16.384 columnas"},
        {"a legacy sheet claiming 65.536 rows of 256 columns", xls_claiming(65536, 256),
         "dice tener 16.777.216 celdas; el máximo que se puede leer es 10.000.000"},
        {"a cell longer than Excel allows", xlsx_with_sheet(inline_text(32768)), "más de 32.767 caracteres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the size of the upload gives no warning: each of these files is under 1 MB as
        // it arrives.
        EXPECT_LT(c.bytes.size(), 1024U * 1024);
        // Without a second argument the reader applies its default limits, the ones whose numbers
        // the messages quote.
        const auto read = read_workbook(c.bytes);
        const auto* problem = problem_of(read);
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->kind, "workbook_too_large");
        EXPECT_NE(problem->detail.find(c.says), std::string::npos) << problem->detail;
    }
    // Excel's own limit of a cell is still read.
    const auto longest = read_workbook(xlsx_with_sheet(inline_text(32767)));
    EXPECT_EQ(problem_of(longest), nullptr);
}

// --- What the reader process hands back ------------------------------------------------

TEST(WorkbookWire, AReadCrossesWholeAndADamagedOrLyingAnswerIsRefused) {
    // The sample mixes what an encoder could lose: a null, a boolean, an empty row between full
    // ones, a negative, a fraction, the largest unsigned 64-bit number and a sheet with no rows.
    const std::vector<SheetGrid> grids{
        {"Ventas",
         {{"Fecha", "Total", nullptr, true}, {}, {json(-3), json(2.5), json(18446744073709551615ULL)}}},
        {"Vacía", {}}};
    const auto encoded = encode_read(grids);
    const auto decoded = decode_read(encoded, default_workbook_limits());
    ASSERT_TRUE(std::holds_alternative<std::vector<SheetGrid>>(decoded));
    const auto& back = std::get<std::vector<SheetGrid>>(decoded);
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(back[0].name, "Ventas");
    EXPECT_EQ(back[0].rows, grids[0].rows);
    // Comparing the rows is not enough for numbers: the JSON library holds -3 and -3.0 equal, so a
    // whole number that came back as a fraction would pass. The kind is checked apart, also for
    // the value too large for a signed integer.
    EXPECT_TRUE(back[0].rows[2][0].is_number_integer());
    EXPECT_TRUE(back[0].rows[2][2].is_number_unsigned());
    // A refusal crosses the same way as a read, so the words meant for the user must arrive
    // unchanged.
    const WorkbookProblem sent{"protected_file", "El archivo está protegido con contraseña."};
    const auto problem = decode_read(encode_read(sent), default_workbook_limits());
    ASSERT_NE(problem_of(problem), nullptr);
    EXPECT_EQ(problem_of(problem)->detail, sent.detail);

    WorkbookLimits few;
    // The first sheet alone has 4 + 0 + 3 = 7 cells, so the same bytes that were decoded above are
    // refused under this limit.
    few.max_cells = 5;
    std::string lying = encoded;
    lying[5] = '\xFF';  // the sheet count: far more sheets than bytes left
    // In the UTF-8 case, 0xC3 opens a two-byte character and "(" cannot be its second byte. The
    // encoder lets it through, so it is the decoder that has to refuse it.
    const struct {
        const char* name;
        std::string bytes;
        const char* kind;
    } cases[] = {
        {"cut short", encoded.substr(0, encoded.size() - 3), "unreadable_file"},
        {"bytes after the end", encoded + "x", "unreadable_file"},
        {"a count larger than the answer", lying, "unreadable_file"},
        {"another format", "PK\x03\x04", "unreadable_file"},
        {"a text that is not UTF-8", encode_read(std::vector<SheetGrid>{{"\xC3(", {}}}), "unreadable_file"},
        {"more cells than the limits", encoded, "workbook_too_large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last case gets the tight limit. With it, the damaged answers could be refused
        // for their size instead of their damage.
        const auto read = decode_read(
            c.bytes, std::string_view(c.kind) == "workbook_too_large" ? few : default_workbook_limits());
        ASSERT_NE(problem_of(read), nullptr);
        EXPECT_EQ(problem_of(read)->kind, c.kind);
    }
}

// --- The reader process ------------------------------------------------------------------

// The crashing inputs the fuzzers found, kept in the repository.
std::vector<std::filesystem::path> kept_crashers() {
    std::vector<std::filesystem::path> files;
    // The iterator gives the files in no fixed order and throws if the folder does not exist. A
    // file added to the folder is tested without touching this code.
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSIONS_DIR "/freexl")) {
        files.push_back(entry.path());
    }
    return files;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string here, not an error.
    out << in.rdbuf();
    return out.str();
}

// The kept input on which FreeXL crashes outright (not only under AddressSanitizer).
std::string segfaulting_xls() {
    // This input lives in the folder kept_crashers() lists, so renaming the file there means
    // changing this name as well.
    return file_bytes(FUZZ_REGRESSIONS_DIR "/freexl/segfault-7b431b27e229cd0b9f80e2b845b07e67876db7f8");
}

TEST(WorkbookIsolation, TheReaderProcessReadsWhatThisProcessWouldRead) {
    const std::vector<SheetSpec> sheets{{"Ventas", {{"Fecha", "Total"}, {"2024-01-05", 12.5}, {}, {"x", 3}}},
                                        {"Clientes", {{"id"}, {"C1"}}}};
    // Both formats and a text that is no workbook, so that sheets and refusals are compared alike.
    for (const auto& bytes : {make_xlsx(sheets), make_xls(sheets), std::string("no es un libro")}) {
        const auto here = read_workbook(bytes);
        const auto there = read_workbook_isolated(bytes);
        // Equal indexes mean that both reads gave sheets or both gave a problem, which the
        // accesses below rely on.
        ASSERT_EQ(here.index(), there.index());
        if (const auto* problem = problem_of(here)) {
            EXPECT_EQ(problem->detail, problem_of(there)->detail);
            continue;
        }
        const auto& a = std::get<std::vector<SheetGrid>>(here);
        const auto& b = std::get<std::vector<SheetGrid>>(there);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].name, b[i].name);
            EXPECT_EQ(a[i].rows, b[i].rows);
        }
    }
}

TEST(WorkbookIsolation, ACrashATimeOutOrMemoryRunningOutInTheReaderIsAProblemInTheUsersWords) {
    const auto crashers = kept_crashers();
    // Without this an empty folder would let the loop below pass having tested nothing.
    ASSERT_FALSE(crashers.empty());
    for (const auto& path : crashers) {
        SCOPED_TRACE(path.filename().string());
        const auto read = read_workbook_isolated(file_bytes(path));
        ASSERT_NE(problem_of(read), nullptr);
        EXPECT_FALSE(problem_of(read)->detail.empty());
    }

    // Only the isolated read may be given this input: read_workbook() would crash inside the test
    // program and end the run.
    const auto crashed = read_workbook_isolated(segfaulting_xls());
    ASSERT_NE(problem_of(crashed), nullptr);
    EXPECT_EQ(problem_of(crashed)->kind, "unreadable_file");

    ReaderProcessLimits no_time;
    // With no time allowed, even a sound one-cell workbook is late, so the test needs no slow
    // file. The limit is set in milliseconds but told to the user in seconds.
    no_time.wall = std::chrono::milliseconds(0);
    const auto late = read_workbook_isolated(make_xlsx({{"Hoja", {{"a"}, {1}}}}), no_time);
    ASSERT_NE(problem_of(late), nullptr);
    EXPECT_EQ(problem_of(late)->kind, "read_timeout");
    EXPECT_EQ(problem_of(late)->detail, "La lectura del archivo tardó más de 0 segundos y se detuvo.");

    // AddressSanitizer's builds read without the address-space limit (see the reader).
#if !defined(__SANITIZE_ADDRESS__)
    // Three million cells under 400 MB of address space: the XML tree alone needs more.
    std::string rows;
    // Each row is 56 bytes with three cells, so 60 MB hold about 1.12 million rows, or 3.37
    // million cells. That is still under the 128 MB allowed for one part.
    while (rows.size() < 60U * 1024 * 1024) {
        rows += "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>";
    }
    ReaderProcessLimits little_memory;
    little_memory.memory_bytes = 400ULL * 1024 * 1024;
    WorkbookLimits roomy;
    // Raised well above the cells in the file, so that memory and not the cell count is what stops
    // the read.
    roomy.max_cells = 50'000'000;
    const auto big = read_workbook_isolated(xlsx_with_sheet(rows), little_memory, roomy);
    ASSERT_NE(problem_of(big), nullptr);
    EXPECT_EQ(problem_of(big)->kind, "workbook_too_large");
    // Too many cells would give the same kind, so only the wording proves that memory ran out.
    EXPECT_EQ(problem_of(big)->detail,
              "El archivo necesita más de 400 MB de memoria para leerse y no se pudo leer.");
#endif
}

// --- Uploads ---------------------------------------------------------------------------------

TEST(HostileUpload, AFileThatCrashesTheReaderFailsItsJobOnceAndTheStandInGoesOn) {
    // Declared before both servers, so it is destroyed after them and the folder outlives whoever
    // is using it.
    const virelant::testing::TempDir data;
    auto options = test_options();
    options.in_memory = false;
    options.data_dir = data.str();
    options.job_delay = std::chrono::milliseconds(5);
    const auto crasher = segfaulting_xls();
    std::string upload_id;
    std::string message;
    {
        // The block ends this server before the next one opens the same folder. The upload's id
        // and message are copied out, since they are compared after the restart.
        TestServer server(options);
        IngestionClient client(server);
        const auto luis = server.token_for("@luis");
        const auto crashed = client.upload(luis, "ventas.xls", crasher);
        EXPECT_EQ(crashed["status"], "FAILED") << crashed.dump();
        message = crashed.value("message", "");
        EXPECT_EQ(
            message,
            "[422] unreadable_file: No se pudo leer el archivo: su contenido está dañado o no es un libro "
            "de Excel válido.");
        upload_id = crashed["uploadId"];

        const auto huge = client.upload(luis, "grande.xls", xls_claiming(65536, 256));
        EXPECT_EQ(huge["status"], "FAILED") << huge.dump();
        EXPECT_NE(huge.value("message", "").find("[422] workbook_too_large: La hoja \"Ventas\" dice tener"),
                  std::string::npos)
            << huge.dump();

        // The same server, after a crash and a refusal, still has to load an ordinary workbook.
        const auto fine = client.upload(luis, "ventas.xlsx", make_xlsx({{"Ventas", {{"a", "b"}, {1, 2}}}}));
        EXPECT_EQ(fine["status"], "COMPLETED") << fine.dump();
    }
    // Started again on the same data, the failed job stays as it ended: not read again.
    TestServer again(options);
    IngestionClient client(again);
    const auto status = client.status(again.token_for("@luis"), upload_id);
    EXPECT_EQ(status["status"], "FAILED");
    EXPECT_EQ(status.value("message", ""), message);
}

}  // namespace
}  // namespace devserver::testing
