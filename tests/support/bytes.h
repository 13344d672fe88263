#pragma once
// Little-endian fields of the files the tests build, in a std::string or a byte vector: written
// over bytes the buffer already holds, or appended to it.
#include <cstddef>
#include <cstdint>

namespace bytes {

template <class Buffer>
void put16(Buffer& b, std::size_t at, std::uint32_t v) {
  using Byte = typename Buffer::value_type;
  b[at] = static_cast<Byte>(v);
  b[at + 1] = static_cast<Byte>(v >> 8);
}

template <class Buffer>
void put32(Buffer& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

template <class Buffer>
void append16(Buffer& b, std::uint32_t v) {
  b.resize(b.size() + 2);
  put16(b, b.size() - 2, v);
}

template <class Buffer>
void append32(Buffer& b, std::uint32_t v) {
  b.resize(b.size() + 4);
  put32(b, b.size() - 4, v);
}

}  // namespace bytes
