#include "render3d/depth_sort.h"

#include <algorithm>
#include <array>

#include "display/scratch.h"

namespace render3d {

namespace {

// The elements being sorted and their keys, by position in the input. Keys
// kept by position rather than by face or point index give the same order
// (an element's key depends on its index alone) and put no limit on the
// index values themselves.
std::array<std::int32_t, SortCapacity> SortItems{};
std::array<std::int32_t, SortCapacity> SortKeys{};
// Pass outputs alternate between list A (the shared scratch) and list B.
std::array<std::int32_t, SortCapacity> SortListB{};
// One histogram per key byte, all counted in a single sweep: a byte's
// counts do not depend on the order its pass receives the elements in.
std::array<std::array<std::int32_t, 256>, 4> Histograms{};

constexpr int ByteOf(std::int32_t key, int pass) {
    return static_cast<int>((static_cast<std::uint32_t>(key) >> (8 * pass)) & 0xFF);
}

// One stable counting pass on byte `pass` of the keys: positions from `in`
// to `out`, each at the running offset of its byte, so equal bytes keep
// their input order. A null `in` stands for the positions 0..n-1 in order.
void CountingPass(const std::int32_t* in, std::int32_t* out, int n, int pass) {
    std::array<std::int32_t, 256>& offsets = Histograms[pass];
    int offset = 0;
    for (std::int32_t& slot : offsets) {
        const int counted = slot;
        slot = offset;
        offset += counted;
    }
    for (int i = 0; i < n; ++i) {
        const std::int32_t position = in ? in[i] : i;
        out[offsets[ByteOf(SortKeys[position], pass)]++] = position;
    }
}

// Orders the n gathered items by key as unsigned numbers, greatest first;
// equal keys come out in reverse input order. Passes run least significant
// byte first, alternating between list A and list B. A pass whose byte is
// the same for every element would leave the order as it is, so it is
// skipped. Returns n.
int SortGathered(std::span<std::int32_t> dst, int n) {
    for (auto& histogram : Histograms) histogram.fill(0);
    for (int i = 0; i < n; ++i) {
        const auto key = static_cast<std::uint32_t>(SortKeys[i]);
        ++Histograms[0][key & 0xFF];
        ++Histograms[1][(key >> 8) & 0xFF];
        ++Histograms[2][(key >> 16) & 0xFF];
        ++Histograms[3][key >> 24];
    }
    std::int32_t* lists[2] = {display::SortScratchA().data(), SortListB.data()};
    const std::int32_t* sorted = nullptr;  // null: still the input order
    int next = 0;
    for (int pass = 0; pass < 4; ++pass) {
        if (Histograms[pass][ByteOf(SortKeys[0], pass)] == n) continue;
        CountingPass(sorted, lists[next], n, pass);
        sorted = lists[next];
        next ^= 1;
    }
    for (int i = 0; i < n; ++i) dst[i] = SortItems[sorted ? sorted[n - 1 - i] : n - 1 - i];
    return n;
}

// How many elements a sort may take: count cut to the capacity and spans.
int SortableCount(std::span<const std::int32_t> list, std::span<std::int32_t> dst, int count) {
    if (count <= 0) return 0;
    return static_cast<int>(
        std::min({static_cast<std::size_t>(count), static_cast<std::size_t>(SortCapacity), list.size(), dst.size()}));
}

bool HoldsTriple(std::span<const std::int32_t> array, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < array.size() / 3;
}

}  // namespace

int SortFacesByDepth(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                     std::span<const std::int32_t> faces, std::span<std::int32_t> dst, int count) {
    const int limit = SortableCount(list, dst, count);
    int n = 0;
    for (int i = 0; i < limit; ++i) {
        const std::int32_t f = list[i];
        if (!HoldsTriple(faces, f)) continue;
        const std::int32_t p = faces[3 * f], q = faces[3 * f + 1], r = faces[3 * f + 2];
        if (!HoldsTriple(projected, p) || !HoldsTriple(projected, q) || !HoldsTriple(projected, r)) continue;
        SortItems[n] = f;
        // Mean depth: the sum wraps in 32 bits, the division truncates.
        SortKeys[n] = (projected[3 * p + 2] + projected[3 * q + 2] + projected[3 * r + 2]) / 3;
        ++n;
    }
    return n > 0 ? SortGathered(dst, n) : 0;
}

int SortPointsByDepth(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                      std::span<std::int32_t> dst, int count) {
    const int limit = SortableCount(list, dst, count);
    int n = 0;
    for (int i = 0; i < limit; ++i) {
        const std::int32_t p = list[i];
        if (!HoldsTriple(projected, p)) continue;
        SortItems[n] = p;
        SortKeys[n] = projected[3 * p + 2];
        ++n;
    }
    return n > 0 ? SortGathered(dst, n) : 0;
}

}  // namespace render3d
