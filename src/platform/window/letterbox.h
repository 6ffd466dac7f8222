#pragma once
// Where the picture goes in a window: the arithmetic of whole-number
// scaling and letterboxing, kept free of SDL so that it is tested as a
// table of cases.

namespace platform::window {

// How the 640x400 picture is shaped on screen: square pixels (16:10), or
// stretched to 640x480 the way a 4:3 monitor showed that mode.
enum class Aspect { Square16x10, Monitor4x3 };

struct Size {
    int width;
    int height;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x;
    int y;
    int width;
    int height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture's size at 1x: 640x400 or 640x480.
Size BaseSize(Aspect aspect);

// The largest whole multiple of base that fits in area, and at least 1
// (a display smaller than the picture still gets a 1x window).
int LargestWholeScale(Size base, Size area);

// The picture's rectangle in an output of that size, centred with black
// around it: the largest whole multiple of base that fits; when not even 1x
// fits, the largest rectangle of base's shape that does (rounded down). An
// empty output gives an empty rectangle.
Rect FitPicture(Size base, Size output);

}  // namespace platform::window
