/*
 * Checks that a zip package was written whole without unpacking anything to disk.
 * ZipXmlPartsAreWhole finds the end record in the file's last bytes and reads the central
 * directory through it. For each listed member, unpack seeks to its local header and copies or
 * inflates the data in 64 KiB chunks into Unpacked. Unpacked keeps only a running size, a CRC-32
 * and the member's first 1024 and last 256 bytes. The size and CRC must match the directory's, and
 * XML members must also end with the closing tag of the root named in their head. All steps share
 * one ifstream and reposition it with seekg before each read.
 */
#include "zip_parts.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kLongestZipComment = 0xFFFF;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
constexpr std::size_t kChunk = 64 * 1024;
// Enough of a member's start for its XML declaration and root tag, and of its end for the tag
// that closes the root.
constexpr std::size_t kHeadKept = 1024;
constexpr std::size_t kTailKept = 256;

// Reads `size` bytes at `at` as a little-endian number, starting from the last byte so that it
// ends up lowest; bytes 01 02 give 0x0201. The caller keeps `at + size` within `bytes`.
std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A failed or short read gives nothing rather than a partly zeroed buffer; a seek past the end
// makes the read fail too.
std::optional<std::string> readAt(std::ifstream& in, std::uint64_t at, std::size_t size) {
    std::string bytes(size, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

// One central directory entry. Sizes and the local header offset are read as 32-bit fields.
struct Member {
    std::string name;
    int method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeader = 0;
};

// The central directory, found through its end record at the file's end.
std::optional<std::vector<Member>> readDirectory(std::ifstream& in, std::uint64_t fileSize) {
    // The end record sits in the last 22 bytes plus at most a 65535-byte comment, so no more than
    // that is read; a smaller file is read whole.
    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, kEndOfDirectorySize + kLongestZipComment));
    const std::optional<std::string> tail = readAt(in, fileSize - tailSize, tailSize);
    if (!tail || tailSize < kEndOfDirectorySize) {
        return std::nullopt;
    }
    // Scans backwards from the last place a whole end record fits. With a 100-byte tail the first
    // offset tried is 78; a 22-byte tail tries only offset 0. The scan stops at 0, so the check
    // after the loop is what rejects a tail without the signature.
    std::size_t end = tailSize - kEndOfDirectorySize + 1;
    do {
        --end;
    } while (end > 0 && little(*tail, end, 4) != kEndOfDirectorySignature);
    if (little(*tail, end, 4) != kEndOfDirectorySignature) {
        return std::nullopt;
    }
    // End record fields: total entry count at offset 10, directory size at 12 and directory offset
    // at 16.
    const std::uint32_t count = little(*tail, end + 10, 2);
    const std::optional<std::string> directory =
        readAt(in, little(*tail, end + 16, 4), little(*tail, end + 12, 4));
    if (!directory) {
        return std::nullopt;
    }
    std::vector<Member> members;
    // Each entry is 46 fixed bytes followed by a name, an extra field and a comment, whose lengths
    // sit at offsets 28, 30 and 32. An entry that runs past the directory or lacks its signature
    // fails the whole read.
    for (std::size_t at = 0; members.size() < count;) {
        if (at + kDirectoryEntrySize > directory->size() ||
            little(*directory, at, 4) != kDirectoryEntrySignature) {
            return std::nullopt;
        }
        const std::size_t nameLength = little(*directory, at + 28, 2);
        Member& member = members.emplace_back();
        member.method = static_cast<int>(little(*directory, at + 10, 2));
        member.crc = little(*directory, at + 16, 4);
        member.packedSize = little(*directory, at + 20, 4);
        member.size = little(*directory, at + 24, 4);
        member.localHeader = little(*directory, at + 42, 4);
        member.name = directory->substr(at + kDirectoryEntrySize, nameLength);
        at += kDirectoryEntrySize + nameLength + little(*directory, at + 30, 2) +
              little(*directory, at + 32, 2);
    }
    return members;
}

// What a member holds, kept only at its two ends.
struct Unpacked {
    std::string head;
    std::string tail;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;

