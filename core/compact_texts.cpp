/*
 * Holds texts compactly. CompactText keeps a short text inside its own bytes, with its length
 * above a set low bit in the first byte, and a longer one in a heap block of a 32-bit length
 * followed by the bytes, storing the block's address in those same bytes. CellTexts holds a list
 * of texts as one block: a 16-bit header with the count and width code, the lengths at that width,
 * then the texts end to end. Each block lives in a reference-counted slab that a Packer can share
 * among many lists, and every change builds a new block and lets go of the old one.
 */
#include "compact_texts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace orv {
namespace {

// Lengths, offsets and headers sit at any byte position, so they are read and written with memcpy
// rather than through a cast pointer.
template <typename Number>
Number readAt(const char* at) {
    Number value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename Number>
void writeAt(char* at, Number value) {
    std::memcpy(at, &value, sizeof value);
}

// The list's header: the count in the low 14 bits, the width code of the lengths in the top two
// (0: one byte, 1: two bytes, 2: four bytes).
constexpr std::size_t kHeaderSize = sizeof(std::uint16_t);
constexpr unsigned kWidthShift = 14;

unsigned widthCode(std::size_t longest) {
    // A longest length of 255 still fits one byte (code 0), 256 needs two (code 1) and 70000 needs
    // four (code 2).
    if (longest <= std::numeric_limits<std::uint8_t>::max()) {
        return 0;
    }
    return longest <= std::numeric_limits<std::uint16_t>::max() ? 1 : 2;
}

struct Layout {
    std::size_t count = 0;
    unsigned width = 1;
    const char* lengths = nullptr;
    const char* texts = nullptr;
};

Layout layoutOf(const char* block) {
    const auto header = readAt<std::uint16_t>(block);
    Layout layout;
    // kMaxSize masks the count out of the header, leaving the width code to the shift below.
    layout.count = header & CellTexts::kMaxSize;
    layout.width = 1U << (header >> kWidthShift);
    layout.lengths = block + kHeaderSize;
    layout.texts = layout.lengths + layout.count * layout.width;
    return layout;
}

void writeLength(char* at, unsigned width, std::size_t length) {
    switch (width) {
        case 1:
            writeAt(at, static_cast<std::uint8_t>(length));
            break;
        case 2:
            writeAt(at, static_cast<std::uint16_t>(length));
            break;
        default:
            writeAt(at, static_cast<std::uint32_t>(length));
            break;
    }
}

}  // namespace

CompactText::CompactText() noexcept : bytes_{1} {}

CompactText::CompactText(std::string_view text) : bytes_{} {
    if (text.size() <= kInPlace) {
        // The length goes above the low bit, which is set for the in-place form; view() reads the
        // length back as bytes_[0] >> 1.
        bytes_[0] = static_cast<unsigned char>(text.size() << 1 | 1U);
        // An empty view may point nowhere, which memcpy must not be given even for no bytes.
        if (!text.empty()) {
            std::memcpy(bytes_ + 1, text.data(), text.size());
        }
        return;
    }
    // The block's length prefix is 32 bits, so longer texts are refused.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a text of more than 4 GiB");
    }
    char* block = new char[sizeof(std::uint32_t) + text.size()];
    writeAt(block, static_cast<std::uint32_t>(text.size()));
    std::memcpy(block + sizeof(std::uint32_t), text.data(), text.size());
    // The block's address is copied into bytes_, where block() reads it back.
    std::memcpy(bytes_, &block, sizeof block);
}

CompactText::CompactText(CompactText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    // The block now belongs to this object; marking the source as an empty in-place text keeps its
    // destructor from freeing it.
    other.bytes_[0] = 1;
}

CompactText& CompactText::operator=(const CompactText& other) {
    if (this != &other) {
        *this = CompactText(other);
    }
    return *this;
}

CompactText& CompactText::operator=(CompactText&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.bytes_[0] = 1;
    }
    return *this;
}

