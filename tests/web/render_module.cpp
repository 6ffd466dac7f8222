// The module rendered alone by the native library, as the reference the
// web page's sound is compared with:
//
//   music_render_module <module> <rate> <seconds> > out.f32
//
// writes interleaved stereo 32-bit floats (the machine's byte order), loaded
// and played as the show plays it (once, stopping at the end). Exit 2 on
// bad input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: music_render_module <module> <rate> <seconds>\n", stderr);
        return 2;
    }
    const int rate = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    std::ifstream file(argv[1], std::ios::binary);
    if (!file || rate <= 0 || seconds <= 0) {
        std::fprintf(stderr, "music_render_module: cannot read %s or bad rate/seconds\n", argv[1]);
        return 2;
    }
    try {
        openmpt::module module(file, std::clog, std::map<std::string, std::string>{{"load.skip_subsongs_init", "1"}});
        module.set_repeat_count(0);
        module.ctl_set_text("play.at_end", "stop");
        long left = static_cast<long>(seconds * rate);
        std::vector<float> buffer(2 * 1024);
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(left < 1024 ? left : 1024);
            std::size_t got = module.read_interleaved_stereo(rate, want, buffer.data());
            if (got < want) std::fill(buffer.begin() + 2 * got, buffer.begin() + 2 * want, 0.0f);
            std::fwrite(buffer.data(), sizeof(float), 2 * want, stdout);
            left -= static_cast<long>(want);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "music_render_module: %s\n", error.what());
        return 2;
    }
    return 0;
}
