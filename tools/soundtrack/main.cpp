// soundtrack SCORE OUTPUT: compiles the score into an XM module file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "score.h"
#include "xm_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundtrack SCORE OUTPUT.xm\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "soundtrack: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const std::vector<std::uint8_t> bytes = soundtrack::WriteXm(soundtrack::CompileScore(text.str()));
        // Written beside the target and renamed, so a failed run never leaves half a module.
        const std::string temporary = std::string(argv[2]) + ".tmp";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
            std::cerr << "soundtrack: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