CompactText::~CompactText() {
    release();
}

char* CompactText::block() const noexcept {
    char* block = nullptr;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
}

void CompactText::release() noexcept {
    if (!inPlace()) {
        delete[] block();
        // Resetting to an empty in-place text, the state the default constructor gives, means a
        // second release frees nothing.
        bytes_[0] = 1;
    }
}

std::string_view CompactText::view() const noexcept {
    if (inPlace()) {
        return {reinterpret_cast<const char*>(bytes_ + 1),
                static_cast<std::size_t>(bytes_[0] >> 1)};
    }
    const char* text = block();
    return {text + sizeof(std::uint32_t), readAt<std::uint32_t>(text)};
}

std::ostream& operator<<(std::ostream& out, const CompactText& text) {
    return out << text.view();
}

namespace {

// A slab starts with the number of lists it holds; each list in it is preceded by its distance
// from the slab's start, by which it finds the slab to let go of.
struct SlabHeader {
    // Each list placed in the slab counts once, and a packer's current slab holds one more count
    // for the packer itself; the slab is freed when the count reaches zero.
    std::atomic<std::uint32_t> lists;
};
constexpr std::size_t kSlabHeaderSize = sizeof(SlabHeader);
constexpr std::size_t kOffsetSize = sizeof(std::uint32_t);
// What a packer fills before it starts the next slab; a list bigger than an eighth of it gets a
// slab of its own, so that little of a slab is ever left empty.
constexpr std::size_t kPackedSlabSize = 64 * 1024;
constexpr std::size_t kLargestPacked = kPackedSlabSize / 8;

char* newSlab(std::size_t listBytes, std::uint32_t lists) {
    char* slab = static_cast<char*>(::operator new(kSlabHeaderSize + listBytes));
    new (slab) SlabHeader{lists};
    return slab;
}

SlabHeader& headerOf(char* slab) {
    // launder reaches the SlabHeader that newSlab constructed in raw storage.
    return *std::launder(reinterpret_cast<SlabHeader*>(slab));
}

void letGo(char* slab) noexcept {
    SlabHeader& header = headerOf(slab);
    // acq_rel makes every write to the slab's lists visible to whichever holder frees it last.
    if (header.lists.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header.~SlabHeader();
        ::operator delete(slab);
    }
}

void letGoOfList(char* list) noexcept {
    if (list) {
        letGo(list - readAt<std::uint32_t>(list - kOffsetSize));
    }
}

// Places a list at `at` in `slab`: writes its distance from the slab and returns where the list
// itself starts.
char* placeList(char* slab, char* at) {
    char* list = at + kOffsetSize;
    writeAt(at, static_cast<std::uint32_t>(list - slab));
    return list;
}

// The size of a list before it is written.
struct Shape {
    std::size_t count = 0;
    unsigned code = 0;
    std::size_t total = 0;
    unsigned width() const { return 1U << code; }
    std::size_t bytes() const { return kHeaderSize + count * width() + total; }
};

template <typename TextAt>
Shape shapeOf(std::size_t count, TextAt textAt) {
    if (count > CellTexts::kMaxSize) {
        throw std::length_error("more texts than a list holds");
    }
    std::size_t total = 0;
    // Or-ing keeps the highest bit of the longest length, which is all widthCode and the 4 GiB
    // check need: lengths 200 and 300 give 492, code 1, as 300 alone would.
    std::size_t allBits = 0;  // the lengths or-ed together: as wide as the longest
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = textAt(i).size();
        total += length;
        allBits |= length;
    }
    if (allBits > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a text of more than 4 GiB");
    }
    return {count, widthCode(allBits), total};
}

