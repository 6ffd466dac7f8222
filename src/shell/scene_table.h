#pragma once
// The show's running order: which scene a music position selects. The rows
// are tested top to bottom and the first that holds wins, so the order of
// the rows is part of the show.

#include <array>
#include <cstdint>
#include <limits>

#include "shell/scenes.h"

namespace shell {

inline constexpr std::int32_t NoLowerBound = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t NoUpperBound = std::numeric_limits<std::int32_t>::max();

// orderFirst <= order <= orderLast and rowFirst <= row < rowEnd; a bound set
// to NoLowerBound/NoUpperBound is not tested (and asks the music nothing).
struct SceneRow {
    int scene;
    std::int32_t orderFirst;
    std::int32_t orderLast;
    std::int32_t rowFirst;
    std::int32_t rowEnd;
    DrawSceneFn draw;
};

inline constexpr std::int32_t AnyRowFirst = NoLowerBound;
inline constexpr std::int32_t AnyRowEnd = NoUpperBound;

// clang-format off
inline constexpr std::array<SceneRow, 25> SceneTable = {{
    { 0, NoLowerBound,  1, AnyRowFirst, AnyRowEnd, scenes::CheckerPlanesFromBlack},
    { 1,  2,  5, AnyRowFirst, AnyRowEnd, scenes::PlasmaLogo},
    { 2,  6,  6, AnyRowFirst, AnyRowEnd, scenes::FlowerFromRight},
    { 3,  7,  7, AnyRowFirst, 32,        scenes::FlowerFromLeft},
    { 4,  7,  7, 32,          AnyRowEnd, scenes::LogoVanishes},
    { 5,  8,  8, AnyRowFirst, AnyRowEnd, scenes::RedRipple},
    { 6,  9,  9, AnyRowFirst, AnyRowEnd, scenes::MagentaRipple},
    { 7, 10, 10, AnyRowFirst, AnyRowEnd, scenes::GreenRippleFlicker},
    { 8, 11, 11, AnyRowFirst, 32,        scenes::BlueRippleCredits},
    { 9, 11, 11, 32,          AnyRowEnd, scenes::LastCreditsVanish},
    {10, 12, 13, AnyRowFirst, AnyRowEnd, scenes::WideScroll},
    {11, 14, 14, AnyRowFirst, 32,        scenes::SecondCreditsAppear},
    {12, 14, 14, 32,          AnyRowEnd, scenes::SecondCreditsToRotozoom},
    {13, 15, 18, AnyRowFirst, AnyRowEnd, scenes::RotozoomBobs},
    {14, 19, 22, AnyRowFirst, AnyRowEnd, scenes::TallScroll},
    {15, 23, 23, AnyRowFirst, 32,        scenes::ThirdCreditsAppear},
    {16, 23, 23, 32,          AnyRowEnd, scenes::ThirdCreditsToTube},
    {17, 24, 25, AnyRowFirst, AnyRowEnd, scenes::Tube},
    {18, 26, 29, AnyRowFirst, AnyRowEnd, scenes::WarpedCheckerDots},
    {19, 30, 30, AnyRowFirst, 32,        scenes::FirstCreditsOverWarp},
    {20, 30, 30, 32,          52,        scenes::FirstCreditsToScroller},
    {21, 30, 30, 52,          AnyRowEnd, scenes::ScrollingChecker},
    {22, 31, 33, AnyRowFirst, AnyRowEnd, scenes::Greetings},
    {23, 34, 34, AnyRowFirst, 16,        scenes::ScrollingChecker},
    {24, 34, 34, 16,          AnyRowEnd, scenes::BlackCoversChecker},
}};
// clang-format on

static_assert(SceneTable[13].orderLast - SceneTable[13].orderFirst == 3, "four bob path sets");
static_assert(SceneTable[18].orderLast - SceneTable[18].orderFirst == 3, "four dot clouds");

// The scene a frame shows, or none when the music has passed the last one.
struct SceneSelection {
    const SceneRow* row;  // nullptr: no scene matches
    std::int32_t order;   // the last order the selection read
};

// Walks SceneTable, asking the music afresh at every comparison.
SceneSelection SelectScene();

}  // namespace shell
