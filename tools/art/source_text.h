#pragma once
// Reading the human-readable art sources: whole files, lines, UTF-8.

#include <string>
#include <vector>

namespace art {

// The whole file at path, or false with a message naming the file.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error);

// Writes bytes to path, replacing it; false with a message on failure.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

// The text split at '\n', each line without its '\n' or a trailing '\r'.
std::vector<std::string> SplitLines(const std::string& text);

// Decodes UTF-8 into code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& line, std::u32string& out);

}  // namespace art
