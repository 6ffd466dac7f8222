// The art generator as the build runs it: the same sources give the same
// bytes, and a faulty source stops it with a message naming the fault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The generator is expected in tools/art next to the data directory's parent.
const std::string Generator = std::string(GLYPHWERK_DATA_DIR) + "/../tools/art/glyphwerk-artgen";
const std::string Sources = std::string(GLYPHWERK_SOURCE_DIR) + "/assets/art/";

// A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own directory, named by process id and test name, so concurrent runs do not
// share files; TearDown deletes it with everything the generator wrote.
class ArtGenerator : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("glyphwerk-art-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the generator; returns its exit status, stderr in `errors`.
    int Run(const std::string& args, std::string& errors) {
        const fs::path err = dir / "stderr.txt";
        // The command runs through the shell with stderr redirected into a file in the test
        // directory; a generator killed by a signal is reported as -1, since only a normal exit
        // has an exit status.
        const int status = std::system((Generator + " " + args + " 2>" + err.string()).c_str());
        errors = ReadAll(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(ArtGenerator, SameSourcesGiveTheSameBytesAsTheBuild) {
    struct Case {
        const char* file;
        std::string args;
    };
    // "OUT" in each argument string stands for the output path; the credits sheet is built from
    // four sources, each placed with @ at the starting row of its page.
    const Case cases[] = {
        {"fontti.raw", "font OUT " + Sources + "font.txt"},
        {"cloud.raw", "cloud OUT"},
        {"velmora.bin", "sheet 80x50 OUT " + Sources + "velmora.txt"},
        {"vaduzevurir3.bin", "sheet 280x45 OUT " + Sources + "vaduzevurir3.txt"},
        {"tml4.bin", "sheet 80x462 OUT " + Sources + "tml4.txt"},
        {"credits.bin", "sheet 80x214 OUT " + Sources + "credits-0.txt@0 " + Sources + "credits-53.txt@53 " +
                            Sources + "credits-107.txt@107 " + Sources + "credits-164.txt@164"},
    };
    const std::string built = std::string(GLYPHWERK_DATA_DIR) + "/";
    for (const Case& c : cases) {
        std::string args = c.args, errors;
        const fs::path out = dir / c.file;
        // Only the first "OUT" is replaced.
        args.replace(args.find("OUT"), 3, out.string());
        ASSERT_EQ(Run(args, errors), 0) << c.file << ": " << errors;
        const std::string first = ReadAll(out);
        // The second run overwrites the same output, so the comparison below catches output that
        // is not deterministic, and the next line compares it with the copy the build installed.
        ASSERT_EQ(Run(args, errors), 0) << c.file << ": " << errors;
        EXPECT_EQ(ReadAll(out), first) << c.file << " differs between two runs";
        EXPECT_EQ(ReadAll(built + c.file), first) << c.file << " differs from the build's copy";
    }
}

TEST_F(ArtGenerator, FaultySourcesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"a character outside code page 437", "size 2 1\ncolour a 07\nchars\n\xE2\x86\x97x\ncolours\naa\n",
         "bad.txt:4: column 1: U+2197 is not in code page 437"},
        {"a colour key without a legend line", "size 2 1\ncolour a 07\nchars\nxy\ncolours\nab\n",
         "bad.txt:6: column 2: colour key 'b' has no \"colour\" line"},
        {"a row wider than the picture", "size 2 1\ncolour a 07\nchars\nxyz\ncolours\naa\n",
         "bad.txt:4: row is 3 cells wide, more than 2"},
        {"a short colour row", "size 2 1\ncolour a 07\nchars\nxy\ncolours\na\n",
         "bad.txt:6: colour row is 1 keys, expected 2"},
        {"rows missing", "size 2 2\ncolour a 07\nchars\nxy\n", "character layer has fewer than 2 rows"},
        {"broken UTF-8", "size 2 1\ncolour a 07\nchars\n\xE2\x96\ncolours\naa\n", "bad.txt:4: not valid UTF-8"},
        {"a picture that does not fit the sheet", "size 3 1\ncolour a 07\nchars\nxyz\ncolours\naaa\n",
         "does not fit the 2x1 sheet"},
    };
    for (const Case& c : cases) {
        const fs::path source = dir / "bad.txt";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the generator reads it.
        std::ofstream(source, std::ios::binary) << c.source;
        std::string errors;
        // Every case is run against a 2x1 sheet and must exit with status 1.
        EXPECT_EQ(Run("sheet 2x1 " + (dir / "out.bin").string() + " " + source.string(), errors), 1) << c.what;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": got " << errors;
    }
}

TEST_F(ArtGenerator, ShortRowsArePaddedWithSpacesAndPlacedAtTheirRow) {
    const fs::path source = dir / "pic.txt";
    // A comment line, a 3x1 size, two colour keys, a character row holding one character and a
    // full colour row "abb".
    std::ofstream(source, std::ios::binary) << "# a comment\nsize 3 1\ncolour a 1F\ncolour b 4E\nchars\n\xE2\x96\x88\ncolours\nabb\n";
    std::string errors;
    const fs::path out = dir / "sheet.bin";
    // "@1" places the picture at row 1 of a 3x2 sheet.
    ASSERT_EQ(Run("sheet 3x2 " + out.string() + " " + source.string() + "@1", errors), 0) << errors;
    const std::string bytes = ReadAll(out);
    // Row 0 stays six zero bytes (three cells of two bytes); in row 1 the drawn character becomes
    // 0xDB with attribute 1F, and the two missing characters become spaces that still take colour
    // b's 4E.
    const std::string expected = std::string(6, '\0') + "\xDB\x1F\x20\x4E\x20\x4E";
    EXPECT_EQ(bytes, expected);
}

}  // namespace
