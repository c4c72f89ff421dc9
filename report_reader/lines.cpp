/*
 * Judges lines that stray from the exact format, words the refusal of those that stray too far,
 * and moves the reader through its source. A line is compared by its exact form, in which runs of
 * blanks have become single tabs; a refused one is split into words to guess what went wrong with
 * it. The cursor puts the report's name, and where it can the line number, before each fault.
 */
#include "report_reader/lines.h"

#include <algorithm>
#include <vector>

#include "io/ascii.h"
#include "message/message.h"
#include "report_format/report_format.h"

namespace report_reader {

std::string where(const std::string& place, std::int64_t line)
{
    return place + ":" + std::to_string(line);
}

namespace leniency {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The result views either `line` or `scratch`, so both must outlive it and `scratch` must not be
// changed meanwhile. "1  2 \t3" becomes "1", "2" and "3" with one tab between each.
std::string_view exact_form(std::string_view line, std::string& scratch)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    bool plain = true;
    // The last character needs no look, as a blank there is kept either way; `i + 1` also keeps an
    // empty line from wrapping the bound.
    for (std::size_t i = 0; i + 1 < line.size() && plain; ++i)
        plain = !(line[i] == ' ' || (line[i] == '\t' && line[i + 1] == '\t'));
    if (plain)
        return line;
    scratch.clear();
    std::size_t i = 0;
    // Blanks at the start are copied as they are, and those at the end put back below, so that the
    // caller still sees and refuses them.
    while (i < line.size() && blank(line[i]))
        scratch += line[i++];
    std::size_t end = line.size();
    while (end > i && blank(line[end - 1]))
        --end;
    while (i < end) {
        if (blank(line[i])) {
            // This needs no bound: the character before `end` is not blank, so the run stops short
            // of it.
            while (blank(line[i]))
                ++i;
            scratch += '\t';
        } else {
            scratch += line[i++];
        }
    }
    scratch.append(line.substr(end));
    return scratch;
}

bool same(std::string_view line, std::string_view exact)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // Without a space the line must match character for character, so two tabs where one belongs
    // are a mismatch.
    if (line.find(' ') == std::string_view::npos)
        return line == exact;
    std::string a;
    std::string b;
    // Both sides are reduced, since `exact` may hold spaces of its own; each needs its own scratch
    // because both views are alive at once.
    return exact_form(line, a) == exact_form(exact, b);
}

} // namespace leniency

namespace {

// The words of a line split at its blanks.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (leniency::blank(line[i]) || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !leniency::blank(line[i]) && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool integer_word(std::string_view word)
{
    if (word.starts_with('-'))
        word.remove_prefix(1);
    // Only the shape is tested: ten digits are enough for any 32-bit value, but 9999999999 passes
    // as well. A lone "-" does not.
    return !word.empty() && word.size() <= 10 &&
        std::all_of(word.begin(), word.end(), [](char c) { return io::is_digit(c); });
}

// What a refused line looks like, in a user's words: the likely causes
// after `what`, or nothing to add.
std::string hints(std::string_view line, std::size_t field_count)
{
    std::vector<std::string> said;
    const std::vector<std::string_view> words = words_of(line);
    // `all_of` is true of no words at all, so an empty line has to be ruled out first.
    const bool integers = !words.empty() && std::all_of(words.begin(), words.end(), integer_word);
    const std::string spaced = line.find(' ') != std::string_view::npos ? ", columns separated by spaces" : "";
    const auto shapes = std::minmax(report_format::fields, report_format::priority_fields);
    // True when one count is 6 and the other 7, either way round. It is tested before the counts
    // below, which would otherwise call a 7-field row in a 6-field table two lines run together.
    if (integers && std::minmax(field_count, words.size()) == shapes)
        said.emplace_back(words.size() == report_format::priority_fields ? "7 fields, as in a table with PR"
                                                                         : "6 fields, as in a table without PR");
    else if (field_count > 0 && integers && words.size() < field_count)
        said.push_back(std::to_string(words.size()) + " of its " + std::to_string(field_count) + " fields" + spaced +
                       ": a terminal's wrapped or cut line?");
    else if (field_count > 0 && integers && words.size() > field_count)
        said.push_back(std::to_string(words.size()) + " fields, not " + std::to_string(field_count) + spaced +
                       ": two lines run together?");
    // The carriage return comes off first, or it would hide a blank just before it.
    const std::string_view ended = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    if (!ended.empty() && (leniency::blank(ended.front()) || leniency::blank(ended.back())))
        said.emplace_back("a blank at the start or the end of the line, which no report has");
    if (line.ends_with('\r'))
        said.emplace_back("Windows (CRLF) line ends, which are read as well");
    std::string text;
    // The first cause opens the bracket and later ones follow a semicolon, as in " (a; b)"; with
    // no cause the text stays empty.
    for (const std::string& s : said)
        text += (text.empty() ? " (" : "; ") + s;
    return text.empty() ? text : text + ")";
}

} // namespace

std::string quoted_line(std::string_view line, std::string_view what, std::size_t field_count)
{
    return message::quoted(line) + " " + std::string(what) + hints(line, field_count);
}

std::string not_the_header(std::string_view line)
{
    const std::vector<std::string_view> words = words_of(line);
    // A line of integers alone is taken for a batch; an empty line goes on to the general message.
    if (!words.empty() && std::all_of(words.begin(), words.end(), integer_word))
        return message::quoted(line) +
            " is not the header line: this is a batch (a count and pairs): run it through fcfs or sjf first "
            "(or srtf, roundrobin or priority)";
    return quoted_line(line, "is not the header line");
}

bool cursor::next_line()
{
    bool more = false;
    try {
        more = lines_.next(line_);
    } catch (const message::failure& problem) {
        // A failed read belongs to no line, so the report's name stands alone.
        message::fail({place_, problem.what()});
    }
    // The source has already counted the cut line, so `here()` names that line and not the one
    // before it.
    if (lines_.cut())
        message::fail({here(), "a line longer than " + std::to_string(line_source::longest_line) + " bytes"});
    return more;
}

std::string_view cursor::ahead(std::size_t least)
{
    try {
        return lines_.ahead(least);
    } catch (const message::failure& problem) {
        message::fail({place_, problem.what()});
    }
}

void cursor::require_newline() const
{
    // Called once the line's content is accepted, so a wrong last line is refused for what it says
    // before its missing newline is.
    if (lines_.unended())
        message::fail({here(), quoted_line(line_, "ends the input without its newline")});
}

} // namespace report_reader
