// The display as the window shows it: the frame buffer scaled to the box.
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

// The halving case over image columns i0..i1 and rows j0..j1: each output
// pixel is the mean of one 2 x 2 block, rounded as the general case rounds.
void halve(const uint8_t* src, int src_w, uint8_t* dst, int dst_w, int i0, int i1, int j0, int j1) {
    const size_t stride = static_cast<size_t>(src_w) * 3;
    for (int j = j0; j <= j1; j++) {
        const uint8_t* top = src + static_cast<size_t>(2 * j) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* out = dst + static_cast<size_t>(j) * dst_w * 3;
        for (int i = i0 * 3; i <= i1 * 3; i += 3)
            for (int ch = 0; ch < 3; ch++) {
                const int x = 2 * i + ch;
                out[i + ch] = static_cast<uint8_t>((top[x] + top[x + 3] + bottom[x] + bottom[x + 3] + 2) / 4);
            }
    }
}

}  // namespace

void resample(const uint8_t* src, int src_w, int src_h, uint8_t* dst, int dst_w, int dst_h) {
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
    if (src_w == 2 * dst_w && src_h == 2 * dst_h) {
        // The window's own size; runs on every repaint.
        halve(src, src_w, dst, dst_w, 0, dst_w - 1, 0, dst_h - 1);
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

void DISPLAY_RenderArea(uint8_t* dst, const DisplayRect& area) {
    const DisplayRect full{0, 0, DISPLAY_IMAGE_WIDTH - 1, DISPLAY_IMAGE_HEIGHT - 1};
    const DisplayRect a{area.x0 < 0 ? 0 : area.x0, area.y0 < 0 ? 0 : area.y0, area.x1 > full.x1 ? full.x1 : area.x1,
                        area.y1 > full.y1 ? full.y1 : area.y1};
    if (a.empty()) return;
    halve(DISPLAY_FrameBuffer(), DISPLAY_FB_WIDTH, dst, DISPLAY_IMAGE_WIDTH, a.x0, a.x1, a.y0, a.y1);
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