template <typename TextAt>
void writeList(char* list, const Shape& shape, TextAt textAt) {
    // The count goes in the low bits and the code from bit 14 up; 3 texts at code 1 give 3 | 1 <<
    // 14.
    writeAt(list, static_cast<std::uint16_t>(shape.count | shape.code << kWidthShift));
    const unsigned width = shape.width();
    char* lengths = list + kHeaderSize;
    char* text = lengths + shape.count * width;
    for (std::size_t i = 0; i < shape.count; ++i) {
        const std::string_view piece = textAt(i);
        if (width == 1) {
            lengths[i] = static_cast<char>(piece.size());
        } else {
            writeLength(lengths + i * width, width, piece.size());
        }
        // An empty piece may have a null data pointer, which memcpy must not get.
        if (!piece.empty()) {
            std::memcpy(text, piece.data(), piece.size());
            text += piece.size();
        }
    }
}

}  // namespace

template <typename TextAt>
char* CellTexts::pack(std::size_t count, TextAt textAt) {
    // An empty list has no block at all: block_ stays null and size() reports 0.
    if (count == 0) {
        return nullptr;
    }
    const Shape shape = shapeOf(count, textAt);
    // A list of its own gets a slab sized exactly for its offset and its bytes, counted once for
    // that list.
    char* slab = newSlab(kOffsetSize + shape.bytes(), 1);
    char* list = placeList(slab, slab + kSlabHeaderSize);
    writeList(list, shape, textAt);
    return list;
}

CellTexts::Packer::~Packer() {
    // This is the packer's own count on its current slab; lists already placed there keep the slab
    // alive.
    if (slab_) {
        letGo(slab_);
    }
}

CellTexts CellTexts::Packer::pack(std::span<const std::string_view> texts) {
    const auto textAt = [texts](std::size_t i) { return texts[i]; };
    CellTexts made;
    if (texts.empty()) {
        return made;
    }
    const Shape shape = shapeOf(texts.size(), textAt);
    const std::size_t needed = kOffsetSize + shape.bytes();
    if (needed > kLargestPacked) {
        made.block_ = CellTexts::pack(texts.size(), textAt);
        return made;
    }
    // A fresh slab starts when there is none or the list would cross its end, so with 65000 bytes
    // used a 600-byte list needs one; the old slab loses only the packer's count and lives on
    // while its lists do.
    if (!slab_ || used_ + needed > kPackedSlabSize) {
        char* fresh = newSlab(kPackedSlabSize, 1);
        if (slab_) {
            letGo(slab_);
        }
        slab_ = fresh;
        used_ = 0;
    }
    char* list = placeList(slab_, slab_ + kSlabHeaderSize + used_);
    writeList(list, shape, textAt);
    // relaxed is enough for the increment, since the packer already holds a count on this slab.
    headerOf(slab_).lists.fetch_add(1, std::memory_order_relaxed);
    used_ += needed;
    made.block_ = list;
    return made;
}

CellTexts::CellTexts(std::initializer_list<std::string_view> texts)
    : CellTexts(std::span<const std::string_view>(texts.begin(), texts.size())) {}

CellTexts::CellTexts(std::span<const std::string_view> texts)
    : block_(pack(texts.size(), [texts](std::size_t i) { return texts[i]; })) {}

CellTexts::CellTexts(const std::vector<std::string>& texts)
    : block_(pack(texts.size(), [&texts](std::size_t i) { return std::string_view(texts[i]); })) {}

CellTexts::CellTexts(const CellTexts& other) {
    if (other.block_) {
        // The copy gets a slab of its own and never shares the source's, so it starts with a count
        // of one.
        const std::size_t size = other.blockSize();
        char* slab = newSlab(kOffsetSize + size, 1);
        block_ = placeList(slab, slab + kSlabHeaderSize);
        std::memcpy(block_, other.block_, size);
    }
}

CellTexts& CellTexts::operator=(const CellTexts& other) {
    if (this != &other) {
        *this = CellTexts(other);
    }
    return *this;
}

CellTexts& CellTexts::operator=(CellTexts&& other) noexcept {
    if (this != &other) {
        // The other list's block moves here and the old block here is let go; other is left empty.
        replaceBlock(std::exchange(other.block_, nullptr));
    }
    return *this;
}

