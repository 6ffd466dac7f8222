// Window layout: the picture's size at 1x, the window's first scale, and
// where the picture goes in an output of any size.

#include <gtest/gtest.h>

#include "platform/window/letterbox.h"
#include "shell/output_choice.h"

namespace {

using platform::window::Aspect;
using platform::window::BaseSize;
using platform::window::FitPicture;
using platform::window::LargestWholeScale;
using platform::window::Rect;
using platform::window::Size;

TEST(WindowLayout, FirstScaleIsTheLargestWholeMultipleThatFits) {
    // BaseSize is 640x400 for 16:10 and 640x480 for 4:3, as the 1x cases show. The scale is the
    // smaller of the width and height quotients, never below 1: at 3840x2160 the width allows 6
    // and the height 5, so 5.
    struct Case {
        Aspect aspect;
        Size usable;
        int scale;
        const char* why;
    };
    const Case cases[] = {
        {Aspect::Square16x10, {1920, 1040}, 2, "1080p less a panel: 1280x800"},
        {Aspect::Square16x10, {1920, 1200}, 3, "exactly 3x"},
        {Aspect::Square16x10, {1919, 1200}, 2, "a pixel narrower than 3x"},
        {Aspect::Square16x10, {3840, 2160}, 5, "4K: height decides"},
        {Aspect::Square16x10, {1024, 768}, 1, "XGA"},
        {Aspect::Square16x10, {600, 300}, 1, "smaller than the picture: still 1x"},
        {Aspect::Monitor4x3, {1920, 1040}, 2, "4:3 at 2x is 1280x960"},
        {Aspect::Monitor4x3, {1280, 959}, 1, "4:3 a row short of 2x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargestWholeScale(BaseSize(c.aspect), c.usable), c.scale) << c.why;
    }
}

TEST(WindowLayout, PictureIsCentredAtWholeMultiplesOrFittedBelow1x) {
    struct Case {
        Aspect aspect;
        Size output;
        Rect picture;
        const char* why;
    };
    // At 1x or more the picture takes the largest whole multiple that fits and is centred, each
    // bar getting half the spare space rounded down: 1920x1080 takes 2x, 1280x800, at ((1920 -
    // 1280) / 2, (1080 - 800) / 2) = (320, 140). Below 1x it keeps its aspect and is scaled to the
    // limiting side: 500 wide gives 500 * 400 / 640 = 312.5, floored to 312, with (400 - 312) / 2
    // = 44 above. An output with a side of zero or less yields an empty rectangle.
    const Case cases[] = {
        {Aspect::Square16x10, {640, 400}, {0, 0, 640, 400}, "1x, no bars"},
        {Aspect::Square16x10, {1280, 800}, {0, 0, 1280, 800}, "2x, no bars"},
        {Aspect::Square16x10, {1920, 1080}, {320, 140, 1280, 800}, "full-screen 1080p: 2x, bars all round"},
        {Aspect::Square16x10, {2560, 1440}, {320, 120, 1920, 1200}, "1440p: 3x"},
        {Aspect::Square16x10, {1279, 800}, {319, 200, 640, 400}, "a pixel short of 2x falls back to 1x"},
        {Aspect::Square16x10, {641, 401}, {0, 0, 640, 400}, "odd bar split rounds down"},
        {Aspect::Square16x10, {500, 400}, {0, 44, 500, 312}, "narrower than 1x: width decides, 312.5 rounded down"},
        {Aspect::Square16x10, {640, 200}, {160, 0, 320, 200}, "lower than 1x: height decides"},
        {Aspect::Monitor4x3, {640, 480}, {0, 0, 640, 480}, "4:3 at 1x"},
        {Aspect::Monitor4x3, {1920, 1080}, {320, 60, 1280, 960}, "4:3 full screen at 2x"},
        {Aspect::Monitor4x3, {1280, 800}, {320, 160, 640, 480}, "4:3 in a 16:10 window: 1x is the largest whole multiple"},
        {Aspect::Square16x10, {0, 400}, {0, 0, 0, 0}, "empty output"},
        {Aspect::Square16x10, {-5, -5}, {0, 0, 0, 0}, "nonsense output"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitPicture(BaseSize(c.aspect), c.output), c.picture) << c.why;
    }
}

TEST(OutputChoice, TerminalFirstThenWindowThenNothing) {
    using shell::ChooseOutput;
    using shell::Output;
    // ChooseOutput takes the frames and window flags, then whether a terminal and a display are
    // present.
    struct Case {
        bool frames, window, terminal, display;
        Output output;
        const char* why;
    };
    // Without flags a terminal wins over a display and neither gives None; here --window alone
    // gives Window even without a display, and --frames gives Frames unless --window is also set.
    const Case cases[] = {
        {false, false, true, true, Output::Terminal, "started from a terminal on a desktop: stays in it"},
        {false, false, true, false, Output::Terminal, "a console or SSH session"},
        {false, false, false, true, Output::Window, "started from a desktop menu"},
        {false, false, false, false, Output::None, "no terminal, no display: status 2"},
        {false, true, true, true, Output::Window, "--window from a terminal"},
        {false, true, false, false, Output::Window, "--window without a display: it says why it failed"},
        {true, false, false, true, Output::Frames, "frames mode never opens a window unasked"},
        {true, true, false, true, Output::FramesAndWindow, "--frames --window"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseOutput(c.frames, c.window, c.terminal, c.display), c.output) << c.why;
    }
}

}  // namespace
