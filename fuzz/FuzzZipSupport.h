// What the ZIP fuzz targets share: entries described by the fuzzer's bytes,
// written into a well-formed archive, so that names and contents of any kind
// reach the reader behind the archive's own checks, and the check that a
// folder holds only plain files and folders.
//
// The description: per entry one byte of flags, one byte of name length,
// the name's bytes, two bytes (little-endian) of content length and the
// content. Entry flags: 1 a folder's attributes, 2 a symbolic link's, 4 a
// wrong checksum, 8 compressed, 16 made on DOS, 32 a UTF-8 name.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzDriverSupport.h"

namespace fuzzzip {

inline void Le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

struct TEntry {
  uint8_t Flags = 0;
  std::string Name;
  std::string Content;
};

inline std::string Deflated(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return in;
  std::string out(deflateBound(&z, uLong(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The entries as a ZIP archive: local headers, data, central directory.
inline std::string Archive(const std::vector<TEntry>& entries) {
  std::string out, central;
  for (const TEntry& e : entries) {
    const bool compressed = (e.Flags & 8) != 0;
    const std::string data = compressed ? Deflated(e.Content) : e.Content;
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.Content.data()), uInt(e.Content.size())));
    if (e.Flags & 4) crc ^= 1;
    const uint16_t flags = (e.Flags & 32) ? 0x0800 : 0;
    const uint16_t method = compressed ? 8 : 0;
    const uint32_t offset = uint32_t(out.size());
    Le(out, 0x04034b50, 4);
    Le(out, 20, 2);
    Le(out, flags, 2);
    Le(out, method, 2);
    Le(out, 0x5821, 4);  // a DOS time and date
    Le(out, crc, 4);
    Le(out, uint32_t(data.size()), 4);
    Le(out, uint32_t(e.Content.size()), 4);
    Le(out, uint32_t(e.Name.size()), 2);
    Le(out, 0, 2);
    out += e.Name;
    out += data;

    uint32_t external = 0;
    const bool dos = (e.Flags & 16) != 0;
    if (e.Flags & 1) external = dos ? 0x10 : (0040755u << 16) | 0x10;
    else if (e.Flags & 2) external = 0120777u << 16;
    else external = dos ? 0x20 : 0100644u << 16;
    Le(central, 0x02014b50, 4);
    Le(central, uint32_t((dos ? 0 : 3) << 8 | 20), 2);
    Le(central, 20, 2);
    Le(central, flags, 2);
    Le(central, method, 2);
    Le(central, 0x5821, 4);
    Le(central, crc, 4);
    Le(central, uint32_t(data.size()), 4);
    Le(central, uint32_t(e.Content.size()), 4);
    Le(central, uint32_t(e.Name.size()), 2);
    Le(central, 0, 2);  // extra field
    Le(central, 0, 2);  // comment
    Le(central, 0, 2);  // disk
    Le(central, 0, 2);  // internal attributes
    Le(central, external, 4);
    Le(central, offset, 4);
    central += e.Name;
  }
  const uint32_t at = uint32_t(out.size());
  out += central;
  Le(out, 0x06054b50, 4);
  Le(out, 0, 2);
  Le(out, 0, 2);
  Le(out, uint32_t(entries.size()), 2);
  Le(out, uint32_t(entries.size()), 2);
  Le(out, uint32_t(central.size()), 4);
  Le(out, at, 4);
  Le(out, 0, 2);
  return out;
}

inline std::vector<TEntry> Entries(const uint8_t* data, size_t size) {
  std::vector<TEntry> entries;
  size_t p = 0;
  while (p + 2 <= size && entries.size() < 64) {
    TEntry e;
    e.Flags = data[p];
    const size_t nameSize = std::min<size_t>(data[p + 1], size - p - 2);
    p += 2;
    e.Name.assign(reinterpret_cast<const char*>(data + p), nameSize);
    p += nameSize;
    size_t contentSize = 0;
    if (p + 2 <= size) {
      contentSize = std::min<size_t>(size_t(data[p]) | size_t(data[p + 1]) << 8, size - p - 2);
      p += 2;
    } else {
      p = size;
    }
    e.Content.assign(reinterpret_cast<const char*>(data + p), contentSize);
    p += contentSize;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Everything below `folder` is a plain file or a folder.
inline void OnlyPlainFiles(const std::string& folder) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status))
      fuzzdriver::Finding(("not a plain file: " + it->path().string()).c_str());
  }
}

}  // namespace fuzzzip
