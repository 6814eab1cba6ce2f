// What the real-window smoke test does to an X window that xdotool cannot:
//   window_tool save WINDOW X Y W H OUT.png   writes the area as a PNG
//   window_tool same WINDOW X Y W H REF.png   exit 0 if the area equals REF
//   window_tool close WINDOW                  asks the window to close, as a
//                                             window manager's close button does
// Built as the window_tool target; it writes PNGs with the emulator's writer.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emulator/common/png_write.h"

namespace {
// A grabbed screen area and a decoded PNG both end up here as tightly packed 8-bit RGB rows, top
// row first, so rgb holds w * h * 3 bytes. Because grab and read_png fill the same layout, main
// can compare the two buffers directly, and write_png can hand one over unchanged. The exit status
// tells a mismatch (1) from a run that could not do its job (2).
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

bool grab(unsigned long window, int x, int y, int w, int h, Image& out) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XImage* img = XGetImage(d, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!img) {
        XCloseDisplay(d);
        return false;
    }
    out.w = w;
    out.h = h;
    out.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            // The masks say where each colour sits in the pixel value, and the count of trailing
            // zeros moves it down to bit 0. With a green mask of 0xff00 the shift is 8, so pixel
            // 0x123456 gives 0x34.
            const unsigned long p = XGetPixel(img, i, j);
            unsigned char* o = &out.rgb[(static_cast<size_t>(j) * w + i) * 3];
            o[0] = (p & img->red_mask) >> __builtin_ctzl(img->red_mask);
            o[1] = (p & img->green_mask) >> __builtin_ctzl(img->green_mask);
            o[2] = (p & img->blue_mask) >> __builtin_ctzl(img->blue_mask);
        }
    XDestroyImage(img);
    XCloseDisplay(d);
    return true;
}

bool read_png(const char* path, Image& out) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) return false;
    // Must be set between the two libpng calls: the first fills in the file's own format, this one
    // makes the second convert to RGB, and PNG_IMAGE_SIZE depends on it.
    img.format = PNG_FORMAT_RGB;
    out.w = static_cast<int>(img.width);
    out.h = static_cast<int>(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool write_png(const char* path, const Image& in) {
    return PNG_WriteRgb(path, in.rgb.data(), in.w, in.h) != 0;
}

bool ask_to_close(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. Success means only that the request was queued, not that the window closed;
    // XCloseDisplay then flushes it out.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XCloseDisplay(d);
    return sent;
}
}  // namespace

int main(int argc, char** argv) {
    // Base 0 accepts window ids in decimal or as 0x hex.
    if (argc == 3 && strcmp(argv[1], "close") == 0) return ask_to_close(strtoul(argv[2], nullptr, 0)) ? 0 : 2;
    if (argc != 8) {
        fprintf(stderr, "usage: %s save|same WINDOW X Y W H FILE.png | close WINDOW\n", argv[0]);
        return 2;
    }
    const unsigned long window = strtoul(argv[2], nullptr, 0);
    Image area;
    if (!grab(window, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), area)) {
        fprintf(stderr, "window_tool: cannot read window %s\n", argv[2]);
        return 2;
    }
    if (strcmp(argv[1], "save") == 0) return write_png(argv[7], area) ? 0 : 2;
    Image ref;
    if (!read_png(argv[7], ref)) {
        fprintf(stderr, "window_tool: cannot read %s\n", argv[7]);
        return 2;
    }
    // Has to precede the loop, which indexes ref by the area's size.
    if (ref.w != area.w || ref.h != area.h) {
        fprintf(stderr, "window_tool: %s is %dx%d, the area %dx%d\n", argv[7], ref.w, ref.h, area.w, area.h);
        return 1;
    }
    long differ = 0;
    for (size_t i = 0; i < area.rgb.size(); i += 3)
        if (memcmp(&area.rgb[i], &ref.rgb[i], 3) != 0) differ++;
    if (differ) fprintf(stderr, "window_tool: %ld pixels differ from %s\n", differ, argv[7]);
    return differ ? 1 : 0;
}