CellTexts& CellTexts::operator=(std::initializer_list<std::string_view> texts) {
    return *this = CellTexts(texts);
}

CellTexts::~CellTexts() {
    letGoOfList(block_);
}

void CellTexts::replaceBlock(char* made) noexcept {
    letGoOfList(std::exchange(block_, made));
}

std::size_t CellTexts::size() const noexcept {
    return block_ ? layoutOf(block_).count : 0;
}

std::string_view CellTexts::operator[](std::size_t index) const noexcept {
    const Layout layout = layoutOf(block_);
    std::size_t offset = 0;
    // No offsets are stored, so reaching text i sums the lengths of all texts before it; there is
    // no bounds check here, while at() has one.
    for (std::size_t i = 0; i < index; ++i) {
        offset += readLength(layout.lengths, layout.width, i);
    }
    return {layout.texts + offset, readLength(layout.lengths, layout.width, index)};
}

std::string_view CellTexts::at(std::size_t index) const {
    if (index >= size()) {
        throw std::out_of_range("no text " + std::to_string(index) + " in a list of " +
                                std::to_string(size()));
    }
    return (*this)[index];
}

CellTexts::const_iterator CellTexts::begin() const noexcept {
    if (!block_) {
        return {};
    }
    const Layout layout = layoutOf(block_);
    return {layout.lengths, layout.width, layout.texts, 0, 0};
}

CellTexts::const_iterator CellTexts::end() const noexcept {
    if (!block_) {
        return {};
    }
    const Layout layout = layoutOf(block_);
    // The end iterator starts past all text bytes: the block's size less the header and lengths.
    const std::size_t total = blockSize() - static_cast<std::size_t>(layout.texts - block_);
    return {layout.lengths, layout.width, layout.texts, layout.count, total};
}

std::size_t CellTexts::blockSize() const noexcept {
    const Layout layout = layoutOf(block_);
    std::size_t total = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        total += readLength(layout.lengths, layout.width, i);
    }
    // Header and lengths plus all text bytes, which the copy constructor copies as one piece.
    return static_cast<std::size_t>(layout.texts - block_) + total;
}

std::vector<std::string_view> CellTexts::views() const {
    return std::vector<std::string_view>(begin(), end());
}

void CellTexts::set(std::size_t index, std::string_view text) {
    replace(index, std::span<const std::string_view>(&text, 1));
}

void CellTexts::replace(std::size_t first, std::span<const std::string_view> texts) {
    std::vector<std::string_view> all = views();
    // Texts beyond the list's end are dropped; the list never grows here.
    for (std::size_t i = 0; i < texts.size() && first + i < all.size(); ++i) {
        all[first + i] = texts[i];
    }
    // The new list is complete before the old one, which `texts` may point into, goes.
    replaceBlock(pack(all.size(), [&all](std::size_t i) { return all[i]; }));
}

void CellTexts::resize(std::size_t count) {
    std::vector<std::string_view> all = views();
    // Added entries are empty views, so growing appends empty texts.
    all.resize(count);
    replaceBlock(pack(all.size(), [&all](std::size_t i) { return all[i]; }));
}

void CellTexts::assign(std::size_t count, std::string_view text) {
    // One view repeated count times; count 0 leaves no block.
    replaceBlock(pack(count, [text](std::size_t) { return text; }));
}

void CellTexts::push_back(std::string_view text) {
    std::vector<std::string_view> all = views();
    all.push_back(text);
    replaceBlock(pack(all.size(), [&all](std::size_t i) { return all[i]; }));
}

std::vector<std::string> CellTexts::strings() const {
    return std::vector<std::string>(begin(), end());
}

bool operator==(const CellTexts& a, const CellTexts& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const CellTexts& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](std::string_view x, const std::string& y) { return x == y; });
}

}  // namespace orv
