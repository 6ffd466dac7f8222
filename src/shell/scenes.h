#pragma once
// What each of the 25 scenes draws and presents in one frame. Every function
// presents exactly once.

#include <cstdint>

namespace shell {

struct SceneArgs {
    std::int32_t clock;  // scene clock T in ms, after the restart rule
    int set;             // scenes 13 and 18: the path set or cloud, 0..3
};

using DrawSceneFn = void (*)(const SceneArgs&);

namespace scenes {
void CheckerPlanesFromBlack(const SceneArgs&);      // 0
void PlasmaLogo(const SceneArgs&);                  // 1
void FlowerFromRight(const SceneArgs&);             // 2
void FlowerFromLeft(const SceneArgs&);              // 3
void LogoVanishes(const SceneArgs&);                // 4
void RedRipple(const SceneArgs&);                   // 5
void MagentaRipple(const SceneArgs&);               // 6
void GreenRippleFlicker(const SceneArgs&);          // 7
void BlueRippleCredits(const SceneArgs&);           // 8
void LastCreditsVanish(const SceneArgs&);           // 9
void WideScroll(const SceneArgs&);                  // 10
void SecondCreditsAppear(const SceneArgs&);         // 11
void SecondCreditsToRotozoom(const SceneArgs&);     // 12
void RotozoomBobs(const SceneArgs&);                // 13
void TallScroll(const SceneArgs&);                  // 14
void ThirdCreditsAppear(const SceneArgs&);          // 15
void ThirdCreditsToTube(const SceneArgs&);          // 16
void Tube(const SceneArgs&);                        // 17
void WarpedCheckerDots(const SceneArgs&);           // 18
void FirstCreditsOverWarp(const SceneArgs&);        // 19
void FirstCreditsToScroller(const SceneArgs&);      // 20
void ScrollingChecker(const SceneArgs&);            // 21, 23
void Greetings(const SceneArgs&);                   // 22
void BlackCoversChecker(const SceneArgs&);          // 24
}  // namespace scenes

}  // namespace shell
