/*
 * Pulls one named stream out of a compound file held in memory, working like a small read-only
 * file system. The header leads to the sector table, the table links sectors into chains, and the
 * directory, itself a chain, gives each stream's first sector and size. open() must succeed before
 * stream(), because the table it builds is what the later chain walks follow. Numbers are
 * little-endian, and a structure that does not fit the file ends in an empty optional.
 */
#include "devserver/workbooks/compound_file.h"

#include <cstdint>
#include <vector>

namespace devserver {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntrySize = 128;

// A read past the end yields the end-of-chain marker, so a loop following links stops there
// instead of going on from a made-up sector.
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        return kEndOfChain;
    }
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8U |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16U |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24U;
}

std::uint32_t u16(std::string_view bytes, std::size_t at) {
    if (at + 2 > bytes.size()) {
        return 0;
    }
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8U;
}

class Container {
public:
    explicit Container(std::string_view file) : file_(file) {}

    bool open() {
        constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
        // 512 bytes cover each fixed header offset read below: the last of the 109 slots starts at
        // 0x4C + 4 * 108 = 508 and ends at 512.
        if (file_.size() < 512 || file_.substr(0, kSignature.size()) != kSignature) {
            return false;
        }
        // Shift 9 gives 512-byte sectors and 12 gives 4096. The mini shift must be 6 because
        // stream() uses 64-byte mini sectors as a literal.
        const auto shift = u16(file_, 0x1E);
        const auto mini_shift = u16(file_, 0x20);
        if ((shift != 9 && shift != 12) || mini_shift != 6) {
            return false;
        }
        sector_ = std::size_t{1} << shift;
        mini_cutoff_ = u32(file_, 0x38);
        // The FAT's sectors: 109 named in the header, the rest in a chain of DIFAT sectors.
        std::vector<std::uint32_t> fat_sectors;
        for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
            fat_sectors.push_back(u32(file_, 0x4C + 4 * i));
        }
        std::uint32_t difat = u32(file_, 0x44);
        // The guard ends a DIFAT chain that loops, since a sound one cannot have more links than
        // the file has sectors.
        for (std::size_t guard = 0; difat < kEndOfChain && guard < sectors(); ++guard) {
            const auto at = offset(difat);
            if (!at) {
                return false;
            }
            // The last four bytes of a DIFAT sector link to the next one, so a 512-byte sector
            // names 127 FAT sectors and keeps its link at byte 508.
            for (std::size_t i = 0; i + 1 < sector_ / 4; ++i) {
                fat_sectors.push_back(u32(file_, *at + 4 * i));
            }
            difat = u32(file_, *at + sector_ - 4);
        }
        for (const auto sector : fat_sectors) {
            // Values from 0xFFFFFFFD up are markers for special or unused slots, not sector
            // numbers.
            if (sector >= kEndOfChain - 1) {
                continue;
            }
            const auto at = offset(sector);
            if (!at) {
                return false;
            }
            // Appending in order makes the index the sector number: with 128 entries per sector,
            // fat_[130] is entry 2 of the second FAT sector.
            for (std::size_t i = 0; i < sector_ / 4; ++i) {
                fat_.push_back(u32(file_, *at + 4 * i));
            }
        }
        return true;
    }

    // The sectors of a chain, joined; none when it leaves the file or loops.
    std::optional<std::string> chain(std::uint32_t first, const std::vector<std::uint32_t>& table,
                                     std::size_t unit, const std::string* mini_stream) const {
        std::string out;
        std::uint32_t at = first;
        for (std::size_t guard = 0; at != kEndOfChain; ++guard) {
            // A chain without a loop visits each table entry at most once, so a higher count
            // proves a loop. A chain that starts at the end marker gives an empty string, not a
            // failure.
            if (at >= table.size() || guard > table.size()) {
                return std::nullopt;
            }
            if (mini_stream != nullptr) {
                // Mini sectors count from the start of the mini stream, with no header to skip as
                // in offset().
                const std::size_t start = static_cast<std::size_t>(at) * unit;
                if (start + unit > mini_stream->size()) {
                    return std::nullopt;
                }
                out.append(*mini_stream, start, unit);
            } else {
                const auto start = offset(at);
                if (!start) {
                    return std::nullopt;
                }
                out.append(file_.substr(*start, unit));
            }
            at = table[at];
        }
        return out;
    }

    std::optional<std::string> stream(std::string_view name) const {
        const auto directory = chain(u32(file_, 0x30), fat_, sector_, nullptr);
        if (!directory || directory->size() < kEntrySize) {
            return std::nullopt;
        }
        // The first directory entry is the root, whose start sector leads to the mini stream
        // shared by the small streams.
        const auto root = std::string_view(*directory).substr(0, kEntrySize);
        for (std::size_t at = 0; at + kEntrySize <= directory->size(); at += kEntrySize) {
            const auto entry = std::string_view(*directory).substr(at, kEntrySize);
            // Type 2 is a stream, so a storage of the same name is passed over. The first match in
            // directory order wins, whatever storage it sits in.
            if (entry[66] != 2 || !named(entry, name)) {
                continue;
            }
            const auto first = u32(entry, 116);
            const auto size = u32(entry, 120);
            std::optional<std::string> bytes;
            // Streams under the cutoff live in 64-byte pieces of the mini stream: with a cutoff of
            // 4096, 1000 bytes take 16 pieces, 1024 bytes, trimmed to 1000 below.
            if (size < mini_cutoff_) {
                const auto mini_stream = chain(u32(root, 116), fat_, sector_, nullptr);
                const auto mini_fat = chain(u32(file_, 0x3C), fat_, sector_, nullptr);
                if (!mini_stream || !mini_fat) {
                    return std::nullopt;
                }
                std::vector<std::uint32_t> table;
                for (std::size_t i = 0; i + 4 <= mini_fat->size(); i += 4) {
                    table.push_back(u32(*mini_fat, i));
                }
                bytes = chain(first, table, 64, &*mini_stream);
            } else {
                bytes = chain(first, fat_, sector_, nullptr);
            }
            // Chains come in whole sectors, so extra bytes are normal, but fewer than the declared
            // size means the chain is broken.
            if (!bytes || bytes->size() < size) {
                return std::nullopt;
            }
            bytes->resize(size);
            return bytes;
        }
        return std::nullopt;
    }

