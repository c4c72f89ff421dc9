// The SVG chart as a browser shows it: headless Chromium takes a screenshot
// of it, and rsvg-convert renders it too; inside every segment's
// rectangle, read from the SVG itself, both show the segment's colour, or
// the grey hatching of an idle stretch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/picture.h"

namespace {

struct box {
    double x, y, width, height;
    std::string fill;
    std::string title;
};

double attribute(const std::string& element, const std::string& name)
{
    std::smatch found;
    const std::regex pattern(" " + name + "=\"([-0-9.]+)\"");
    return std::regex_search(element, found, pattern) ? std::stod(found[1]) : -1;
}

// The rectangles of the segments: those with a title.
std::vector<box> segments(const std::string& svg)
{
    std::vector<box> boxes;
    const std::regex rect("<rect [^>]*fill=\"([^\"]+)\"[^>]*><title>([^<]*)</title>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
        const std::string element = (*it)[0];
        boxes.push_back({attribute(element, "x"), attribute(element, "y"), attribute(element, "width"),
                         attribute(element, "height"), (*it)[1], (*it)[2]});
    }
    return boxes;
}

int whole_attribute(const std::string& svg, const std::string& name)
{
    return static_cast<int>(attribute(svg.substr(0, svg.find('>', svg.find("<svg"))), name));
}

bool near(const picture::rgb& a, const picture::rgb& b)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 3)
            return false;
    return true;
}

bool grey(const picture::rgb& c)
{
    return c[0] == c[1] && c[1] == c[2] && c[0] > 100 && c[0] < 250;
}

// What a person sees inside each segment, 3 pixels under its top edge,
// above any label, across its width.
void expect_segments_shown(const picture::image& shown, const std::vector<box>& boxes, const char* renderer)
{
    for (const box& b : boxes) {
        if (b.width < 8)
            continue;
        for (const double share : {0.25, 0.5, 0.75}) {
            const picture::rgb pixel = shown.at(b.x + share * b.width, b.y + 3);
            if (b.fill.starts_with("#"))
                EXPECT_TRUE(near(pixel, picture::from_hex(b.fill))) << renderer << ": " << b.title;
            else
                EXPECT_TRUE(grey(pixel)) << renderer << ": " << b.title << " is not grey";
        }
    }
}

TEST(gantt_browser, segments_and_idle_stretches_show_in_chromium_and_rsvg)
{
    if (!picture::chromium())
        GTEST_SKIP() << "no chromium to take the screenshot (apt-get install chromium)";
    const auto reports = testing_child::run(SJF_PATH, "3\n10 10\n30 10\n31 4\n");
    ASSERT_EQ(reports.status, 0);
    const auto chart = testing_child::run(GANTT_PATH, reports.out, {.arguments = {"--svg"}});
    ASSERT_EQ(chart.status, 0) << chart.err;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gantt_browser_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string svg = (dir / "chart.svg").string();
    std::ofstream(svg, std::ios::binary) << chart.out;

    const std::vector<box> boxes = segments(chart.out);
    ASSERT_GE(boxes.size(), 4U);
    const int width = whole_attribute(chart.out, "width");
    const int height = whole_attribute(chart.out, "height");
    const auto shot = picture::screenshot_by_chromium(svg, width, height);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, width);
    expect_segments_shown(*shot, boxes, "chromium");
    const auto rendered = picture::rendered_by_rsvg(svg);
    ASSERT_TRUE(rendered.has_value());
    expect_segments_shown(*rendered, boxes, "rsvg-convert");
    std::filesystem::remove_all(dir);
}

} // namespace
