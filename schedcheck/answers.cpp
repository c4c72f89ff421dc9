#include "schedcheck/answers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "io/ascii.h"
#include "message/message.h"

namespace schedcheck {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), io::to_lower);
    return result;
}

std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && io::is_space(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !io::is_space(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string joined(const std::vector<std::string_view>& words)
{
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

constexpr const char* row_hint = "(a row holds whole numbers only, the ID perhaps as P0)";
constexpr const char* averages_hint = "(an average is written as 8.75 or 9)";
constexpr const char* header_hint = "(ID AT BT ET TAT WT, or with PR after BT)";
constexpr const char* report_hint = "this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])";

// A field of a row: a whole number with an optional sign, in 32 bits; the
// ID may be written with a "P" before it, as the messages name processes.
void parse_whole(std::string_view word, bool is_id, std::int32_t& value, const std::string& where)
{
    std::string_view digits = word;
    if (is_id && !digits.empty() && (digits[0] == 'P' || digits[0] == 'p'))
        digits.remove_prefix(1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), io::is_digit))
        message::fail({where, message::quoted(word) + " is not a whole number " + row_hint});
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            break;
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > std::numeric_limits<std::int32_t>::max() ||
        signed_value < std::numeric_limits<std::int32_t>::min())
        message::fail({where, message::quoted(word) + " is too large (at most 2147483647)"});
    value = static_cast<std::int32_t>(signed_value);
}

bool is_averages_word(std::string_view word)
{
    std::string name = lowered(word);
    while (!name.empty() && (name.back() == ':' || name.back() == '.'))
        name.pop_back();
    return name == "avg" || name == "average" || name == "averages";
}

// The header line, the column names in any case.
bool is_header(const std::vector<std::string_view>& words)
{
    const std::string text = lowered(joined(words));
    return text == "id at bt et tat wt" || text == "id at bt pr et tat wt";
}

bool all_letters(const std::vector<std::string_view>& words)
{
    return std::all_of(words.begin(), words.end(),
                       [](std::string_view word) { return std::all_of(word.begin(), word.end(), io::is_letter); });
}

} // namespace

bool parse_decimal(std::string_view text, decimal& into)
{
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+'))
        rest.remove_prefix(1);
    if (lowered(rest) == "nan") {
        into = {std::string(text), std::numeric_limits<double>::quiet_NaN(), 0};
        return true;
    }
    // digits [. digits] [e [sign] digits], with a digit before or after the
    // point.
    std::size_t i = 0;
    std::size_t whole = 0;
    while (i < rest.size() && io::is_digit(rest[i]))
        ++i, ++whole;
    std::size_t fraction = 0;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && io::is_digit(rest[i]))
            ++i, ++fraction;
    }
    if (whole + fraction == 0)
        return false;
    long exponent = 0;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        const bool exponent_negative = i < rest.size() && rest[i] == '-';
        if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
            ++i;
        const std::size_t first = i;
        while (i < rest.size() && io::is_digit(rest[i])) {
            exponent = std::min(exponent * 10 + (rest[i] - '0'), 100000L);
            ++i;
        }
        if (i == first)
            return false;
        if (exponent_negative)
            exponent = -exponent;
    }
    if (i != rest.size())
        return false;
    double value = 0;
    // from_chars reads no sign but '-'. A value out of range is left out of
    // range: infinity, which agrees with no average, or the least double
    // above 0, which is not the 0 that an average of 0 agrees with.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error == std::errc::result_out_of_range)
        value = exponent > 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::denorm_min();
    else if (error != std::errc{} || end != rest.data() + rest.size())
        return false;
    const long unit = std::clamp(exponent - static_cast<long>(fraction), -100000L, 100000L);
    into = {std::string(text), negative ? -value : value, static_cast<int>(unit)};
    return true;
}

answers read_answers(std::string_view text, const std::string& title)
{
    answers result;
    result.title = title;
    bool seen_content = false;
    std::int64_t number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        const std::string where = title + ":" + std::to_string(number);
        const std::vector<std::string_view> words = words_of(line);
        if (words.empty())
            continue;
        const bool first = !seen_content;
        seen_content = true;
        if (line.starts_with("Number of processes") || (words.size() == 1 && words[0] == "slices:"))
            message::fail({where, report_hint});
        // "avg nan nan" is letters too, but the averages of an empty batch.
        const bool averages_line = is_averages_word(words[0]) || words.size() == 2;
        if (first && !averages_line && all_letters(words)) {
            if (!is_header(words))
                message::fail({where, message::quoted(joined(words)) + " is not the header line " + header_hint});
            continue;
        }
        if (averages_line) {
            answer_averages averages{number, {}};
            for (std::size_t i = is_averages_word(words[0]) ? 1 : 0; i < words.size(); ++i) {
                decimal value;
                if (!parse_decimal(words[i], value))
                    message::fail({where, message::quoted(words[i]) + " is not a number " + averages_hint});
                averages.values.push_back(std::move(value));
            }
            result.averages.push_back(std::move(averages));
            continue;
        }
        answer_row row{number, {}};
        row.fields.resize(words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            parse_whole(words[i], i == 0, row.fields[i], where);
        result.rows.push_back(std::move(row));
    }
    result.lines = number;
    return result;
}

} // namespace schedcheck
