/*
 * Computes the icon from shapes laid out in a unit square, u to the right and v downward, so that
 * one description serves any size. Each pixel averages a grid of sample points, which smooths the
 * edges. Finished images are kept by size, and the ones for windows come from that same store.
 */
#include "setup_icon.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};

constexpr int SUBSAMPLES = 4;
constexpr int ICON_SIZES[] = {16, 32, 48};

bool inside_tile(double u, double v) {
    constexpr double lo = 0.04, hi = 0.96, radius = 0.2;
    if (u < lo || u > hi || v < lo || v > hi) return false;
    // The point is pulled to the nearest spot of an inner square, and its distance from there is
    // measured, which rounds the corners only. At u = v = 0.06 the spot is (0.24, 0.24) and the
    // distance about 0.25, outside; at (0.5, 0.05) it is 0.19, inside.
    const double cu = u < lo + radius ? lo + radius : (u > hi - radius ? hi - radius : u);
    const double cv = v < lo + radius ? lo + radius : (v > hi - radius ? hi - radius : v);
    return std::hypot(u - cu, v - cv) <= radius;
}

bool inside_tray(double u, double v) {
    const bool walls = v >= 0.58 && v <= 0.84 && ((u >= 0.18 && u <= 0.27) || (u >= 0.73 && u <= 0.82));
    const bool floor = v >= 0.75 && v <= 0.84 && u >= 0.18 && u <= 0.82;
    return walls || floor;
}

bool inside_arrow(double u, double v) {
    const bool shaft = u >= 0.42 && u <= 0.58 && v >= 0.12 && v <= 0.44;
    // The head narrows as v grows: its half width is 0.238 at v = 0.40 and zero at the tip, v =
    // 0.68.
    const bool head = v >= 0.40 && v <= 0.68 && std::fabs(u - 0.5) <= (0.68 - v) * 0.85;
    return shaft || head;
}

Rgba colour_at(double u, double v) {
    if (!inside_tile(u, v)) return {0, 0, 0, 0};
    if (inside_arrow(u, v)) return {250, 198, 40, 255};
    if (inside_tray(u, v)) return {245, 245, 250, 255};
    // Lighter at the top, as if lit from above.
    return {40 - 20 * v, 110 - 50 * v, 215 - 70 * v, 255};
}

std::vector<unsigned char> icon_pixels(int size) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < SUBSAMPLES; ++sy) {
                for (int sx = 0; sx < SUBSAMPLES; ++sx) {
                    const double u = (x + (sx + 0.5) / SUBSAMPLES) / size;
                    const double v = (y + (sy + 0.5) / SUBSAMPLES) / size;
                    const Rgba c = colour_at(u, v);
                    // Colours are weighted by alpha, so that clear samples, which are black, do
                    // not darken the tile's edge.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            unsigned char* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            if (sum.a > 0) {
                p[0] = static_cast<unsigned char>(sum.r / sum.a);
                p[1] = static_cast<unsigned char>(sum.g / sum.a);
                p[2] = static_cast<unsigned char>(sum.b / sum.a);
            }
            // Alpha is averaged over all 16 samples: a pixel half covered gets 255 * 8 / 16,
            // stored as 127.
            p[3] = static_cast<unsigned char>(sum.a / (SUBSAMPLES * SUBSAMPLES));
        }
    }
    return pixels;
}

// Fl_RGB_Image points at the pixels it is given and does not copy them, so both are kept together.
// The image, declared last, is destroyed first.
struct IconImage {
    std::vector<unsigned char> pixels;
    std::unique_ptr<Fl_RGB_Image> image;
};

}  // namespace

Fl_RGB_Image* setup_icon(int size) {
    static std::map<int, IconImage> icons;
    IconImage& icon = icons[size];
    if (!icon.image) {
        icon.pixels = icon_pixels(size);
        icon.image = std::make_unique<Fl_RGB_Image>(icon.pixels.data(), size, size, 4);
    }
    return icon.image.get();
}

void use_setup_icon_for_windows() {
    const Fl_RGB_Image* images[3];
    for (int i = 0; i < 3; ++i) images[i] = setup_icon(ICON_SIZES[i]);
    Fl_Window::default_icons(images, 3);
}
