/*
 * Builds a ZIP archive in memory. Each entry's local header and data go into zip, while its
 * central directory record goes into a separate buffer. After the loop, that buffer and the end
 * record are appended.
 */
#pragma once
// A ZIP archive of stored (uncompressed) entries, written byte by byte from the format's layout:
// local headers with the data, the central directory, the end record.

#include "foundation/uCrc32.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

inline QByteArray StoredZip(const std::vector<std::pair<QString, QByteArray>>& aEntries)
{
  // Little-endian: u16 writes the low byte first, and u32 writes the low half first, so 0x04034b50
  // becomes the bytes 50 4b 03 04.
  auto u16 = [](QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
  };
  auto u32 = [&](QByteArray& b, uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
  };
  QByteArray zip;
  QByteArray central;
  for (const auto& [name, data] : aEntries) {
    const QByteArray n = name.toUtf8();
    const uint32_t crc = Crc32(data.constData(), int32_t(data.size()));
    // Taken before the header is written; the central record stores it to locate this entry.
    const uint32_t offset = uint32_t(zip.size());
    u32(zip, 0x04034b50);
    u16(zip, 20);      // version needed
    u16(zip, 0x0800);  // UTF-8 names
    u16(zip, 0);       // stored
    u16(zip, 0);
    u16(zip, 0x21);  // time, date
    u32(zip, crc);
    // The compressed and uncompressed sizes are equal, since entries are stored.
    u32(zip, uint32_t(data.size()));
    u32(zip, uint32_t(data.size()));
    u16(zip, uint32_t(n.size()));
    u16(zip, 0);
    zip += n + data;
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, 0x0800);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, uint32_t(data.size()));
    u32(central, uint32_t(data.size()));
    u16(central, uint32_t(n.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central += n;
  }
  // The central directory begins right after the last entry's data.
  const uint32_t centralOffset = uint32_t(zip.size());
  zip += central;
  u32(zip, 0x06054b50);
  u16(zip, 0);
  u16(zip, 0);
  u16(zip, uint32_t(aEntries.size()));
  u16(zip, uint32_t(aEntries.size()));
  u32(zip, uint32_t(central.size()));
  u32(zip, centralOffset);
  u16(zip, 0);
  return zip;
}
