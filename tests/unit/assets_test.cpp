/*
 * Exercises the asset module in two ways: the conversions that rewrite or view the shared asset
 * buffers in place, and the data-file check. For the check, a fixture moves the working directory
 * into a fresh temporary directory and writes files of chosen sizes under data/. CheckDataFiles
 * prints to stderr, and the fixture captures that output and splits it into lines. Each test can
 * then count the lines and search them for a path and a problem. Because the buffers are globals,
 * a test that fills one leaves its bytes behind for later tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_buffers.h"
#include "assets/data_files.h"
#include "assets/load_file.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetConversions, CloudRemap) {
    struct Case {
        std::uint8_t grey, intensity;
    };
    // Greys under 40 map to 0, each further eight greys raise the intensity by one, and 160 or
    // more map to 15, e.g. 47 → (47 >> 3) - 4 = 1; only the first nine bytes of the texture are
    // set and checked.
    const Case cases[] = {{0, 0}, {31, 0}, {32, 0}, {39, 0}, {40, 1}, {47, 1}, {159, 15}, {160, 15}, {255, 15}};
    for (std::size_t i = 0; i < std::size(cases); ++i) assets::CloudTexture[i] = cases[i].grey;
    assets::RemapCloudTexture();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(assets::CloudTexture[i], cases[i].intensity) << "grey " << int(cases[i].grey);
    }
}

TEST(AssetConversions, LogoFixTouchesOnlyTheLastRowsAttributes) {
    // Filling with 0xaa makes every byte the fix writes stand out.
    assets::LogoScreen.fill(0xaa);
    assets::FixLogoLastRow();
    int changed = 0;
    for (int offset = 0; offset < display::TextScreenBytes; ++offset) {
        if (assets::LogoScreen[offset] == 0xaa) continue;
        ++changed;
        EXPECT_EQ(assets::LogoScreen[offset], 0x10);
        // 7841 = 49 × 160 + 1 is the first attribute byte of row 49; attributes sit at odd
        // offsets.
        EXPECT_TRUE(offset >= 7841 && offset % 2 == 1) << offset;
    }
    // One attribute per cell of the 80-cell last row.
    EXPECT_EQ(changed, 80);
    EXPECT_EQ(assets::LogoScreen[7840], 0xaa) << "the last row's first character stays";
}

TEST(AssetConversions, CreditsPagesAreWindowsOfTheSheet) {
    const std::uint8_t* sheet = assets::CreditsSheet.data();
    // Page n starts n × 160 bytes into the sheet, e.g. 53 × 160 = 8480; equal pointers show the
    // pages are views of the sheet.
    EXPECT_EQ(assets::CreditsPage(0).data(), sheet);
    EXPECT_EQ(assets::CreditsPage(53).data(), sheet + 8480);
    EXPECT_EQ(assets::CreditsPage(107).data(), sheet + 17120);
    EXPECT_EQ(assets::CreditsPage(164).data(), sheet + 26240);
    EXPECT_EQ(&assets::CreditsPage(164).back(), &assets::CreditsSheet.back()) << "row 213 is the sheet's last";
    // 214 rows minus a 50-row window makes 164 the last full start, and larger starts return that
    // same window.
    EXPECT_EQ(assets::CreditsPage(200).data(), sheet + 26240) << "a page past the sheet holds the last window";
}

// Runs in a fresh directory holding data/, which the data search tries first.
class DataDir : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer; the old
    // working directory is saved so TearDown can return to it before deleting the tree.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "glyphwerk-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previous_ = fs::current_path();
        fs::create_directory(root_ / "data");
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    // Writes a file of `bytes` copies of `value` under the relative data/ directory.
    static void Write(const std::string& name, std::size_t bytes, std::uint8_t value = 7) {
        std::ofstream("data/" + name, std::ios::binary) << std::string(bytes, static_cast<char>(value));
    }
    // A sound 3DF mesh: flags 0, three vertices, one face (0, 4, 8).
    static void WriteMesh() {
        // Sixteen header bytes, three 12-byte vertices and one 12-byte face.
        std::vector<std::uint8_t> bytes(16 + 36 + 12, 0);
        bytes[2] = 3;   // vertex count
        bytes[4] = 1;   // face count
        bytes[16 + 12 + 2] = 1;  // vertex 1 x = 65536
        bytes[16 + 24 + 6] = 1;  // vertex 2 y = 65536
        bytes[16 + 36 + 4] = 4;
        bytes[16 + 36 + 8] = 8;
        std::ofstream("data/kukka01.3df", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The byte counts of the art files match the exact sizes the check expects.
    static void WriteAllSound() {
        Write("fontti.raw", 8192);
        Write("cloud.raw", 65536);
        Write("credits.bin", 34240);
        Write("velmora.bin", 8000);
        Write("vaduzevurir3.bin", 25200);
        Write("tml4.bin", 73920);
        Write("bubblin2.xm", 100);
        WriteMesh();
    }
    // Runs the check; returns its result and the lines it printed.
    static bool Check(std::vector<std::string>& lines) {
        ::testing::internal::CaptureStderr();
        // Only lines ending in a newline are collected, so a final unterminated fragment would be
        // dropped.
        const bool sound = assets::CheckDataFiles(true);
        const std::string out = ::testing::internal::GetCapturedStderr();
        lines.clear();
        std::size_t start = 0;
        for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
            lines.push_back(out.substr(start, nl - start));
        }
        return sound;
    }

  private:
    fs::path root_;
    fs::path previous_;
};

TEST_F(DataDir, SoundFilesPassSilently) {
    WriteAllSound();
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    // The streamed lines.front() is evaluated only on failure, when lines is not empty.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// Each broken file gives exactly one line naming it and the problem.
TEST_F(DataDir, EveryBadFileIsNamedOnce) {
    struct Case {
        const char* name;
        long bytes;  // -1: missing; -2: a directory in its place
        const char* problem;
    };
    const Case cases[] = {
        {"fontti.raw", -1, "missing"},
        {"fontti.raw", 8191, "too short: 8191 bytes, expected 8192"},
        {"fontti.raw", 8193, "too long: 8193 bytes, expected 8192"},
        {"cloud.raw", 65535, "too short"},
        {"cloud.raw", -2, "cannot be read"},
        {"credits.bin", 34241, "too long"},
        {"credits.bin", 0, "too short: 0 bytes"},
        {"velmora.bin", 7999, "too short"},
        {"vaduzevurir3.bin", 25199, "too short: 25199 bytes, expected at least 25200"},
        {"vaduzevurir3.bin", 73921, "too long: 73921 bytes, expected at most 73920"},
        {"tml4.bin", 73919, "too short"},
        {"tml4.bin", 80000, "too long"},
        {"kukka01.3df", -1, "missing"},
        {"kukka01.3df", -2, "cannot be read"},
    };
    // Each case rebuilds the full sound set first, so exactly one file is wrong; remove_all also
    // clears the directory that a -2 case leaves in place.
    for (const Case& c : cases) {
        WriteAllSound();
        const std::string path = std::string("data/") + c.name;
        fs::remove_all(path);
        if (c.bytes == -2) {
            fs::create_directory(path);
        } else if (c.bytes >= 0) {
            Write(c.name, static_cast<std::size_t>(c.bytes));
        }
        std::vector<std::string> lines;
        EXPECT_FALSE(Check(lines)) << c.name << " " << c.bytes;
        ASSERT_EQ(lines.size(), 1u) << c.name << " " << c.bytes;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        fs::remove_all(path);
    }
}

// vaduzevurir3.bin is accepted from 25200 up to 73920 bytes, as the "at least" and "at most"
// messages above show, while the other files must match exactly.
TEST_F(DataDir, WidePictureMayCarryMoreRows) {
    WriteAllSound();
    Write("vaduzevurir3.bin", 73920);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
}

TEST_F(DataDir, ProblemsInSeveralFilesAreAllReported) {
    WriteAllSound();
    fs::remove("data/cloud.raw");
    Write("tml4.bin", 10);
    std::vector<std::string> lines;
    EXPECT_FALSE(Check(lines));
    // One line for each of the two bad files.
    EXPECT_EQ(lines.size(), 2u);
}

// A missing music file still prints a line, but the check succeeds.
TEST_F(DataDir, MissingMusicOnlyWarns) {
    WriteAllSound();
    fs::remove("data/bubblin2.xm");
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("data/bubblin2.xm"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("without music"), std::string::npos) << lines[0];
}

TEST_F(DataDir, UnreadableFileWhenNotRoot) {
    // Root bypasses file permissions, so chmod 0 would not make the file unreadable.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    WriteAllSound();
    chmod("data/credits.bin", 0);
    std::vector<std::string> lines;
    EXPECT_FALSE(Check(lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
}

// Only cloud.raw exists here; the 100-byte file is loaded into a 64-byte view of an 80-byte array.
TEST_F(DataDir, LoadFileNeverWritesPastItsBuffer) {
    Write("cloud.raw", 100, 9);
    std::array<std::uint8_t, 80> buffer{};
    const std::span<std::uint8_t> dest = std::span(buffer).first(64);
    // The return value is the file's size, not the number of bytes copied.
    EXPECT_EQ(assets::LoadFile("data/cloud.raw", dest), 100);
    EXPECT_EQ(buffer[63], 9);
    EXPECT_EQ(buffer[64], 0) << "bytes beyond the destination stay untouched";
    // A missing file returns 0.
    EXPECT_EQ(assets::LoadFile("data/none.raw", std::span(dest)), 0) << "a missing file loads nothing";
}

}  // namespace
