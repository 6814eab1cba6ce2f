// The display as the window shows it: the frame buffer scaled to the box.
#include <cstring>
#include <vector>

#include "emulator/common/display.h"
#include "emulator/common/png_write.h"

namespace {

// One destination pixel's share of the source along one axis. Source pixel j
// spans [j * dst, (j + 1) * dst) and destination pixel i spans
// [i * src, (i + 1) * src), so every overlap is a whole number.
struct Span {
    int first;
    std::vector<uint32_t> weights;
};

std::vector<Span> spans(int src, int dst) {
    std::vector<Span> out(dst);
    for (int i = 0; i < dst; i++) {
        const long lo = static_cast<long>(i) * src, hi = lo + src;
        Span& s = out[i];
        s.first = static_cast<int>(lo / dst);
        for (int j = s.first; j < src && static_cast<long>(j) * dst < hi; j++) {
            const long a = static_cast<long>(j) * dst > lo ? static_cast<long>(j) * dst : lo;
            const long b = static_cast<long>(j + 1) * dst < hi ? static_cast<long>(j + 1) * dst : hi;
            s.weights.push_back(static_cast<uint32_t>(b - a));
        }
    }
    return out;
}

// One destination pixel along an axis: the weighted sum of its source
// pixels, `stride` apart from `first`.
template <typename T>
uint64_t weighted(const Span& s, const T* first, size_t stride) {
    uint64_t sum = 0;
    for (size_t k = 0; k < s.weights.size(); k++) sum += uint64_t{s.weights[k]} * first[k * stride];
    return sum;
}

// One image row of the halving case, columns i0..i1, into out[0...]: each
// output pixel is the mean of one 2 x 2 block, rounded as the general case
// rounds. `top` is the first of the row's two source rows.
void halve_row(const uint8_t* top, size_t stride, uint8_t* out, int i0, int i1) {
    const uint8_t* bottom = top + stride;
    for (int i = i0; i <= i1; i++, out += 3)
        for (int ch = 0; ch < 3; ch++) {
            const int x = 6 * i + ch;
            out[ch] = static_cast<uint8_t>((top[x] + top[x + 3] + bottom[x] + bottom[x + 3] + 2) / 4);
        }
}

}  // namespace

void resample(const uint8_t* src, int src_w, int src_h, uint8_t* dst, int dst_w, int dst_h) {
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
    if (src_w == 2 * dst_w && src_h == 2 * dst_h) {
        // The window's own size.
        const size_t stride = static_cast<size_t>(src_w) * 3;
        for (int j = 0; j < dst_h; j++)
            halve_row(src + 2 * j * stride, stride, dst + static_cast<size_t>(j) * dst_w * 3, 0, dst_w - 1);
        return;
    }
    const std::vector<Span> across = spans(src_w, dst_w), down = spans(src_h, dst_h);
    // Horizontal sums, undivided, so the only rounding is the last one.
    std::vector<uint64_t> rows(static_cast<size_t>(src_h) * dst_w * 3);
    for (int y = 0; y < src_h; y++)
        for (int i = 0; i < dst_w; i++)
            for (int ch = 0; ch < 3; ch++)
                rows[(static_cast<size_t>(y) * dst_w + i) * 3 + ch] =
                    weighted(across[i], src + (static_cast<size_t>(y) * src_w + across[i].first) * 3 + ch, 3);
    const uint64_t total = static_cast<uint64_t>(src_w) * src_h;
    for (int j = 0; j < dst_h; j++)
        for (int i = 0; i < dst_w; i++)
            for (int ch = 0; ch < 3; ch++) {
                const uint64_t sum =
                    weighted(down[j], rows.data() + (static_cast<size_t>(down[j].first) * dst_w + i) * 3 + ch,
                             static_cast<size_t>(dst_w) * 3);
                dst[(static_cast<size_t>(j) * dst_w + i) * 3 + ch] =
                    static_cast<uint8_t>((sum + total / 2) / total);
            }
}

void DISPLAY_Render(uint8_t* dst, int dst_w, int dst_h) {
    resample(DISPLAY_FrameBuffer(), DISPLAY_FB_WIDTH, DISPLAY_FB_HEIGHT, dst, dst_w, dst_h);
}

DisplayRect DISPLAY_RenderArea(uint8_t* dst, const DisplayRect& area) {
    const DisplayRect a{area.x0 < 0 ? 0 : area.x0, area.y0 < 0 ? 0 : area.y0,
                        area.x1 >= DISPLAY_IMAGE_WIDTH ? DISPLAY_IMAGE_WIDTH - 1 : area.x1,
                        area.y1 >= DISPLAY_IMAGE_HEIGHT ? DISPLAY_IMAGE_HEIGHT - 1 : area.y1};
    DisplayRect changed;
    if (a.empty()) return changed;
    // Row by row through a scratch row, so the rows and columns that really
    // changed are known: a redraw of what is shown already sends nothing.
    uint8_t row[DISPLAY_IMAGE_WIDTH * 3];
    const size_t offset = static_cast<size_t>(a.x0) * 3, bytes = static_cast<size_t>(a.x1 - a.x0 + 1) * 3;
    for (int j = a.y0; j <= a.y1; j++) {
        constexpr size_t stride = static_cast<size_t>(DISPLAY_FB_WIDTH) * 3;
        halve_row(DISPLAY_FrameBuffer() + 2 * j * stride, stride, row, a.x0, a.x1);
        uint8_t* out = dst + static_cast<size_t>(j) * DISPLAY_IMAGE_WIDTH * 3 + offset;
        if (std::memcmp(out, row, bytes) == 0) continue;
        size_t first = 0, last = bytes - 1;
        while (out[first] == row[first]) first++;
        while (out[last] == row[last]) last--;
        std::memcpy(out + first, row + first, last - first + 1);
        changed.add({a.x0 + static_cast<int>(first / 3), j, a.x0 + static_cast<int>(last / 3), j});
    }
    return changed;
}

DisplayRect DISPLAY_ImageArea(const DisplayRect& fb) {
    if (fb.empty()) return DisplayRect{};
    return DisplayRect{fb.x0 / 2, fb.y0 / 2, fb.x1 / 2, fb.y1 / 2};
}

bool DISPLAY_WritePng(const char* path) {
    std::vector<uint8_t> image(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
    DISPLAY_Render(image.data());
    return PNG_WriteRgb(path, image.data(), DISPLAY_IMAGE_WIDTH, DISPLAY_IMAGE_HEIGHT) == 1;
}
