/*
 * Provides the file and text helpers shared by the art source compilers. Whole files are read and
 * written as raw bytes, text is split into lines with '\n' and "\r\n" handled alike, and a line of
 * UTF-8 is decoded into code points. Each helper that can fail reports a message naming the path
 * and returns false.
 */
#include "source_text.h"

#include <fstream>
#include <iterator>

namespace art {

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error) {
    // The file is read in binary mode, so '\r' characters survive and SplitLines removes them
    // uniformly on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before its state is checked, so errors that occur only when the final
    // buffer is flushed are caught too.
    out.close();
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A final '\n' does not produce an empty last line. Empty text gives no lines, and
        // "a\n\nb" gives "a", "" and "b".
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool DecodeUtf8(const std::string& line, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last continuation byte, so reaching the line's size means
        // the sequence is cut short.
        if (i + static_cast<std::size_t>(extra) >= line.size()) return false;  // sequence cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds 6 bits. For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29
            // = 0xE9.
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return true;
}

}  // namespace art
