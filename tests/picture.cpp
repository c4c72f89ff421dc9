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
    const std::string ppm = png + ".ppm";
    if (!succeeds("pngtopnm " + shell_quoted(png) + " > " + shell_quoted(ppm)))
        return std::nullopt;
    return read_ppm(ppm);
}

// One channel of sRGB as linear light.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const rgb& c)
{
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

} // namespace

rgb image::at(double x, double y) const
{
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
    file.get();
    result.pixels.assign(std::istreambuf_iterator<char>(file), {});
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
    std::filesystem::remove_all(profile, ignored);
    if (!shot)
        return std::nullopt;
    return read_png(png);
}

rgb from_hex(const std::string& hex)
{
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
            std::stoi(hex.substr(5, 2), nullptr, 16)};
}

double contrast(const rgb& a, const rgb& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace picture
