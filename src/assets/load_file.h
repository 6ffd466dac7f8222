#pragma once
// The raw loader: a data file read whole, copied to the start of a buffer.

#include <cstdint>
#include <span>

namespace assets {

// Reads the file at path (resolved through DataPath) and copies its bytes to
// the start of dest, never more than dest holds. Returns the number of bytes
// the file had (0 if it could not be read). The data files were checked
// before start-up, so callers ignore the result.
long LoadFile(const char* path, std::span<std::uint8_t> dest);

}  // namespace assets
