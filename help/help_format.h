// The byte layout of a compressed help database, shared by the help reader and the help
// compiler: header fields, table indexes, the symbol escapes of the coded text and the form of a
// decompressed topic. All numbers in the file are little-endian. Constants only; nothing here
// reads or writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvelin::help_format {

// Header of one database, 70 bytes at the database's start.
inline constexpr std::size_t kHeaderSize = 70;
inline constexpr std::uint16_t kMagic = 0x4E4C;         // the bytes "L" "N"
inline constexpr std::uint16_t kMagicAlternate = 0x928B;  // accepted like kMagic, version unchecked
inline constexpr std::uint16_t kMagicMarkedText = 0x3E3E; // ">>": a context-marked text file
inline constexpr std::uint16_t kMaxVersion = 2;
inline constexpr std::uint16_t kFlagCaseSensitive = 0x0001;

inline constexpr std::size_t kOffMagic = 0;
inline constexpr std::size_t kOffVersion = 2;
inline constexpr std::size_t kOffFlags = 4;
inline constexpr std::size_t kOffControl = 6;
inline constexpr std::size_t kOffTopicCount = 8;
inline constexpr std::size_t kOffStringCount = 10;
inline constexpr std::size_t kOffPredefinedCount = 14;
inline constexpr std::size_t kOffFileName = 16;
inline constexpr std::size_t kFileNameSize = 14;
inline constexpr std::size_t kOffTables = 34;
inline constexpr std::size_t kTableCount = 9;

// Table indexes in the header's offset list.
inline constexpr int kTableTopicIndex = 0;
inline constexpr int kTableContextStrings = 1;
inline constexpr int kTableContextMap = 2;
inline constexpr int kTableKeywords = 3;
inline constexpr int kTableHuffman = 4;
inline constexpr int kTableTotalSize = 8;  // not a table: where the next database of the file starts

inline constexpr std::size_t kMaxKeywords = 1024;

// Symbols of the coded text. Each takes one more symbol as its argument.
inline constexpr std::uint8_t kEscKeyword = 0x10;       // 0x10..0x13: keyword (sym-0x10)*256 + arg
inline constexpr std::uint8_t kEscKeywordBlank = 0x14;  // 0x14..0x17: the same, then one blank
inline constexpr std::uint8_t kEscBlanks = 0x18;        // arg blanks
inline constexpr std::uint8_t kEscRepeat = 0x19;        // arg byte, then a count: count copies
inline constexpr std::uint8_t kEscLiteral = 0x1A;       // arg is the byte itself
inline constexpr std::uint8_t kEscFirst = 0x10;
inline constexpr std::uint8_t kEscLast = 0x1A;

constexpr bool is_escape(std::uint8_t symbol) { return symbol >= kEscFirst && symbol <= kEscLast; }

// A decompressed topic: this header, the lines, then a zero byte.
inline constexpr std::size_t kTopicHeaderSize = 7;
inline constexpr std::size_t kTopicControl = 0;   // the database's control character
inline constexpr std::size_t kTopicHidden = 1;    // lines starting with this character are hidden
inline constexpr std::size_t kTopicKind = 2;      // bit 0: lines have the compressed form
inline constexpr std::size_t kTopicCacheLine = 3; // 16-bit: number of the last line found
inline constexpr std::size_t kTopicCacheOffset = 5;  // 16-bit: its offset in the topic
inline constexpr std::uint8_t kShowAllLines = 0xFF;  // hidden-line character while control lines show

// A line of the compressed form: length byte (counting itself), text, then an attribute block
// opening with its own 16-bit length: colour runs (attribute, count) ended by kRunsEnd, then
// cross-references (start column, end column, NUL-ended context string, or 0 and a 16-bit number).
inline constexpr std::uint8_t kRunsEnd = 0xFF;
inline constexpr std::size_t kMaxLineText = 254;

// Attributes of the colour runs, as the help markup assigns them.
inline constexpr std::uint8_t kAttrNormal = 0;
inline constexpr std::uint8_t kAttrEmphasis = 1;
inline constexpr std::uint8_t kAttrLink = 2;
inline constexpr std::uint8_t kAttrHeading = 3;

// Fields of a line's text that the viewer fills in as it draws the line, each a run of its marker
// byte as wide as the value it stands for (the help compiler writes them for "%{name}"): the
// first and last year of the window in which a two-digit year is read, and their last two
// digits. Marker bytes are below the printable characters and the symbol escapes.
inline constexpr std::uint8_t kFieldWindowFirst = 0x01;    // 4 cells
inline constexpr std::uint8_t kFieldWindowLast = 0x02;     // 4 cells
inline constexpr std::uint8_t kFieldWindowFirstYY = 0x03;  // 2 cells
inline constexpr std::uint8_t kFieldWindowLastYY = 0x04;   // 2 cells

constexpr bool is_field_marker(std::uint8_t byte) {
  return byte >= kFieldWindowFirst && byte <= kFieldWindowLastYY;
}
constexpr int field_width(std::uint8_t marker) {
  return marker == kFieldWindowFirst || marker == kFieldWindowLast ? 4 : 2;
}

// Kinds of help database.
inline constexpr std::uint8_t kKindPlainText = 0;
inline constexpr std::uint8_t kKindMarkedText = 2;
inline constexpr std::uint8_t kKindCompressed = 3;

inline std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline void write_u16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void write_u32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  write_u16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  write_u16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tarvelin::help_format
