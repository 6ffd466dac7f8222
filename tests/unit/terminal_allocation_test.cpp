// No frame allocates: the frame loop (timeline, presenter, keyboard poll)
// and the terminal encoder run for a few hundred frames while every call of
// the global operator new is counted. The counting operator new replaces the
// library's for this test binary; it only counts while a test asks it to.
// Under AddressSanitizer, which brings its own operator new, the check is
// left to the plain build.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "display/canvas.h"
#include "display/present.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/layout.h"
#include "shell/frame_loop.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLYPHWERK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLYPHWERK_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef GLYPHWERK_COUNT_ALLOCATIONS
#define GLYPHWERK_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};
}  // namespace

#if GLYPHWERK_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
    if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
// g++ cannot see that this operator new hands out malloc's blocks.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace {

TEST(FrameAllocation, FrameLoopAndTerminalEncoderNeverAllocate) {
    if (!GLYPHWERK_COUNT_ALLOCATIONS) GTEST_SKIP() << "operator new belongs to the sanitizer here";
    platform::UseBackend(platform::Backend::Headless);
    platform::headless::Reset();
    shell::StartUp(false);
    using platform::terminal::CellWidth;

    // The probe itself must see an allocation.
    Counting = true;
    void* volatile probe = ::operator new(16);
    ::operator delete(probe);
    Counting = false;
    ASSERT_EQ(Allocations.exchange(0), 1);

    Counting = true;
    for (int frame = 0; frame < 300; ++frame) {
        // Half the frames in narrow cells, half in wide ones.
        if (frame % 150 == 0) {
            const CellWidth width = frame == 0 ? CellWidth::Narrow : CellWidth::Wide;
            platform::terminal::ResetEncoder(
                platform::terminal::ComputeLayout(170, 55, platform::terminal::FrameColumns(width), display::ScreenRows),
                false, width);
        }
        platform::headless::SetTick(static_cast<std::uint32_t>(frame * 17));
        if (frame % 50 == 7) platform::headless::PushKey('x');
        shell::RunFrame();
        platform::terminal::EncodeFrame(display::Cells.data());
    }
    Counting = false;
    EXPECT_EQ(Allocations.load(), 0);
}

}  // namespace
