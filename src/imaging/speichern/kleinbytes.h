#pragma once
// Little-endian numbers appended to a byte array, as the bitmap and metafile records hold
// them.
#include <QByteArray>
#include <cstdint>

inline void U16(QByteArray& b, std::uint32_t v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

inline void U32(QByteArray& b, std::uint32_t v)
{
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
