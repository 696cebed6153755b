/*
 * Reads a legacy .xls workbook into grids by one of two routes. The bytes are first tried as a
 * compound file whose "Workbook" stream goes to read_biff8; if that yields nothing, they are
 * written to a TemporaryFile and opened by path with FreeXL, then walked sheet by sheet and cell
 * by cell. On the FreeXL route one WorkbookBudget is charged before the grid grows, and its first
 * refusal ends the read with its problem. The handle is declared after the file, so the workbook
 * is closed before its file is removed.
 */
#include "devserver/workbooks/xls_reader.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <freexl.h>
#include <unistd.h>

#include "devserver/workbooks/biff8_reader.h"
#include "devserver/workbooks/compound_file.h"

namespace devserver {

namespace {

// A file of our own in the temporary folder, removed when this goes out of scope.
class TemporaryFile {
public:
    TemporaryFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "virelant-xls-XXXXXX").string();
        // mkstemp replaces the X's in the pattern in place, so the path is known only after it
        // succeeds. On failure fd_ stays -1, which write_all reports and the destructor skips.
        fd_ = mkstemp(pattern.data());
        if (fd_ >= 0) {
            path_ = pattern;
        }
    }
    ~TemporaryFile() {
        if (fd_ >= 0) {
            close(fd_);
            unlink(path_.c_str());
        }
    }
    // A copy would close the same descriptor and unlink the same path twice.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool write_all(std::string_view bytes) {
        if (fd_ < 0) {
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may accept fewer bytes than asked, so the loop resumes from done; an error or
            // a zero result gives up.
            const auto wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// FreeXL asks to be closed even after a failed open.
class XlsHandle {
public:
    XlsHandle() = default;
    ~XlsHandle() {
        if (handle_ != nullptr) {
            freexl_close(handle_);
        }
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    // FreeXL stores its handle straight into the owned field, so the destructor closes it on each
    // return path. Use it for one open only: a second would overwrite the first handle unclosed.
    const void** out() { return &handle_; }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

WorkbookProblem damaged() {
    return {"invalid_file", "El archivo no es un libro de Excel válido: no se pudo leer el formato .xls."};
}

// Null stands for an empty cell or a type not listed here; read_xls stores neither.
nlohmann::json cell_value(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return cell.value.int_value;
        case FREEXL_CELL_DOUBLE:
            return number_value(cell.value.double_value);
        case FREEXL_CELL_DATETIME:
            // "2024-03-02 08:30:00", the form the .xlsx reader gives as "2024-03-02T08:30:00".
            if (cell.value.text_value != nullptr) {
                std::string text = cell.value.text_value;
                if (text.size() > 10 && text[10] == ' ') {
                    text[10] = 'T';
                }
                // Midnight is dropped only after the T is in place, because the comparison expects
                // it: "2024-03-02 00:00:00" becomes "2024-03-02T00:00:00" and then "2024-03-02".
                if (text.size() == 19 && text.compare(10, 9, "T00:00:00") == 0) {
                    text.erase(10);
                }
                return text;
            }
            return nullptr;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            return cell.value.text_value != nullptr ? nlohmann::json(std::string(cell.value.text_value))
                                                    : nlohmann::json();
        default:
            return nullptr;
    }
}

}  // namespace

GridsOrProblem read_xls(std::string_view bytes, const WorkbookLimits& limits) {
    // Excel 97 and later keep the workbook in "Workbook" (files saved for Excel 5 too
    // carry an older "Book" beside it), read record by record so that each cell keeps the
    // type its record gives; FreeXL reads the older files.
    if (const auto stream = compound_stream(bytes, "Workbook")) {
        // Whatever read_biff8 returns is final; only when it gives nothing does FreeXL get its
        // turn.
        if (auto read = read_biff8(*stream, limits)) {
            return std::move(*read);
        }
    }
    WorkbookBudget budget(limits);
    TemporaryFile file;
    if (!file.write_all(bytes)) {
        return WorkbookProblem{"storage", "No se pudo preparar el archivo para leerlo."};
    }
    XlsHandle xls;
    if (const int opened = freexl_open(file.path().c_str(), xls.out()); opened != FREEXL_OK) {
        // Out of memory under the reader's limit: the caller names the limit.
        return opened == FREEXL_INSUFFICIENT_MEMORY
                   ? WorkbookProblem{"workbook_too_large", std::string(kOutOfMemoryDetail)}
                   : damaged();
    }
    unsigned int protection = 0;
    // Asked before any sheet is touched, so a protected file is named as such. A failed query does
    // not count as protection and the read goes on.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED) {
        return WorkbookProblem{"protected_file", "El archivo está protegido con contraseña."};
    }
    unsigned int sheet_count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheet_count) != FREEXL_OK) {
        return damaged();
    }
    std::vector<SheetGrid> grids;
    // FreeXL takes the sheet index as an unsigned short; the second bound keeps the cast from
    // wrapping 65536 back to sheet 0.
    for (unsigned int index = 0; index < sheet_count && index <= 0xFFFF; ++index) {
        const auto sheet = static_cast<unsigned short>(index);
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The dimensions here and the cell reads below refer to the active worksheet, so selecting
        // has to come before both.
        if (freexl_get_worksheet_name(xls.get(), sheet, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.get(), sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK) {
            return damaged();
        }
        // A third sheet without a name becomes "Hoja3".
        SheetGrid grid{name != nullptr ? name : "Hoja" + std::to_string(index + 1), {}};
        // The dimensions are the file's claim: held to the limits before any row is made.
        if (!budget.admit_sheet(grid.name, rows, columns) || !budget.take_cells(rows)) {
            return *budget.problem();
        }
        grid.rows.resize(rows);
        for (unsigned int row = 0; row < rows; ++row) {
            auto& values = grid.rows[row];
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(xls.get(), row, column, &cell) != FREEXL_OK) {
                    // One unreadable cell stays empty and does not fail the workbook.
                    continue;
                }
                auto value = cell_value(cell);
                if (value.is_null()) {
                    continue;
                }
                // Only growth is charged: with 2 values held, one at column 5 costs 4 cells, the
                // gap included. Empty cells at the end of a row never get here, so they cost
                // nothing more.
                if (values.size() <= column && !budget.take_cells(column + 1U - values.size())) {
                    return *budget.problem();
                }
                if (value.is_string() && !budget.take_text(value.get_ref<const std::string&>())) {
                    return *budget.problem();
                }
                if (values.size() <= column) {
                    values.resize(static_cast<std::size_t>(column) + 1);
                }
                values[column] = std::move(value);
            }
        }
        grids.push_back(std::move(grid));
    }
    return grids;
}

}  // namespace devserver
