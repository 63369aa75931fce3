// Hand-made help files for the reader's tests: a compressed database laid out byte by byte
// (header, topics, then the tables in index order), decompressed topics, and a scratch folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "help/help_format.h"
#include "help/help_reader.h"

namespace tarvelin::test {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void put32(Bytes& out, std::size_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

inline void set32(Bytes& out, std::size_t at, std::size_t v) {
  help_format::write_u32(out, at, static_cast<std::uint32_t>(v));
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One line of the compressed form: length byte, text, attribute block (runs, 0xFF, links).
struct FixtureLink {
  int start;
  int end;
  std::string target;  // a context string; a leading '\0' and two bytes for a context number
};

inline Bytes line(std::string_view text, std::vector<std::pair<int, int>> runs = {},
                  std::vector<FixtureLink> links = {}) {
  Bytes block;
  for (const auto& [attribute, count] : runs) {
    block.push_back(static_cast<std::uint8_t>(attribute));
    block.push_back(static_cast<std::uint8_t>(count));
  }
  block.push_back(0xFF);
  for (const auto& link : links) {
    block.push_back(static_cast<std::uint8_t>(link.start));
    block.push_back(static_cast<std::uint8_t>(link.end));
    block.insert(block.end(), link.target.begin(), link.target.end());
    if (link.target.empty() || link.target[0] != '\0') block.push_back(0);
  }
  Bytes out{static_cast<std::uint8_t>(text.size() + 1)};
  out.insert(out.end(), text.begin(), text.end());
  put16(out, block.size() + 2);
  return cat({out, block});
}

// A stored topic of a database without a tree: the count word, then one byte per symbol.
inline Bytes stored(std::size_t count, const Bytes& symbols) {
  Bytes out;
  put16(out, count);
  return cat({out, symbols});
}

// Line bytes as plain symbols: bytes 0x10 to 0x1A need the literal escape.
inline Bytes literal_symbols(const Bytes& bytes) {
  Bytes out;
  for (const auto b : bytes) {
    if (help_format::is_escape(b)) out.push_back(help_format::kEscLiteral);
    out.push_back(b);
  }
  return out;
}

inline Bytes stored_lines(const Bytes& lines) { return stored(lines.size(), literal_symbols(lines)); }

struct FixtureDatabase {
  std::uint16_t magic = help_format::kMagic;
  std::uint16_t version = 2;
  std::uint16_t flags = 0;
  std::uint8_t control = ':';
  std::uint16_t predefined = 0;
  std::string file_name;
  std::vector<Bytes> topics;         // stored topics
  std::vector<std::string> strings;  // context strings
  std::vector<std::uint16_t> map;    // topic of each context number; defaults to string k -> topic k
  std::vector<std::string> keywords;
  std::vector<std::uint16_t> tree;   // empty: no Huffman table

  Bytes bytes() const {
    Bytes out(help_format::kHeaderSize, 0);
    help_format::write_u16(out, 0, magic);
    help_format::write_u16(out, 2, version);
    help_format::write_u16(out, 4, flags);
    help_format::write_u16(out, 6, control);
    help_format::write_u16(out, 8, static_cast<std::uint16_t>(topics.size()));
    help_format::write_u16(out, 10, static_cast<std::uint16_t>(strings.size()));
    help_format::write_u16(out, 14, predefined);
    std::copy(file_name.begin(), file_name.end(), out.begin() + 16);
    std::vector<std::size_t> offsets;
    for (const auto& topic : topics) {
      offsets.push_back(out.size());
      out.insert(out.end(), topic.begin(), topic.end());
    }
    offsets.push_back(out.size());
    auto table = [&out](int index) { set32(out, 34 + 4 * static_cast<std::size_t>(index), out.size()); };
    table(0);
    for (const auto offset : offsets) put32(out, offset);
    table(1);
    for (const auto& s : strings) {
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
    }
    table(2);
    if (map.empty()) {
      for (std::size_t i = 0; i < predefined + strings.size(); ++i) put16(out, i < predefined ? 0 : i - predefined);
    } else {
      for (const auto topic : map) put16(out, topic);
    }
    if (!keywords.empty()) {
      table(3);
      for (const auto& k : keywords) {
        out.push_back(static_cast<std::uint8_t>(k.size()));
        out.insert(out.end(), k.begin(), k.end());
      }
    }
    if (!tree.empty()) {
      table(4);
      for (const auto word : tree) put16(out, word);
    }
    table(8);
    return out;
  }
};

// Offset of table `index` in a database's header.
inline std::size_t table_field(int index) { return 34 + 4 * static_cast<std::size_t>(index); }

// A decompressed topic as the reader hands it out: header, lines, zero byte.
inline Bytes topic_buffer(const Bytes& lines, std::uint8_t kind = help_format::kKindCompressed,
                          std::uint8_t control = ':') {
  Bytes out{control, control, kind, 1, 0, 7, 0};
  out.insert(out.end(), lines.begin(), lines.end());
  out.push_back(0);
  return out;
}

// A scratch folder, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-help-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;  // a leftover scratch folder is harmless
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  std::string write(const std::string& name, std::string_view text) const { return write(name, bytes_of(text)); }

 private:
  std::filesystem::path path_;
};

// Reads and decompresses the topic of `context`; empty when any step fails.
inline Bytes load_topic(HelpReader& reader, HelpContext context) {
  const std::size_t size = reader.help_topic_size(context);
  if (size == 0) return {};
  Bytes compressed(size);
  const std::size_t needed = reader.help_read_topic(context, compressed);
  if (needed == 0) return {};
  Bytes topic(needed);
  if (reader.help_decompress(compressed, topic, context) != 0) return {};
  return topic;
}

}  // namespace tarvelin::test
