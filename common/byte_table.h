// Tables with an entry for every byte value, made at compile time.
#pragma once

#include <array>

namespace tf {

/// The table whose entry b is entryOf(b), for every byte value b.
template <class Entry, class EntryOf>
constexpr std::array<Entry, 256> byteTable(EntryOf entryOf) {
  std::array<Entry, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = static_cast<Entry>(entryOf(b));
  return table;
}

}  // namespace tf
