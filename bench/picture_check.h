/*
 * Rebuilds the image kitty would hold from a frame's graphics commands and counts the pixels where
 * it disagrees with the expected picture. Apply joins chunked commands into one payload and hands
 * it to Paint. Paint decodes the PNG with libpng's simplified API, then either replaces the whole
 * image (a=T) or writes a band at x,y (a=f). Paint and Differences share width, height and pixels.
 * An a=T must arrive before any band edit, and before Differences can match the plan's size.
 */
#pragma once
// Reads the walk's picture streams back, for the benchmark to say that the
// bytes it counts make the right pictures: kitty commands (whole images and
// band edits, PNG decoded by libpng) painted onto a model of kitty's image,
// compared with the rasteriser's picture as the plan places it.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "display/cell_raster.h"
#include "display/console_palette.h"
#include "platform/terminal/kitty_encoder.h"

namespace {

// Decoding stops at the first character outside the alphabet, so '=' padding ends it and leftover
// bits under eight are dropped. Example: "QQ==" gives 16 then 16, twelve bits, which emits 65
// ('A') and keeps four bits until '=' stops the loop.
std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        if (c >= '0' && c <= '9') v = c - '0' + 52;
        if (c == '+') v = 62;
        if (c == '/') v = 63;
        if (v < 0) break;
        // Old high bits of acc can pile up here, but the byte cast below keeps only the eight bits
        // just completed.
        acc = acc << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return bytes;
}

// Kitty's image as 0xRRGGBB pixels.
struct KittyModel {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    // Applies one frame's commands; false on anything malformed.
    bool Apply(std::string_view stream) {
        std::string keys, payload;
        for (std::size_t at = stream.find("\x1b_G"); at != std::string_view::npos; at = stream.find("\x1b_G", at)) {
            const std::size_t semicolon = stream.find(';', at);
            const std::size_t end = stream.find("\x1b\\", at);
            if (semicolon == std::string_view::npos || end == std::string_view::npos || semicolon > end) return false;
            const std::string_view chunkKeys = stream.substr(at + 3, semicolon - at - 3);
            // Keys are taken from the first chunk of a run only, since later chunks carry little
            // more than m=.
            if (keys.empty()) keys = chunkKeys;
            payload += stream.substr(semicolon + 1, end - semicolon - 1);
            at = end + 2;
            // A chunk without m=1 closes the run, so the joined payload is painted and the buffers
            // reset.
            if (chunkKeys.find("m=1") == std::string_view::npos) {
                if (!Paint(keys, DecodeBase64(payload))) return false;
                keys.clear();
                payload.clear();
            }
        }
        return true;
    }

    static int Key(const std::string& keys, const char* name) {
        const std::string key = std::string(",") + name + "=";
        // A comma goes before both strings so a name only matches a whole key. For keys
        // "a=f,x=8,y=16", ",x=" is found at 4, and 4+3-1=6 points at "8", giving 8. A missing key
        // gives 0.
        const std::size_t at = ("," + keys).find(key);
        return at == std::string::npos ? 0 : std::atoi(keys.c_str() + at + key.size() - 1);
    }

    bool Paint(const std::string& keys, const std::vector<std::uint8_t>& png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return false;
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return false;
        const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
        int x0 = 0, y0 = 0;
        // rfind with position 0 only tests whether keys starts with the action.
        if (keys.rfind("a=T", 0) == 0) {
            width = w;
            height = h;
            pixels.assign(static_cast<std::size_t>(w) * h, 0);
        } else if (keys.rfind("a=f", 0) == 0) {
            x0 = Key(keys, "x");
            y0 = Key(keys, "y");
            // Before any a=T, width and height are 0, so every band edit fails here.
            if (x0 + w > width || y0 + h > height) return false;
        } else {
            return false;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x] = p[0] << 16 | p[1] << 8 | p[2];
            }
        }
        return true;
    }

    // Pixels where the image differs from the picture placed as planned
    // (black around it).
    int Differences(const std::uint8_t* picture, const platform::terminal::KittyPlan& plan) const {
        if (width != plan.width || height != plan.height) return -1;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // For sendScale 2 and pictureX 4, image column 9 maps to picture column (9-4)/2=2.
                // The & 15 keeps the index within the 16-colour palette.
                const int px = (x - plan.pictureX), py = (y - plan.pictureY);
                const bool inside = px >= 0 && py >= 0 && px < display::PictureWidth * plan.sendScale &&
                                    py < display::PictureHeight * plan.sendScale;
                const std::uint32_t want =
                    inside ? display::ConsolePalette[picture[(py / plan.sendScale) * display::PictureWidth +
                                                             px / plan.sendScale] & 15]
                           : 0;
                wrong += pixels[static_cast<std::size_t>(y) * width + x] != want;
            }
        }
        return wrong;
    }
};

}  // namespace
