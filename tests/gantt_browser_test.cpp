// The SVG chart as a browser shows it: headless Chromium takes a screenshot
// of it, and rsvg-convert renders it too; inside every segment's
// rectangle, read from the SVG itself, both show the segment's colour, or
// the grey hatching of an idle stretch; the longest title and the last
// column of the comparison are drawn whole inside the picture; every
// label, read from the SVG, stands out on its rectangle's fill; and a
// class-sized chart fills its width in colours told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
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

// A text element of the SVG: where it starts, its baseline, its text.
struct text_at {
    double x, y;
    std::string text;
};

std::vector<text_at> texts_of_class(const std::string& svg, const std::string& name)
{
    std::vector<text_at> found;
    const std::regex text("<text [^>]*class=\"" + name + "\"[^>]*>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
        const std::string element = (*it)[0];
        found.push_back({attribute(element, "x"), attribute(element, "y"), (*it)[1]});
    }
    return found;
}

bool background(const picture::rgb& c)
{
    return c[0] > 245 && c[1] > 245 && c[2] > 245;
}

// The right-most pixel that is not the white background on the line of
// text whose baseline is `y`, from `x` on; -1 when there is none.
int right_most_ink(const picture::image& shown, double x, double y)
{
    int right = -1;
    for (int row = static_cast<int>(y) - 9; row <= static_cast<int>(y) + 1; ++row)
        for (int column = static_cast<int>(x); column < shown.width; ++column)
            if (row >= 0 && row < shown.height && !background(shown.at(column, row)))
                right = std::max(right, column);
    return right;
}

// The text starts where the SVG puts it, and ends inside the picture, short
// of its right edge: nothing is clipped.
void expect_whole(const picture::image& shown, const text_at& t, const char* renderer)
{
    const int right = right_most_ink(shown, t.x, t.y);
    EXPECT_GT(right, t.x + 3 * static_cast<double>(t.text.size())) << renderer << ": \"" << t.text << "\" not drawn";
    EXPECT_LT(right, shown.width - 4) << renderer << ": \"" << t.text << "\" reaches the edge";
}

std::string file_of(const std::filesystem::path& dir, const std::string& name, const std::string& text)
{
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Two reports under long names, with idle time: in Chromium and in
// rsvg-convert, the bars and idle stretches show their fills, and the
// longest title and the comparison's right-most column are whole.
TEST(gantt_browser, long_titles_and_the_comparison_are_inside_the_picture)
{
    if (!picture::chromium())
        GTEST_SKIP() << "no chromium to take the screenshot (apt-get install chromium)";
    const std::string batch = "8\n0 3\n1 2\n2 4\n3 1\n20 6\n21 1\n22 5\n23 2\n";
    const auto first = testing_child::run(FCFS_PATH, batch);
    const auto second = testing_child::run(SJF_PATH, batch);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gantt_browser_long_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string long_name = "first-come-first-served-for-the-operating-systems-course-week-three.txt";
    file_of(dir, long_name, first.out);
    file_of(dir, "sjf.txt", second.out);
    const auto chart =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", long_name, "sjf.txt"}, .directory = dir.string()});
    ASSERT_EQ(chart.status, 0) << chart.err;
    const std::string svg = file_of(dir, "chart.svg", chart.out);

    const std::vector<box> boxes = segments(chart.out);
    ASSERT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const box& b) { return b.title.starts_with("idle"); }));
    std::vector<text_at> titles = texts_of_class(chart.out, "title");
    ASSERT_FALSE(titles.empty());
    const text_at longest = *std::max_element(
        titles.begin(), titles.end(), [](const text_at& a, const text_at& b) { return a.text.size() < b.text.size(); });
    const std::vector<text_at> cells = texts_of_class(chart.out, "table");
    ASSERT_FALSE(cells.empty());
    const text_at last_column =
        *std::max_element(cells.begin(), cells.end(), [](const text_at& a, const text_at& b) { return a.x < b.x; });
    const int width = whole_attribute(chart.out, "width");
    const int height = whole_attribute(chart.out, "height");
    const auto shot = picture::screenshot_by_chromium(svg, width, height);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, width);
    const auto rendered = picture::rendered_by_rsvg(svg);
    ASSERT_TRUE(rendered.has_value());
    for (const auto& [shown, renderer] : {std::pair{&*shot, "chromium"}, std::pair{&*rendered, "rsvg-convert"}}) {
        expect_segments_shown(*shown, boxes, renderer);
        expect_whole(*shown, longest, renderer);
        expect_whole(*shown, last_column, renderer);
    }
    std::filesystem::remove_all(dir);
}

