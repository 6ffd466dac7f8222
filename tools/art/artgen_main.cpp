// glyphwerk-artgen: turns the sources under assets/art into the show's data
// files. The build runs it; every output depends only on its inputs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cloud_texture.h"
#include "console_font.h"
#include "font_source.h"
#include "source_text.h"
#include "text_picture.h"

namespace {

// Printed to stdout for --help, and to stderr with exit status 2 when the command or its argument
// count is not recognised.
constexpr const char* Usage =
    "usage: glyphwerk-artgen font OUT SOURCE\n"
    "       glyphwerk-artgen cloud OUT\n"
    "       glyphwerk-artgen cellfont OUT [PSF]\n"
    "       glyphwerk-artgen sheet WIDTHxHEIGHT OUT SOURCE[@ROW]...\n"
    "\n"
    "  font   draws the 32 glyphs of SOURCE (16x16 each) into the 8192-byte\n"
    "         font strip: 0 black, 1 transparent, 2 white, with black outlines\n"
    "  cellfont  writes the 8x8 code page 437 font that pixel outputs draw\n"
    "         cells with (256 glyphs of 8 bytes, bit 7 leftmost) from an 8x8\n"
    "         Linux console font with a Unicode table (default\n"
    "         /usr/share/consolefonts/Uni2-VGA8.psf.gz) and our own glyphs\n"
    "         for what it lacks; fails if any character has no glyph\n"
    "  cloud  writes the 256x256 tiling cloud texture (grey levels 32..159)\n"
    "  sheet  writes a text sheet of WIDTH cells by HEIGHT rows, as (character,\n"
    "         attribute) pairs; each layered SOURCE picture is placed at its ROW\n"
    "         (0 if not given) and must be WIDTH cells wide; the rest is zero\n";

// Every failure after the arguments are accepted goes through here and exits with status 1, apart
// from the usage status 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "glyphwerk-artgen: %s\n", message.c_str());
    return 1;
}

// Reads, converts and writes in turn; the || chain stops at the first step that fails, and that
// step's error text is what Fail prints.
int MakeFont(const std::string& source, const std::string& out) {
    std::string text, error;
    std::vector<std::uint8_t> strip;
    if (!art::ReadWholeFile(source, text, error) || !art::BuildFontStrip(text, source, strip, error) ||
        !art::WriteWholeFile(out, strip, error)) {
        return Fail(error);
    }
    return 0;
}

int MakeCloud(const std::string& out) {
    std::string error;
    if (!art::WriteWholeFile(out, art::BuildCloudTexture(), error)) return Fail(error);
    return 0;
}

// A code page 437 character left without a glyph fails the run rather than writing a partial font.
// Otherwise the glyphs are concatenated in order into one file.
int MakeCellFont(const std::string& out, const std::string& psf) {
    art::ConsoleFont font;
    std::string error;
    if (!art::LoadConsoleFont(psf, font, error)) return Fail(error);
    if (font.missing > 0) {
        return Fail(psf + " and our own glyphs leave " + std::to_string(font.missing) +
                    " code page 437 characters without a glyph");
    }
    std::vector<std::uint8_t> bytes;
    for (const auto& glyph : font.glyphs) bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    if (!art::WriteWholeFile(out, bytes, error)) return Fail(error);
    return 0;
}

int MakeSheet(const std::string& size, const std::string& out, int count, char** sources) {
    int width = 0, height = 0;
    char extra = 0;
    // The trailing %c makes any text after the height a third conversion, so "320x200" returns 2
    // and passes while "320x200px" returns 3 and is rejected.
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0) {
        return Fail("sheet size \"" + size + "\" is not WIDTHxHEIGHT");
    }
    // Two bytes per cell, character then attribute, all zero until pictures are laid on.
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 2, 0);
    for (int i = 0; i < count; ++i) {
        std::string path = sources[i];
        int row = 0;
        // A trailing "@digits" is the row; any other '@' belongs to the path.
        if (const auto at = path.rfind('@');
            at != std::string::npos && at + 1 < path.size() &&
            path.find_first_not_of("0123456789", at + 1) == std::string::npos) {
            row = std::atoi(path.c_str() + at + 1);
            path.resize(at);
        }
        std::string text, error;
        art::TextPicture picture;
        if (!art::ReadWholeFile(path, text, error) || !art::ParseTextPicture(text, path, picture, error)) {
            return Fail(error);
        }
        // A picture must match the sheet's width exactly and lie wholly within its height.
        if (picture.width != width || row < 0 || row + picture.height > height) {
            return Fail(path + ": a " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                        " picture at row " + std::to_string(row) + " does not fit the " + size + " sheet");
        }
        // Sources are copied in argument order, so a later picture overwrites rows it shares with
        // an earlier one; each starts row * width * 2 bytes in.
        std::copy(picture.cells.begin(), picture.cells.end(),
                  sheet.begin() + static_cast<std::ptrdiff_t>(row) * width * 2);
    }
    std::string error;
    if (!art::WriteWholeFile(out, sheet, error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    // MakeFont takes the source first, so OUT (argv[2]) and SOURCE (argv[3]) swap places here.
    if (command == "font" && argc == 4) return MakeFont(argv[3], argv[2]);
    if (command == "cellfont" && (argc == 3 || argc == 4))
        return MakeCellFont(argv[2], argc == 4 ? argv[3] : art::DefaultConsoleFont);
    if (command == "cloud" && argc == 3) return MakeCloud(argv[2]);
    // Every argument after OUT is a source, argc - 4 of them.
    if (command == "sheet" && argc >= 5) return MakeSheet(argv[2], argv[3], argc - 4, argv + 4);
    // Reached for an unknown command or a known one with the wrong number of arguments.
    std::fputs(Usage, stderr);
    return 2;
}
