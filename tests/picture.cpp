/*
 * Turns SVG files into pixel images by running external renderers, and measures how far apart
 * colours are. Both renderers write a PNG beside the SVG, which is converted to PPM and parsed by
 * read_ppm(); a failure on the way comes back as an empty optional. The colour functions share one
 * conversion from sRGB to linear light, which feeds the contrast ratio directly and the CIEDE2000
 * difference by way of L*a*b*.
 */
#include "tests/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace picture {

namespace {

// `command` through the shell, its diagnostics dropped; whether it exited 0.
bool succeeds(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// `text` in single quotes for the shell.
std::string shell_quoted(const std::string& text)
{
    // Nothing is special to the shell inside single quotes except the quote itself, which has to
    // close the string, appear escaped and open it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(c);
    }
    return quoted + "'";
}

// The PNG at `png` as an image, through netpbm's pngtopnm.
std::optional<image> read_png(const std::string& png)
{
    // The converted file stays beside the PNG under the same name with .ppm added, and a later
    // call for that PNG overwrites it.
    const std::string ppm = png + ".ppm";
    if (!succeeds("pngtopnm " + shell_quoted(png) + " > " + shell_quoted(ppm)))
        return std::nullopt;
    return read_ppm(ppm);
}

// One channel of sRGB as linear light.
double linear(int channel)
{
    // sRGB is a straight line near black and a power curve above it; 0 maps to 0 and 255 to 1.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const rgb& c)
{
    // The weights add up to 1, so black is 0 and white is 1.
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

} // namespace

rgb image::at(double x, double y) const
{
    // Pixels lie row by row, three bytes each, and fractions are cut off: (10.9, 2.2) in an image
    // 100 wide reads from byte 3 * (2 * 100 + 10) = 630. The point must lie inside the image, as
    // nothing here checks it.
    const std::size_t i =
        3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
}

std::optional<image> read_ppm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    image result;
    file >> magic >> result.width >> result.height >> depth;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like whitespace.
    file.get();
    result.pixels.assign(std::istreambuf_iterator<char>(file), {});
    // A file that could not be opened fails here too, since its magic stays empty. The size test
    // rejects truncated data as well as trailing bytes.
    if (magic != "P6" || depth != 255 ||
        result.pixels.size() != 3U * static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height))
        return std::nullopt;
    return result;
}

std::optional<image> rendered_by_rsvg(const std::string& svg)
{
    const std::string png = svg + ".rsvg.png";
    if (!succeeds("rsvg-convert -o " + shell_quoted(png) + " " + shell_quoted(svg)))
        return std::nullopt;
    return read_png(png);
}

std::optional<std::string> chromium()
{
    // A CHROMIUM variable that is set and not empty wins over the search of the path, and is
    // returned without a check that it can be run.
    if (const char* set = std::getenv("CHROMIUM"); set != nullptr && *set != '\0')
        return std::string(set);
    if (succeeds("command -v chromium > /dev/null"))
        return std::string("chromium");
    return std::nullopt;
}

std::optional<image> screenshot_by_chromium(const std::string& svg, int width, int height)
{
    const std::optional<std::string> browser = chromium();
    if (!browser)
        return std::nullopt;
    const std::string png = svg + ".chromium.png";
    const std::string profile = svg + ".profile";
    // A profile of its own, and no connections of the browser's own; as
    // root it must run without its sandbox.
    const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
    const std::string command = shell_quoted(*browser) + sandbox +
        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1"
        " --user-data-dir=" +
        shell_quoted(profile) + " --window-size=" + std::to_string(width) + "," + std::to_string(height) +
        " --screenshot=" + shell_quoted(png) + " " + shell_quoted("file://" + std::filesystem::absolute(svg).string()) +
        " > /dev/null";
    const bool shot = succeeds(command);
    std::error_code ignored;
    // The profile is removed whether or not the screenshot succeeded, and the error code overload
    // reports a failed removal without throwing.
    std::filesystem::remove_all(profile, ignored);
    if (!shot)
        return std::nullopt;
    return read_png(png);
}