private:
    std::size_t sectors() const { return file_.size() / sector_; }

    // The header fills the first sector's place, so with 512-byte sectors sector 0 starts at 512
    // and sector 2 at 1536. A sector cut short by the end of the file counts as absent.
    std::optional<std::size_t> offset(std::uint32_t sector) const {
        const auto at = (static_cast<std::size_t>(sector) + 1) * sector_;
        if (at + sector_ > file_.size()) {
            return std::nullopt;
        }
        return at;
    }

    // The stored length is in bytes and includes the closing zero: "Workbook" needs (8 + 1) * 2 =
    // 18. Each UTF-16 unit is compared with one byte of the name, so the name sought should be
    // ASCII.
    static bool named(std::string_view entry, std::string_view name) {
        const auto length = u16(entry, 64);
        if (length != (name.size() + 1) * 2) {
            return false;
        }
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto unit = u16(entry, 2 * i);
            const auto lower = [](std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
            if (lower(unit) != lower(static_cast<unsigned char>(name[i]))) {
                return false;
            }
        }
        return true;
    }

    // Only a view: the caller's bytes must outlive the container, while the streams returned are
    // copies.
    std::string_view file_;
    std::size_t sector_ = 512;
    std::uint32_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

}  // namespace

std::optional<std::string> compound_stream(std::string_view file, std::string_view name) {
    Container container(file);
    if (!container.open()) {
        return std::nullopt;
    }
    return container.stream(name);
}

}  // namespace devserver
