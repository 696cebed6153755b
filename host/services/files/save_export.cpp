/*
 * Checks the name, the absolute path, the size and the base64 text before the disk is touched. The
 * bytes then go to a TempFile, which is closed and handed to placeUnique for its final name. The
 * size is tested twice: on the encoded text, to avoid decoding a huge input, and on the decoded
 * bytes, for the exact limit. A return between creating and placing the TempFile leaves it to
 * delete itself.
 */
#include "host/services/files/save_export.h"

#include <algorithm>
#include <cctype>

#include "host/services/files/file_names.h"
#include "host/services/files/target_folder.h"
#include "host/services/files/temp_file.h"
#include "host/services/text.h"
#include "webshell/updater/signature.h"

namespace virelant::services {
namespace {

using webshell::Error;
using webshell::quote;

constexpr std::string_view kArea = "export: ";
constexpr std::string_view kFallbackStem = "exportacion";

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool allowedExtension(std::string_view ext) {
    // Lower case serves the comparison alone: "Grafico.PNG" passes and keeps its capitals on disk.
    const std::string wanted = lower(ext);
    return std::any_of(kExportExtensions.begin(), kExportExtensions.end(),
                       [&](std::string_view allowed) { return allowed == wanted; });
}

// Base64 text longer than this cannot decode to at most `maxBytes`.
std::int64_t base64Limit(std::int64_t maxBytes) {
    // Rounds up to whole groups of three bytes, four characters each. For maxBytes = 4 this gives
    // 8 characters, which can hold up to 6 bytes, so the decoded size still has to be compared
    // with the limit.
    return ((maxBytes + 2) / 3) * 4;
}

}  // namespace

webshell::Result<std::string> exportFileName(std::string_view wished) {
    // With an empty fallback, a name with nothing usable in it reaches the error below instead of
    // silently becoming kDefaultFileName.
    std::string name = sanitizeFileName(wished, "");
    // A leading dot would hide the file from the user's file manager; what
    // was only an extension (".png") gets a stem.
    const auto visible = name.find_first_not_of('.');
    if (visible == std::string::npos) {
        return Error(std::string(kArea) + "a file name is required");
    }
    name.erase(0, visible);
    // ".png" is "png" by now and becomes "exportacion.png"; ".bashrc" becomes "exportacion.bashrc"
    // and fails the extension check. A wished "png" had no leading dot, so it gets no stem and is
    // refused for lack of an extension.
    if (visible > 0 && name.find('.') == std::string::npos) {
        name = std::string(kFallbackStem) + "." + name;
    }
    const auto dot = name.rfind('.');
    const std::string_view ext =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
    if (!allowedExtension(ext)) {
        return Error(std::string(kArea) + "the file type of " + quote(name) + " is not allowed");
    }
    return name;
}

webshell::Result<dtos::DownloadFileResult> SaveExport(const std::string& directory,
                                                      const std::string& fileName, std::string_view base64,
                                                      std::int64_t maxBytes) {
    auto name = exportFileName(fileName);
    if (!name) {
        return name.error();
    }
    // The chooser gives absolute paths only; a relative one would land
    // wherever the program happened to start.
    if (trimSpace(directory).substr(0, 1) != "/") {
        return Error(std::string(kArea) + "the folder " + quote(directory) + " is not an absolute path");
    }
    if (static_cast<std::int64_t>(base64.size()) > base64Limit(maxBytes)) {
        return Error(std::string(kArea) + "the file is larger than " + std::to_string(maxBytes) + " bytes");
    }
    const auto bytes = webshell::updater::decodeBase64(base64);
    if (!bytes) {
        return Error(std::string(kArea) + "the file's content is not valid base64");
    }
    if (bytes->empty()) {
        return Error(std::string(kArea) + "the file is empty");
    }
    if (static_cast<std::int64_t>(bytes->size()) > maxBytes) {
        return Error(std::string(kArea) + "the file is larger than " + std::to_string(maxBytes) + " bytes");
    }

    auto folder = targetFolder(kArea, directory);
    if (!folder) {
        return folder.error();
    }
    auto created = TempFile::create(folder.value());
    if (!created) {
        return Error::wrap(std::string(kArea) + "cannot write in " + quote(folder.value()) + ": " +
                               created.error().message(),
                           created.error());
    }
    TempFile file = std::move(created).value();
    // Closing comes before placing because some file systems report a failed write only at close;
    // a file that failed there never gets the final name.
    if (!file.write(bytes->data(), bytes->size()) || !file.close()) {
        return Error(std::string(kArea) + file.error());
    }
    auto placed = placeUnique(kArea, file, folder.value(), name.value());
    if (!placed) {
        return placed.error();
    }
    return dtos::DownloadFileResult{std::move(placed).value(), static_cast<std::int64_t>(bytes->size())};
}

}  // namespace virelant::services
