#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts held in as little memory as their bytes allow. A report of 50000 rows holds some 700000
// short texts; as std::string objects they cost several times their bytes, so the report table
// keeps a row's caption in eight bytes and its sub-items in one block of their own.
namespace orv {

// One text in eight bytes: up to seven bytes in place, a longer text in a block of its own. Row
// captions are record numbers, which fit in place.
class CompactText {
  public:
    CompactText() noexcept;
    CompactText(std::string_view text);
    CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
    CompactText(const char* text) : CompactText(std::string_view(text)) {}
    CompactText(const CompactText& other) : CompactText(other.view()) {}
    CompactText(CompactText&& other) noexcept;
    CompactText& operator=(const CompactText& other);
    CompactText& operator=(CompactText&& other) noexcept;
    ~CompactText();

    std::string_view view() const noexcept;
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return view().empty(); }

    friend bool operator==(const CompactText& a, std::string_view b) noexcept {
        return a.view() == b;
    }

  private:
    // The lowest bit of the first byte tells the two forms apart: set in place, where the rest of
    // that byte is the length; clear for the address of a block (its length, then its bytes),
    // which operator new aligns, so that its lowest bit is always clear.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::size_t kInPlace = sizeof(char*) - 1;

    bool inPlace() const noexcept { return (bytes_[0] & 1U) != 0; }
    char* block() const noexcept;
    void release() noexcept;

    alignas(char*) unsigned char bytes_[sizeof(char*)];
};

std::ostream& operator<<(std::ostream& out, const CompactText& text);

// A list of texts in one block: how many there are, the length of each (one, two or four bytes,
// as wide as the longest needs), then the texts back to back. Reading is as cheap as from a
// vector of strings; changing a text builds the block anew, so rows are best built whole.
//
// Blocks live in slabs of memory that count the lists they hold: the last list to go frees its
// slab. A list made alone has a slab of its own; a Packer puts thousands of lists into shared
// slabs, one allocation per 64 KiB instead of one per row.
class CellTexts {
  public:
    // Random access over the texts, each read as a std::string_view into the block; stepping
    // from one text to the next costs one length.
    class const_iterator {
      public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        const_iterator() = default;
        std::string_view operator*() const { return {texts_ + offset_, length(index_)}; }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            offset_ += length(index_++);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() {
            offset_ -= length(--index_);
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(difference_type n) {
            for (; n > 0; --n) {
                ++*this;
            }
            for (; n < 0; ++n) {
                --*this;
            }
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator at, difference_type n) { return at += n; }
        friend const_iterator operator+(difference_type n, const_iterator at) { return at += n; }
        friend const_iterator operator-(const_iterator at, difference_type n) { return at -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

      private:
        friend class CellTexts;
        const_iterator(const char* lengths, unsigned width, const char* texts, std::size_t index,
                       std::size_t offset)
            : lengths_(lengths), texts_(texts), width_(width), index_(index), offset_(offset) {}
        std::size_t length(std::size_t index) const { return readLength(lengths_, width_, index); }

        const char* lengths_ = nullptr;
        const char* texts_ = nullptr;
        unsigned width_ = 1;
        std::size_t index_ = 0;
        std::size_t offset_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::string_view;
    using const_reference = std::string_view;

    // The most texts a list holds.
    static constexpr std::size_t kMaxSize = 0x3FFF;

    // Packs lists into shared slabs. The lists it makes are like any other: they may be copied,
    // changed and destroyed in any order, before or after the packer.
    class Packer {
      public:
        Packer() = default;
        ~Packer();
        Packer(const Packer&) = delete;
        Packer& operator=(const Packer&) = delete;

        CellTexts pack(std::span<const std::string_view> texts);

      private:
        char* slab_ = nullptr;  // the slab being filled, counted as one of its lists
        std::size_t used_ = 0;  // bytes of it that hold lists
    };

    CellTexts() noexcept = default;
    CellTexts(std::initializer_list<std::string_view> texts);
    CellTexts(std::span<const std::string_view> texts);
    CellTexts(const std::vector<std::string>& texts);
    CellTexts(const CellTexts& other);
    CellTexts(CellTexts&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CellTexts& operator=(const CellTexts& other);
    CellTexts& operator=(CellTexts&& other) noexcept;
    CellTexts& operator=(std::initializer_list<std::string_view> texts);
    ~CellTexts();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    // The text at `index`, which must be below size().
    std::string_view operator[](std::size_t index) const noexcept;
    // The same, but an index past the end throws std::out_of_range.
    std::string_view at(std::size_t index) const;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    // Each of these builds the block anew.
    void set(std::size_t index, std::string_view text);
    // Texts first, first + 1, ... receive `texts`; those past the end are left out.
    void replace(std::size_t first, std::span<const std::string_view> texts);
    // New texts are empty.
    void resize(std::size_t count);
    void assign(std::size_t count, std::string_view text);
    void push_back(std::string_view text);

    std::vector<std::string> strings() const;

    friend bool operator==(const CellTexts& a, const CellTexts& b);
    friend bool operator==(const CellTexts& a, const std::vector<std::string>& b);

  private:
    static std::size_t readLength(const char* lengths, unsigned width, std::size_t index) {
        switch (width) {
            case 1:
                return static_cast<unsigned char>(lengths[index]);
            case 2:
                return readNumber<std::uint16_t>(lengths + 2 * index);
            default:
                return readNumber<std::uint32_t>(lengths + 4 * index);
        }
    }
    template <typename Number>
    static Number readNumber(const char* at) {
        Number value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    // Builds a list of `count` texts in a slab of its own; textAt(i) gives text i.
    template <typename TextAt>
    static char* pack(std::size_t count, TextAt textAt);
    // Puts `made` in place of the current list, which it may have been made from.
    void replaceBlock(char* made) noexcept;
    std::vector<std::string_view> views() const;
    std::size_t blockSize() const noexcept;

    char* block_ = nullptr;  // the list's header, lengths and texts; null for an empty list
};

}  // namespace orv