rgb from_hex(const std::string& hex)
{
    // Expects the form #rrggbb and skips the first character, so #1a2b3c gives 26, 43 and 60.
    // std::stoi throws when a pair does not start with a hexadecimal digit.
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
            std::stoi(hex.substr(5, 2), nullptr, 16)};
}

double contrast(const rgb& a, const rgb& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The ratio
    // runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black on white.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

lab lab_of(const rgb& c)
{
    const double r = linear(c[0]);
    const double g = linear(c[1]);
    const double b = linear(c[2]);
    // sRGB's linear light to XYZ, each against D65's white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The cube root is replaced by a straight line near black, where its slope would grow without
    // bound. White has f = 1 on each axis, giving L* = 100 with a* and b* about 0.
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

namespace {

constexpr double pi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * pi / 180;
}

// CIEDE2000's hue angle, in degrees from 0 to 360, of a* (already scaled)
// and b*; 0 for a grey.
double hue_angle(double a, double b)
{
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a) * 180 / pi;
    return h < 0 ? h + 360 : h;
}

} // namespace

double difference(const lab& first, const lab& second)
{
    // As Sharma, Wu and Dalal set it out (2005), step by step.
    const double mean_c = (std::hypot(first.a, first.b) + std::hypot(second.a, second.b)) / 2;
    const double c7 = std::pow(mean_c, 7);
    // Near grey g approaches 0.5, stretching a* by up to half; at high chroma it approaches 0 and
    // leaves a* almost unchanged.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * first.a;
    const double a2 = (1 + g) * second.a;
    const double c1 = std::hypot(a1, first.b);
    const double c2 = std::hypot(a2, second.b);
    const double h1 = hue_angle(a1, first.b);
    const double h2 = hue_angle(a2, second.b);
    double dh = c1 * c2 == 0 ? 0 : h2 - h1;
    // Takes the shorter way round the circle: from 350 to 10 degrees is -340, which becomes 20.
    dh += dh > 180 ? -360 : dh < -180 ? 360 : 0;
    const double big_dh = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));
    const double mean_l = (first.l + second.l) / 2;
    const double mean_cp = (c1 + c2) / 2;
    double mean_h = h1 + h2;
    // The mean must lie on the shorter arc too: 350 and 20 add up to 370, giving (370 - 360) / 2 =
    // 5. If either colour is grey its hue is 0, so the plain sum is already the other one's hue.
    if (c1 * c2 != 0)
        mean_h = std::abs(h1 - h2) <= 180 ? mean_h / 2 : (mean_h < 360 ? mean_h + 360 : mean_h - 360) / 2;
    const double t = 1 - 0.17 * std::cos(radians(mean_h - 30)) + 0.24 * std::cos(radians(2 * mean_h)) +
        0.32 * std::cos(radians(3 * mean_h + 6)) - 0.20 * std::cos(radians(4 * mean_h - 63));
    const double rotation = 30 * std::exp(-std::pow((mean_h - 275) / 25, 2));
    const double cp7 = std::pow(mean_cp, 7);
    // Couples chroma and hue differences, with its greatest effect around a mean hue of 275
    // degrees, in the blues.
    const double rt = -std::sin(radians(2 * rotation)) * 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(mean_l - 50, 2) / std::sqrt(20 + std::pow(mean_l - 50, 2));
    const double sc = 1 + 0.045 * mean_cp;
    const double sh = 1 + 0.015 * mean_cp * t;
    const double dl = (second.l - first.l) / sl;
    const double dc = (c2 - c1) / sc;
    const double dhh = big_dh / sh;
    return std::sqrt(dl * dl + dc * dc + dhh * dhh + rt * dc * dhh);
}

double difference(const rgb& a, const rgb& b)
{
    return difference(lab_of(a), lab_of(b));
}

} // namespace picture