// Every label's text colour against its rectangle's fill, both read from
// the SVG: at least WCAG AA's 4.5:1, on the idle hatching against both its
// greys. Labels are drawn right after their rectangles.
TEST(gantt_svg_contrast, every_label_meets_wcag_aa_on_its_fill)
{
    std::string batch = "60\n";
    for (int i = 0; i < 60; ++i)
        batch += std::to_string(i < 30 ? i : i + 40) + " " + std::to_string(1 + i % 4) + "\n";
    const auto reports = testing_child::run(FCFS_PATH, batch);
    ASSERT_EQ(reports.status, 0);
    const auto chart = testing_child::run(GANTT_PATH, reports.out, {.arguments = {"--svg", "--width", "4000"}});
    ASSERT_EQ(chart.status, 0) << chart.err;
    const std::regex labelled("<rect [^>]*fill=\"([^\"]+)\"[^>]*><title>([^<]*)</title></rect>\n"
                              "<text [^>]*class=\"label( small)?\" fill=\"(#[0-9a-f]{6})\">([^<]*)</text>");
    int labels = 0;
    for (auto it = std::sregex_iterator(chart.out.begin(), chart.out.end(), labelled); it != std::sregex_iterator();
         ++it) {
        ++labels;
        const std::string fill = (*it)[1];
        const picture::rgb text = picture::from_hex((*it)[4]);
        const std::vector<std::string> behind =
            fill.starts_with("#") ? std::vector<std::string>{fill} : std::vector<std::string>{"#e4e4e4", "#b4b4b4"};
        for (const std::string& under : behind)
            EXPECT_GE(picture::contrast(text, picture::from_hex(under)), 4.5) << (*it)[5] << " on " << under;
    }
    // A segment wide enough for its label carries it: in bold at 7.5
    // pixels a character and 6 around, or smaller at 6.5 and 3.
    int wide_enough = 0;
    for (const box& b : segments(chart.out)) {
        const auto size = static_cast<double>(b.title.find(':'));
        wide_enough += b.width >= 7.5 * size + 6 || b.width >= 6.5 * size + 3 ? 1 : 0;
    }
    EXPECT_EQ(labels, wide_enough);
    EXPECT_GT(labels, 40);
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

// A class of 40 under round robin and fcfs, as a student draws it: in
// Chromium and in rsvg-convert, both bars reach the chart's right edge,
// the axis above the lanes is drawn inside the picture, each swatch of the
// processes' legend shows its colour, and those colours, as shown, are
// told apart at a glance (CIEDE2000 of 13 or more, any two).
TEST(gantt_browser, a_class_of_forty_in_colours_told_apart)
{
    if (!picture::chromium())
        GTEST_SKIP() << "no chromium to take the screenshot (apt-get install chromium)";
    std::string batch = "40\n";
    unsigned state = 7;
    for (int i = 0, arrival = 0; i < 40; ++i) {
        state = state * 1103515245U + 12345U;
        arrival += static_cast<int>((state >> 16) % 2);
        batch += std::to_string(arrival) + " " + std::to_string(1 + (state >> 8) % 10) + "\n";
    }
    const auto rr = testing_child::run(ROUNDROBIN_PATH, batch, {.arguments = {"-q", "2"}});
    const auto fcfs = testing_child::run(FCFS_PATH, batch);
    ASSERT_EQ(rr.status, 0);
    ASSERT_EQ(fcfs.status, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gantt_browser_class_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    file_of(dir, "rr.txt", rr.out);
    file_of(dir, "fcfs.txt", fcfs.out);
    const auto chart =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", "rr.txt", "fcfs.txt"}, .directory = dir.string()});
    ASSERT_EQ(chart.status, 0) << chart.err;
    const std::string svg = file_of(dir, "chart.svg", chart.out);
    ASSERT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);

    std::vector<std::pair<box, std::string>> swatches; // and the process each names
    const std::regex swatch("<rect [^>]*width=\"24\" height=\"12\" fill=\"(#[0-9a-f]{6})\"/>\n<text [^>]*>(P[0-9]+)<");
    for (auto it = std::sregex_iterator(chart.out.begin(), chart.out.end(), swatch); it != std::sregex_iterator(); ++it)
        swatches.push_back({{attribute((*it)[0], "x"), attribute((*it)[0], "y"), 24, 12, (*it)[1], ""}, (*it)[2]});
    ASSERT_EQ(swatches.size(), 40U) << chart.out;
    const std::vector<text_at> ticks = texts_of_class(chart.out, "tick");
    const text_at top_zero =
        *std::min_element(ticks.begin(), ticks.end(), [](const text_at& a, const text_at& b) { return a.y < b.y; });
    const int width = whole_attribute(chart.out, "width");
    const int height = whole_attribute(chart.out, "height");
    const auto shot = picture::screenshot_by_chromium(svg, width, height);
    ASSERT_TRUE(shot.has_value());
    const auto rendered = picture::rendered_by_rsvg(svg);
    ASSERT_TRUE(rendered.has_value());
    // The right-most rectangle of each bar.
    std::vector<box> ends = segments(chart.out);
    std::erase_if(ends, [](const box& b) { return b.x + b.width < 20 + 960 - 2; });
    ASSERT_EQ(ends.size(), 2U);
    EXPECT_LT(top_zero.y, std::min(ends[0].y, ends[1].y)) << "no axis above the lanes";
    for (const auto& [shown, renderer] : {std::pair{&*shot, "chromium"}, std::pair{&*rendered, "rsvg-convert"}}) {
        for (const box& b : ends)
            EXPECT_FALSE(background(shown->at(20 + 960 - 2, b.y + 3))) << renderer << ": " << b.title;
        EXPECT_GT(right_most_ink(*shown, top_zero.x, top_zero.y), top_zero.x) << renderer << ": no axis above";
        std::vector<picture::rgb> seen;
        for (const auto& [b, name] : swatches) {
            seen.push_back(shown->at(b.x + b.width / 2, b.y + b.height / 2));
            EXPECT_TRUE(near(seen.back(), picture::from_hex(b.fill))) << renderer << ": " << name;
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GE(picture::difference(seen[i], seen[j]), 13)
                    << renderer << ": " << swatches[i].second << " and " << swatches[j].second;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
