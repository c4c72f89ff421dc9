// Pictures of the SVG charts as a person sees them: rendered by
// rsvg-convert, or screenshot by a real browser (headless Chromium), and
// read back pixel by pixel; the contrast of two colours as WCAG 2 defines
// it, and how different they look, by CIEDE2000.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace picture {

using rgb = std::array<int, 3>;

struct image {
    int width = 0;
    int height = 0;
    std::string pixels; // rows from the top, three bytes a pixel

    rgb at(double x, double y) const;
};

// A binary PPM (P6) file with a depth of 255; nothing when it is not one.
std::optional<image> read_ppm(const std::string& path);

// The SVG file at `svg` rendered at its own size by rsvg-convert; nothing
// when it fails.
std::optional<image> rendered_by_rsvg(const std::string& svg);

// The browser that screenshots: $CHROMIUM, else `chromium` on PATH;
// nothing when there is none.
std::optional<std::string> chromium();

// A screenshot of the SVG file at `svg` shown alone in a headless Chromium
// window of `width` by `height` pixels; nothing when it fails.
std::optional<image> screenshot_by_chromium(const std::string& svg, int width, int height);

// "#rrggbb" as its three channels.
rgb from_hex(const std::string& hex);

// WCAG 2's contrast ratio of two colours, from 1 to 21.
double contrast(const rgb& a, const rgb& b);

// A colour in CIELAB, under D65.
struct lab {
    double l, a, b;
};
lab lab_of(const rgb& c);

// The CIEDE2000 difference of two colours: about 1 is the least the eye
// notices side by side, and 10 or more tells them apart at a glance.
double difference(const lab& first, const lab& second);
double difference(const rgb& a, const rgb& b);

} // namespace picture
