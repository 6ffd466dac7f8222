/*
 * Reads a data file whole into a temporary heap block, then copies as much as fits to the start of
 * the caller's buffer, leaving the rest of it untouched, and returns the bytes read.
 */
#include "assets/load_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "assets/data_files.h"

namespace assets {

long LoadFile(const char* path, std::span<std::uint8_t> dest) {
    const std::string resolved = DataPath(path);
    std::FILE* file = std::fopen(resolved.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    // ftell gives -1 on failure, so this treats that like an empty file.
    if (size <= 0) {
        std::fclose(file);
        return 0;
    }
    // The whole file in one read, into a temporary block, as at start-up only.
    auto block = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(block.get(), 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    std::copy_n(block.get(), std::min(got, dest.size()), dest.begin());
    return static_cast<long>(got);
}

}  // namespace assets