    // The head takes only what it still lacks: holding 1000 bytes, a 100-byte piece adds its first
    // 24. The tail takes every piece and is cut back to its last 256 bytes. Size and CRC cover all
    // bytes, so they can be compared with the directory whatever was kept.
    void add(const char* bytes, std::size_t count) {
        const std::string_view piece(bytes, count);
        head.append(piece.substr(0, kHeadKept - std::min(kHeadKept, head.size())));
        tail.append(piece);
        if (tail.size() > kTailKept) {
            tail.erase(0, tail.size() - kTailKept);
        }
        size += count;
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
    }
};

std::optional<Unpacked> unpack(std::ifstream& in, const Member& member) {
    // The name and extra lengths are taken from the local header, not the directory entry, since
    // the two can differ and the data starts right after the local copy. Methods other than stored
    // and deflated are refused.
    const std::optional<std::string> local = readAt(in, member.localHeader, kLocalHeaderSize);
    if (!local || little(*local, 0, 4) != kLocalHeaderSignature ||
        (member.method != kStored && member.method != kDeflated)) {
        return std::nullopt;
    }
    in.seekg(static_cast<std::streamoff>(member.localHeader + kLocalHeaderSize +
                                         little(*local, 26, 2) + little(*local, 28, 2)));
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header, which is how zip members
    // carry their data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    Unpacked unpacked;
    std::array<char, kChunk> packed{};
    std::array<char, kChunk> plain{};
    bool ok = true;
    // Exactly packedSize bytes are read. Stored data goes to add as read; deflated data is
    // inflated until the chunk's input is used up.
    for (std::uint32_t left = member.packedSize; ok && left > 0;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint32_t>(left, kChunk));
        ok = static_cast<bool>(in.read(packed.data(), static_cast<std::streamsize>(count)));
        left -= static_cast<std::uint32_t>(count);
        if (member.method == kStored) {
            unpacked.add(packed.data(), count);
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_in = static_cast<uInt>(count);
        // The output buffer is reset on every pass, so each inflate call can fill up to 64 KiB
        // before add takes the bytes produced.
        while (ok && stream.avail_in > 0) {
            stream.next_out = reinterpret_cast<Bytef*>(plain.data());
            stream.avail_out = static_cast<uInt>(plain.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            // A stream that ends early without Z_STREAM_END still counts as ok here; the size and
            // CRC comparison made by the caller then rejects it.
            ok = result == Z_OK || result == Z_STREAM_END;
            unpacked.add(plain.data(), plain.size() - stream.avail_out);
            if (result == Z_STREAM_END) {
                break;
            }
        }
    }
    inflateEnd(&stream);
    if (!ok) {
        return std::nullopt;
    }
    return unpacked;
}

bool isXml(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// The root element's name: the first tag that is not a declaration or a comment.
std::string rootName(std::string_view head) {
    for (std::size_t at = head.find('<'); at != std::string_view::npos;
         at = head.find('<', at + 1)) {
        if (at + 1 < head.size() && head[at + 1] != '?' && head[at + 1] != '!') {
            const std::size_t end = head.find_first_of(" \t\r\n/>", at + 1);
            return std::string(
                head.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
        }
    }
    return {};
}

bool endsWithRootClosed(const Unpacked& unpacked) {
    const std::string root = rootName(unpacked.head);
    std::string_view tail = unpacked.tail;
    // Trailing whitespace after the closing tag is allowed, so it is trimmed before the
    // comparison. A member with no root name found never passes.
    while (!tail.empty() &&
           std::string_view(" \t\r\n").find(tail.back()) != std::string_view::npos) {
        tail.remove_suffix(1);
    }
    return !root.empty() && tail.ends_with("</" + root + ">");
}

}  // namespace

bool ZipXmlPartsAreWhole(const std::filesystem::path& package) {
    std::error_code error;
    // A size error or a file that cannot be opened both give false, as does a package with no
    // members.
    const std::uintmax_t fileSize = std::filesystem::file_size(package, error);
    std::ifstream in(package, std::ios::binary);
    if (error || !in) {
        return false;
    }
    const std::optional<std::vector<Member>> members = readDirectory(in, fileSize);
    if (!members || members->empty()) {
        return false;
    }
    for (const Member& member : *members) {
        const std::optional<Unpacked> unpacked = unpack(in, member);
        if (!unpacked || unpacked->size != member.size || unpacked->crc != member.crc ||
            (isXml(member.name) && !endsWithRootClosed(*unpacked))) {
            return false;
        }
    }
    return true;
}

}  // namespace orv
