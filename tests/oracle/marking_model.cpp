/*
 * Marks a student's answers against a scheduler's report, and reads a printed marking back into
 * the same structure so that the two can be compared cell by cell. `mark` parses the answers line
 * by line into a table, refuses it at the first fault, and otherwise has one marker place the rows
 * and then mark rows, averages and schedule. The rows have to be placed first, because whether a
 * wrong cell follows from an earlier slip is judged on what other rows hold. `read_marks` turns
 * each printed line into the cells it names, and `difference` lists where the two results part.
 */
#include "tests/oracle/marking_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace model {

namespace {

// Unsigned whole numbers of any size, for comparing a typed decimal with an
// exact average without rounding: limbs of nine decimal digits, the lowest
// first.
class whole {
public:
    whole() = default;
    // Zero pushes no limb, so zero is the empty vector. A value holds no zero limb at its high
    // end; `is_zero` and `operator<` rely on this, and the operations that could leave such a limb
    // call `trim`.
    explicit whole(std::uint64_t value)
    {
        for (; value > 0; value /= base)
            limbs_.push_back(static_cast<std::uint32_t>(value % base));
    }
    // Decimal digits, the most significant first.
    static whole of_digits(std::string_view digits)
    {
        // Each digit multiplies what is there by ten and is added: "105" goes 1, 10, 105. Leading
        // zeros leave the number empty, so they cost no limb.
        whole result;
        for (const char c : digits)
            result = result.times(whole(10)).plus(whole(static_cast<std::uint64_t>(c - '0')));
        return result;
    }

    whole times(const whole& other) const
    {
        // Long multiplication in base 10^9. The inner loop runs on past the other number's limbs
        // while a carry is left, with `limb` giving 0 there, and the vector has room for that. A
        // product of two limbs is below 10^18, so adding a stored sum and a carry cannot overflow
        // 64 bits.
        std::vector<std::uint64_t> sums(limbs_.size() + other.limbs_.size() + 1, 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.limbs_.size() || carry > 0; ++j) {
                carry += sums[i + j] + std::uint64_t{limbs_[i]} * other.limb(j);
                sums[i + j] = carry % base;
                carry /= base;
            }
        }
        whole result;
        // Each sum was reduced below the base, so narrowing it to 32 bits loses nothing.
        result.limbs_.assign(sums.begin(), sums.end());
        result.trim();
        return result;
    }
    // Multiplies by 10^power, for a power of at least 0. Every nine powers are one zero limb put
    // in at the low end, and the rest are single multiplications by ten: 10^20 is two limbs and
    // two steps. Callers with a negative power move it to the other side of their comparison
    // instead.
    whole times_ten_to(std::int64_t power) const
    {
        whole result = *this;
        if (result.is_zero())
            return result;
        result.limbs_.insert(result.limbs_.begin(), static_cast<std::size_t>(power / 9), 0);
        power %= 9;
        for (; power > 0; --power)
            result = result.times(whole(10));
        result.trim();
        return result;
    }
    whole plus(const whole& other) const
    {
        whole result;
        // Two limbs and a carry stay below 2 * 10^9 + 1, so at most one extra limb is needed at
        // the top.
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < std::max(limbs_.size(), other.limbs_.size()); ++i) {
            carry += std::uint64_t{limb(i)} + other.limb(i);
            result.limbs_.push_back(static_cast<std::uint32_t>(carry % base));
            carry /= base;
        }
        if (carry > 0)
            result.limbs_.push_back(static_cast<std::uint32_t>(carry));
        return result;
    }
    // *this - other, for other <= *this.
    whole minus(const whole& other) const
    {
        whole result;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            // A digit that falls below zero borrows one base from the next limb. For 1000000000 -
            // 1 the low limb becomes 999999999 and the high one 1 - 0 - 1 = 0, which `trim` then
            // drops. With a larger `other` the last borrow would be lost, hence the condition
            // above.
            std::int64_t digit = std::int64_t{limb(i)} - other.limb(i) - borrow;
            borrow = digit < 0 ? 1 : 0;
            result.limbs_.push_back(static_cast<std::uint32_t>(digit + borrow * std::int64_t{base}));
        }
        result.trim();
        return result;
    }
    bool is_zero() const { return limbs_.empty(); }
    friend bool operator<(const whole& a, const whole& b)
    {
        // More limbs means a larger number, which holds because the top limb is not zero. With
        // equal lengths the limbs are compared from the most significant down.
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size();
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(), b.limbs_.rend());
    }

private:
    static constexpr std::uint32_t base = 1000000000;
    std::uint32_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
    void trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// A whole number with its sign.
struct signed_whole {
    // The sign may be set on a zero magnitude. `distance` then adds the magnitudes, and adding
    // zero still gives the right result.
    bool negative = false;
    whole magnitude;
};

// |a - b|
whole distance(const signed_whole& a, const signed_whole& b)
{
    // `minus` needs the larger number on its left, so equal signs are ordered first. With
    // different signs zero lies between the two, and the magnitudes add up: from 3 to -2 is 5.
    if (a.negative == b.negative)
        return a.magnitude < b.magnitude ? b.magnitude.minus(a.magnitude) : a.magnitude.minus(b.magnitude);
    return a.magnitude.plus(b.magnitude);
}

// A decimal as typed: its digits, the power of ten of its last digit and
// its sign, or nan.
struct typed_decimal {
    // The value is digits * 10^unit: "8.75" has digits "875" and unit -2, and "1.50e3" has digits
    // "150" and unit 3 - 2 = 1. Trailing zeros stay in the digits, because they tell how precisely
    // the number was given.
    bool nan = false;
    bool negative = false;
    bool exponent = false; // written with one
    std::string digits; // without leading zeros; empty for zero
    std::int64_t unit = 0;
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string lower(std::string_view text)
{
    std::string result;
    for (const char c : text)
        result += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    return result;
}

// Reads an optional sign, then "nan" in any case, or digits with an optional point or comma and an
// optional exponent. The whole word has to be used up, so "8.7x" is no number. Digits may be
// absent on one side of the point, as in ".5" or "5.", but not on both.
std::optional<typed_decimal> decimal_of(std::string_view word)
{
    typed_decimal d;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        d.negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (lower(word) == "nan") {
        d.nan = true;
        return d;
    }
    std::string mantissa;
    std::size_t i = 0;
    for (; i < word.size() && is_digit(word[i]); ++i)
        mantissa += word[i];
    std::int64_t fraction = 0;
    // The mantissa collects digits from both sides of the point while `fraction` counts those
    // after it, so that the point can be dropped and its place kept in the unit.
    if (i < word.size() && (word[i] == '.' || word[i] == ','))
        for (++i; i < word.size() && is_digit(word[i]); ++i, ++fraction)
            mantissa += word[i];
    if (mantissa.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        d.exponent = true;
        bool below = false;
        if (i < word.size() && (word[i] == '+' || word[i] == '-'))
            below = word[i++] == '-';
        const std::size_t first = i;
        // Past a million the value is out of every average's reach anyway.
        for (; i < word.size() && is_digit(word[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (word[i] - '0'), 1000000000);
        // An 'e' with no digit after it, or with just a sign, makes the whole word unreadable.
        if (i == first)
            return std::nullopt;
        if (below)
            exponent = -exponent;
    }
    if (i != word.size())
        return std::nullopt;
    // Digits before and after the point were joined, so "0.05" arrives as "005" and leaves "5"
    // with unit -2. For nothing but zeros the search finds no position, and the minimum cuts
    // everything away.
    d.digits = mantissa.substr(std::min(mantissa.find_first_not_of('0'), mantissa.size()));
    d.unit = exponent - fraction;
    return d;
}

// Whether `typed` is `sum` / `count` (count > 0) rounded to the digits
// given, or to six significant digits, whichever is the coarser: whether
// |typed - sum/count| <= 5 * 10^(u - 1), with u the larger place.
bool agrees(const typed_decimal& typed, std::int64_t sum, std::int64_t count)
{
    if (typed.nan)
        return false;
    // The magnitude is taken by unsigned subtraction from 0, which is defined for the lowest
    // 64-bit value too, where a plain minus would overflow.
    const signed_whole exact{sum < 0,
                             whole(sum < 0 ? 0 - static_cast<std::uint64_t>(sum) : static_cast<std::uint64_t>(sum))};
    const whole c(static_cast<std::uint64_t>(count));
    // An exact zero has no leading digit for the search below, so it is settled here: "0" and
    // "0.00" agree, and anything else does not.
    if (exact.magnitude.is_zero())
        return typed.digits.empty();
    // The place of the leading digit of |sum| / count: the largest q with
    // count * 10^q <= |sum|.
    const auto at_least = [&](std::int64_t q) {
        // Tests count * 10^q <= |sum| in whole numbers. For a negative q the power goes to the
        // sum's side, since `times_ten_to` takes no negative power.
        return !(exact.magnitude.times_ten_to(std::max<std::int64_t>(-q, 0)) <
                 c.times_ten_to(std::max<std::int64_t>(q, 0)));
    };
    // The sum is at least 1 and the count fits in 64 bits, so the average is above 10^-20 and the
    // climb starts below any possible place. For 26 / 3 it stops at q = 0, because 3 <= 26 but 30
    // > 26.
    std::int64_t q = -30;
    while (at_least(q + 1))
        ++q;
    // Rounded to six digits it carries into the next place from
    // 999999.5 * 10^(q - 5) on.
    const whole twice = exact.magnitude.times(whole(2)).times_ten_to(std::max<std::int64_t>(5 - q, 0));
    const whole edge = c.times(whole(1999999)).times_ten_to(std::max<std::int64_t>(q - 5, 0));
    // For 26 / 3, 52 * 10^5 is below 3 * 1999999, so six digits end at 10^-5; a typed "8.67" ends
    // at 10^-2, and the coarser -2 wins. For 9999999 / 10 = 999999.9, 19999998 is not below
    // 19999990, so the rounded value is 1.00000e6 and its sixth digit is one place higher, at
    // 10^1.
    const std::int64_t unit = std::max(typed.unit, (twice < edge ? q : q + 1) - 5);
    // "0" agrees with 1 / 3, since 2 <= 3 * 10^0, but "0.0" does not, since 2 * 10 > 3. From unit
    // 21 on the tolerance is larger than half of any 64-bit sum, so the huge power need not be
    // built.
    if (typed.digits.empty()) // zero: right when |sum| / count <= 5 * 10^(unit - 1)
        return unit >= 21 ||
            !(c.times_ten_to(unit - std::min<std::int64_t>(unit, 0)) <
              exact.magnitude.times(whole(2)).times_ten_to(-std::min<std::int64_t>(unit, 0)));
    // Far above every average, or far below a nonzero one and the
    // tolerance.
    const std::int64_t lead = typed.unit + static_cast<std::int64_t>(typed.digits.size()) - 1;
    // Turning such numbers away here also bounds the powers of ten that the comparison below has
    // to build.
    if (lead > 25 || lead < -40)
        return false;
    // |2c * typed - 2 sum| <= c * 10^unit, all times 10^k to make them whole.
    const std::int64_t k = std::max<std::int64_t>(-typed.unit, 0);
    const signed_whole given{typed.negative,
                             whole::of_digits(typed.digits).times_ten_to(typed.unit + k).times(whole(2)).times(c)};
    const signed_whole twice_exact{exact.negative, exact.magnitude.times(whole(2)).times_ten_to(k)};
    // For "8.67" against 26 / 3, k is 2: the sides are 867 * 2 * 3 = 5202 and 52 * 100 = 5200, and
    // their distance 2 is within 3 * 10^0 = 3. For "8.66" the distance is 4, so it is wrong.
    // Equality counts as right, so 1 / 8 may be typed as 0.12 or as 0.13: either is 8 away with a
    // limit of 8.
    return !(c.times_ten_to(unit + k) < distance(given, twice_exact));
}

// The table as read, before it is marked.
struct row_line {
    std::int64_t line = 0;
    // One value for each field typed, which may be more or fewer than the columns; `place_rows`
    // sorts out the lengths.
    std::vector<std::int64_t> fields;
};

struct averages_line {
    std::int64_t line = 0;
    // Any number of values may stand here, even none for a bare "avg"; `mark_averages` counts
    // them.
    std::vector<typed_decimal> values;
    std::vector<std::int64_t> lines; // of each value
};

// A slice as the student typed it; id -1 for a gap.
struct typed_run {
    std::int64_t line = 0;
    std::int64_t id = 0, start = 0, end = 0;
};

// A processor's part of the schedule: -1 when none is named; the line it
// begins at and the end of its last slice typed, for the order.
struct lane {
    std::int64_t cpu = -1;
    std::int64_t line = 0;
    // Kept apart from `slices` because a "switch" slice takes part in the order but is not stored.
    std::optional<std::int64_t> last_end;
    std::vector<typed_run> slices; // for a report of several processors
};

struct table {
    // Slices of an unnamed lane or of CPU0 are stored twice, here and in their lane. This copy is
    // what a report without lanes is compared with.
    std::vector<typed_run> schedule; // of the lane with no processor named, or CPU0
    std::int64_t schedule_line = 0; // 0: none given
    std::vector<lane> lanes; // in the order begun
    bool in_slices = false;
    std::int64_t section_line = 0; // of "slices", the schedule's only lines then
    std::size_t section_fields = 0; // 3, 4 or 5 once a header or slice says
    // While this is not empty, a chart is half read and the next line with fields must be its
    // times. The names are views into the answers, so the text has to outlive the table.
    std::vector<std::string_view> names; // a chart's, its times on the next line
    std::int64_t names_line = 0;
    std::vector<column> columns; // the header's, or none
    std::int64_t header_line = 0;
    std::vector<row_line> rows;
    std::vector<averages_line> averages;
    // Counts blank and rule lines too, so it serves as the line number while reading and as the
    // end of the table for rows that are missing.
    std::int64_t lines = 0;
    table_fault fault = table_fault::none;
    std::int64_t fault_line = 0;
};

std::vector<std::string_view> words_of(std::string_view line)
{
    // The words are views into `line`, and an empty or blank line gives none.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && is_space(line[i]))
            ++i;
        if (i == line.size())
            return words;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i]))
            ++i;
        words.push_back(line.substr(start, i - start));
    }
}

// The fields of a line of the table: apart by white space, the bars of a
// Markdown table, commas, '=', ':' and ';'; a comma between two digits is a
// decimal comma, and no separator, on a line of averages whose values are
// apart.
std::vector<std::string_view> fields_of(std::string_view line, bool decimal_commas)
{
    // A comma at either end of the line, or next to something other than a digit, separates in
    // both modes. "8,67 3,33" gives two fields with decimal commas and four without, while "0, 3"
    // gives two either way.
    const auto apart = [&](std::size_t i) {
        const char c = line[i];
        if (c == ',')
            return !(decimal_commas && i > 0 && i + 1 < line.size() && is_digit(line[i - 1]) && is_digit(line[i + 1]));
        return is_space(c) || c == '|' || c == '=' || c == ':' || c == ';';
    };
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && apart(i))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !apart(i))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool is_averages_word(std::string_view word)
{
    while (!word.empty() && (word.back() == ':' || word.back() == '.' || word.back() == ','))
        word.remove_suffix(1);
    const std::string name = lower(word);
    return name == "avg" || name == "average" || name == "averages";
}

// A line of averages whose values are apart: "avg 8,67 3,33" or "8,67 3,33".
bool decimal_commas(std::string_view line)
{
    // Apart by white space and bars alone.
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && (is_space(line[i]) || line[i] == '|'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i]) && line[i] != '|')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    // With a single word, as in "8,67,3,33", nothing tells the decimal commas from the separating
    // ones, so they all separate.
    if (words.size() < 2)
        return false;
    // The first word is cut at its own comma or colon, so "avg:" counts as the averages word.
    // Without that word, exactly two words are taken as the two averages.
    return is_averages_word(words[0].substr(0, words[0].find_first_of(",:"))) || words.size() == 2;
}

// A Markdown table's rule line, "|---|:--:|".
bool is_rule_line(std::string_view line)
{
    return line.find('-') != std::string_view::npos && std::all_of(line.begin(), line.end(), [](char c) {
               return is_space(c) || c == '|' || c == '-' || c == ':' || c == '+';
           });
}

// Converts a whole field to a value in the 32-bit range. An ID may have a 'P' before its sign and
// digits, so "P3" is 3; in another column the same field is not whole.
table_fault whole_of(std::string_view word, bool is_id, std::int64_t& value)
{
    if (is_id && !word.empty() && (word[0] == 'P' || word[0] == 'p'))
        word.remove_prefix(1);
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (word.empty() || !std::all_of(word.begin(), word.end(), is_digit))
        return table_fault::not_whole;
    value = 0;
    // The value is held at 2^40, which keeps a long row of digits from overflowing and is still
    // beyond the 32-bit range, so the check below reports it as too large.
    for (const char c : word)
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
    if (negative)
        value = -value;
    if (value > 2147483647 || value < -2147483648LL)
        return table_fault::too_large;
    return table_fault::none;
}

// The names the page gives each column, in lower case.
std::optional<column> column_named(std::string_view word)
{
    static const std::array<std::pair<std::string_view, column>, 30> names{{
        {"id", column::id},         {"pid", column::id},         {"process", column::id}, {"p", column::id},
        {"job", column::id},        {"at", column::at},          {"arrival", column::at}, {"bt", column::bt},
        {"burst", column::bt},      {"service", column::bt},     {"pr", column::pr},      {"priority", column::pr},
        {"prio", column::pr},       {"et", column::et},          {"ct", column::et},      {"ft", column::et},
        {"completion", column::et}, {"finish", column::et},      {"end", column::et},     {"exit", column::et},
        {"tat", column::tat},       {"turnaround", column::tat}, {"ta", column::tat},     {"wt", column::wt},
        {"waiting", column::wt},    {"wait", column::wt},        {"rt", column::rt},      {"response", column::rt},
        {"io", column::io},         {"iow", column::iow},
    }};
    // The word must match a name in full once in lower case: "Burst" is found, "bursts" is not.
    const std::string name = lower(word);
    for (const auto& [n, c] : names)
        if (name == n)
            return c;
    return std::nullopt;
}

// The header's columns in order; "time" after a name, "ID" after "Process"
// and '_' between words are read past.
table_fault read_header(const std::vector<std::string_view>& fields, table& t)
{
    std::vector<std::string_view> words;
    for (std::string_view field : fields)
        while (!field.empty()) {
            // A field is cut at each '_', so "burst_time" gives "burst" and "time". A cut at
            // position 0, from a leading or doubled '_', pushes no empty word.
            const std::size_t cut = field.find('_');
            if (cut != 0)
                words.push_back(field.substr(0, cut));
            field.remove_prefix(cut == std::string_view::npos ? field.size() : cut + 1);
        }
    std::string previous;
    for (const std::string_view word : words) {
        const std::string name = lower(word);
        // "time" is read past once there is a column for it to belong to, and "id" just after
        // "process", so "Process ID Arrival Time Burst Time" gives the three columns ID, AT and
        // BT. `previous` is updated for skipped words as well.
        const bool past = !t.columns.empty() && (name == "time" || (name == "id" && previous == "process"));
        previous = name;
        if (past)
            continue;
        const std::optional<column> c = column_named(word);
        // A second name for a column already seen is refused, as in "ID PID", because a row's
        // values could then not be told apart by column.
        if (!c || std::find(t.columns.begin(), t.columns.end(), *c) != t.columns.end())
            return table_fault::not_the_header;
        t.columns.push_back(*c);
    }
    // The rows are matched to processes by ID, so a header without that column cannot be used.
    if (std::find(t.columns.begin(), t.columns.end(), column::id) == t.columns.end())
        return table_fault::not_the_header;
    return table_fault::none;
}

// The named averages not yet paired: TAT's and WT's, with their lines.
struct pending_averages {
    // Index 0 is TAT and index 1 is WT. The two may come on different lines, so the pair is held
    // here until both are known.
    std::array<std::optional<typed_decimal>, 2> values;
    std::array<std::int64_t, 2> lines{};
    std::int64_t first = 0; // the line of the first

    table_fault flush(table& t, std::int64_t& fault_line)
    {
        if (!values[0] && !values[1])
            return table_fault::none;
        // One without the other is a fault at the line where the pair began, which may be well
        // before the line that brought it to light.
        if (!values[0] || !values[1]) {
            fault_line = first;
            return table_fault::not_averages;
        }
        // The pair becomes one averages line placed at the earlier of its two lines, while each
        // value keeps its own line for its mark. The reset afterwards makes room for another pair.
        t.averages.push_back({std::min(lines[0], lines[1]), {*values[0], *values[1]}, {lines[0], lines[1]}});
        *this = {};
        return table_fault::none;
    }
};

// An average's value, plain: no exponent, and within a double's range.
table_fault average_of(std::string_view word, typed_decimal& into)
{
    const std::optional<typed_decimal> value = decimal_of(word);
    if (!value)
        return table_fault::not_a_number;
    if (value->exponent)
        return table_fault::not_plain;
    std::string text(word);
    // `strtod` is used just to find values beyond a double's range, such as one of 400 digits, and
    // expects a point. The value kept is the exact decimal, not the double.
    std::replace(text.begin(), text.end(), ',', '.');
    if (!value->nan && std::isinf(std::strtod(text.c_str(), nullptr)))
        return table_fault::too_large_average;
    into = *value;
    return table_fault::none;
}

// A line of averages, in order or by name.
table_fault read_averages(const std::vector<std::string_view>& words, std::int64_t number, pending_averages& pending,
                          table& t, std::int64_t& fault_line)
{
    // Collects values that no name precedes. Named values go to `pending` instead, so a line is
    // either in order or by name.
    averages_line plain{number, {}, {}};
    int slot = -1;
    bool named = false;
    for (std::size_t i = is_averages_word(words[0]) ? 1 : 0; i < words.size(); ++i) {
        const std::string w = lower(words[i]);
        // An average response time has no cell here, so the line is refused instead of its value
        // being taken for another average.
        if (w == "rt" || w == "response")
            return table_fault::not_averages;
        if (w == "tat" || w == "turnaround" || w == "ta" || w == "wt" || w == "waiting" || w == "wait") {
            named = true;
            // A name waits in `slot` for the next value and is used up by it, so a second value
            // after the same name finds -1 and is refused.
            slot = w == "tat" || w == "turnaround" || w == "ta" ? 0 : 1;
            continue;
        }
        if (w == "time" || w == "and" || is_averages_word(w))
            continue;
        typed_decimal value;
        if (const table_fault f = average_of(words[i], value); f != table_fault::none)
            return f;
        if (!named) {
            plain.values.push_back(value);
            plain.lines.push_back(number);
            continue;
        }
        if (slot < 0)
            return table_fault::not_averages;
        const auto at = static_cast<std::size_t>(slot);
        // A second value for the same name starts a new pair. The one before has to be complete by
        // then, or the fault lies at that pair's first line.
        if (pending.values[at])
            if (const table_fault f = pending.flush(t, fault_line); f != table_fault::none)
                return f;
        // "average turnaround time: 8.67" on one line and "average waiting time: 3.33" on the next
        // end up as one pair; this keeps the first line's number for the case that the second
        // never comes.
        if (!pending.values[0] && !pending.values[1])
            pending.first = number;
        pending.values[at] = value;
        pending.lines[at] = number;
        slot = -1;
    }
    // A value before the first name landed in `plain`, so it is unclear which average it is, and
    // the mixed line is refused.
    if (named && !plain.values.empty())
        return table_fault::not_averages;
    // Pushed even when it holds no value, so that a bare "avg" counts as an averages line given
    // and is marked wrong.
    if (!named)
        t.averages.push_back(std::move(plain));
    return table_fault::none;
}

bool a_number(std::string_view word)
{
    return decimal_of(word).has_value();
}

// The check for an empty word is needed because `all_of` is true on nothing.
bool digits_only(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), is_digit);
}

// "P12" is 12, "idle" and "-" are -1 (a gap), anything else none.
std::optional<std::int64_t> run_name(std::string_view word)
{
    if (word == "-" || lower(word) == "idle")
        return -1;
    // At most nine digits follow the 'P', so the conversion cannot throw and the ID fits in 32
    // bits. A longer name is no name, which leaves its line to the other readers.
    if (word.size() >= 2 && word.size() <= 10 && (word[0] == 'P' || word[0] == 'p') && digits_only(word.substr(1)))
        return std::stoll(std::string(word.substr(1)));
    return std::nullopt;
}

// "P1 0-3 P2 3-6": names and "START-END" in turn; true when the line is one.
// A lane of processor `cpu` (-1: none named) begun at `number`: the
// schedule's first, or a named processor's first beside named ones.
table_fault begin_lane(table& t, std::int64_t cpu, std::int64_t number)
{
    // The first lane is accepted as it is. A later one must name a processor, must not join a
    // section of slices, and must find no unnamed lane and none of the same processor before it.
    // So CPU0 then CPU1 is one schedule, while two lines without a processor are two.
    if (t.schedule_line != 0) {
        if (cpu < 0 || t.section_line != 0)
            return table_fault::not_a_schedule;
        for (const lane& l : t.lanes)
            if (l.cpu < 0 || l.cpu == cpu)
                return table_fault::not_a_schedule;
    }
    if (t.schedule_line == 0)
        t.schedule_line = number;
    t.lanes.push_back({cpu, number, std::nullopt, {}});
    return table_fault::none;
}

// A typed slice on lane `l`: after its last one, then kept for the marking
// when the lane is the one a one-processor report has.
table_fault typed_in_order(table& t, lane& l, const typed_run& r, bool kept)
{
    // A slice may start exactly where the last one ended, and may have no length; going back is
    // refused. With P1 0-3 before it, P2 3-6 passes and P2 2-6 does not.
    if (r.end < r.start || (l.last_end && r.start < *l.last_end))
        return table_fault::not_a_schedule;
    // Set for slices that are not kept as well, so a "run" that starts inside the "switch" before
    // it is refused.
    l.last_end = r.end;
    if (kept)
        l.slices.push_back(r);
    if (kept && l.cpu <= 0)
        t.schedule.push_back(r);
    return table_fault::none;
}

bool slice_list(const std::vector<std::string_view>& words, std::int64_t number, std::int64_t cpu, table& t,
                table_fault& fault)
{
    const auto dash = [](std::string_view w) { return w.find('-'); };
    // This first pass checks the form of every pair and changes nothing, so a false result leaves
    // the table untouched for the readers tried after this one. From `begin_lane` on, the line
    // belongs to the schedule and a problem is a fault.
    if (words.size() < 2 || words.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::size_t at = dash(words[i + 1]);
        if (!run_name(words[i]) || at == std::string_view::npos || !digits_only(words[i + 1].substr(0, at)) ||
            !digits_only(words[i + 1].substr(at + 1)))
            return false;
    }
    if ((fault = begin_lane(t, cpu, number)) != table_fault::none)
        return true;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::size_t at = dash(words[i + 1]);
        // The form was checked above, so the name can be taken without another test. A gap's
        // "idle" or "-" gives -1, and its slice still takes part in the order.
        typed_run r{number, *run_name(words[i]), 0, 0};
        if ((fault = whole_of(words[i + 1].substr(0, at), false, r.start)) != table_fault::none ||
            (fault = whole_of(words[i + 1].substr(at + 1), false, r.end)) != table_fault::none ||
            (fault = typed_in_order(t, t.lanes.back(), r, true)) != table_fault::none)
            return true;
    }
    return true;
}

// Times read in turn, each after the one before, into slices at `line`
// between the names; a time too large is refused before a later one goes
// back.
table_fault chart_slices(const std::vector<std::string_view>& times_text, const std::vector<std::string_view>& names,
                         std::int64_t line, table& t)
{
    // Needs one more time than there are names, and a lane already begun. All times are converted
    // and checked before the first slice is stored.
    std::vector<std::int64_t> times(times_text.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (const table_fault f = whole_of(times_text[k], false, times[k]); f != table_fault::none)
            return f;
        if (k > 0 && times[k] < times[k - 1])
            return table_fault::not_a_schedule;
    }
    // Neighbouring times bound each name: the times 0 3 6 with the names P1 P2 give P1 0-3 and P2
    // 3-6. An "idle" name becomes a slice with ID -1, which the marking drops.
    for (std::size_t k = 0; k + 1 < times.size(); ++k) {
        const typed_run r{line, *run_name(names[k]), times[k], times[k + 1]};
        t.lanes.back().slices.push_back(r);
        if (t.lanes.back().cpu <= 0)
            t.schedule.push_back(r);
    }
    return table_fault::none;
}

// Times and names in turn: a Gantt line's fields.
bool gantt_fields(const std::vector<std::string_view>& words)
{
    // Times stand at even positions and names at odd ones. The caller checks that the number of
    // words is odd, so that the line also ends with a time.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (i % 2 == 0 ? !digits_only(words[i]) : !run_name(words[i]))
            return false;
    return true;
}

// The processor a line of a schedule names first: "cpu" in any case with
// digits after it, or "cpu" and a field of digits; taken off `words`.
// -1 when none is named.
std::int64_t processor_named(std::vector<std::string_view>& words, table_fault& fault)
{
    if (words.empty() || words[0].size() < 3 || lower(words[0].substr(0, 3)) != "cpu")
        return -1;
    const bool apart = words[0].size() == 3;
    // Both "CPU1" and "CPU 1" are read. If no digits follow, nothing is taken off and the line is
    // left for the other readers.
    const std::string_view digits = apart ? (words.size() > 1 ? words[1] : std::string_view()) : words[0].substr(3);
    if (!digits_only(digits))
        return -1;
    std::int64_t cpu = 0;
    // A number too large is reported through `fault`, which the caller must look at before it uses
    // the result.
    fault = whole_of(digits, false, cpu);
    words.erase(words.begin(), words.begin() + (apart ? 2 : 1));
    return cpu;
}

// A line of a section of slices: ID START END, the CPU fourth under a
// header that names it, or the CPU and "run" or "switch" fifth.
bool section_slice(const std::vector<std::string_view>& words, std::int64_t number, table& t, table_fault& fault)
{
    const std::size_t n = words.size();
    // A gap is no process here: "idle" gives -1 and so does not count as a name.
    const bool named = run_name(words[0]).value_or(-1) >= 0;
    // Four fields count just when a header has said so, since four bare numbers could as well be a
    // row of the table. Three or five fields fix the width by themselves, and later lines must
    // then have the same width.
    if (n < 3 || n > 5 || (t.section_fields != 0 && n != t.section_fields) || (n == 4 && t.section_fields != 4) ||
        !(named || digits_only(words[0])) || !digits_only(words[1]) || !digits_only(words[2]) ||
        (n >= 4 && !digits_only(words[3])) || (n == 5 && lower(words[4]) != "run" && lower(words[4]) != "switch"))
        return false;
    t.section_fields = n;
    typed_run r{number, 0, 0, 0};
    std::int64_t cpu = -1;
    for (const auto& [word, into, id] : {std::tuple{words[0], &r.id, true}, std::tuple{words[1], &r.start, false},
                                         std::tuple{words[2], &r.end, false}})
        if ((fault = whole_of(word, id, *into)) != table_fault::none)
            return true;
    if (n >= 4 && (fault = whole_of(words[3], false, cpu)) != table_fault::none)
        return true;
    // The lanes of a section are made as their processors turn up, without `begin_lane`, which
    // would refuse them because a section has begun. With three fields the processor stays -1 and
    // all slices share one lane.
    auto l = std::find_if(t.lanes.begin(), t.lanes.end(), [&](const lane& x) { return x.cpu == cpu; });
    if (l == t.lanes.end()) {
        t.lanes.push_back({cpu, t.section_line, std::nullopt, {}});
        l = t.lanes.end() - 1;
    }
    // Without a fifth field each slice is a run. With one, a "switch" is checked for its order and
    // then left out of the marking.
    fault = typed_in_order(t, *l, r, n < 5 || lower(words[4]) == "run");
    return true;
}

// The lines of a schedule: true when the line was one of them.
bool schedule_line(std::string_view line, std::vector<std::string_view> words, std::int64_t number, table& t,
                   table_fault& fault)
{
    // The result says whether the line belonged to the schedule, and `fault` whether it was
    // acceptable. A line can thus be claimed and refused at once, which keeps it from being tried
    // as a row of the table.
    fault = table_fault::none;
    if (!t.names.empty()) {
        // The line after a chart's names is taken as its times whatever it holds. For n names it
        // must be n + 1 fields of digits.
        if (words.size() != t.names.size() + 1 || !std::all_of(words.begin(), words.end(), digits_only))
            fault = table_fault::not_a_schedule;
        else
            fault = chart_slices(words, t.names, t.names_line, t);
        t.names.clear();
        return true;
    }
    // The colon of "slices:" is a separator and is already gone. The word opens a schedule of its
    // own, so one begun earlier is a fault.
    if (words.size() == 1 && lower(words[0]) == "slices") {
        if (t.schedule_line != 0)
            fault = table_fault::not_a_schedule;
        t.schedule_line = number;
        t.section_line = number;
        t.in_slices = true;
        return true;
    }
    if (t.in_slices) {
        const std::size_t n = words.size();
        // A header is accepted just before the first slice, while the width is still open. It
        // fixes the width, and with four fields it is what makes the CPU column readable.
        if (t.section_fields == 0 && n >= 3 && n <= 5 && column_named(words[0]) == column::id &&
            lower(words[1]) == "start" && lower(words[2]) == "end" && (n < 4 || lower(words[3]) == "cpu") &&
            (n < 5 || lower(words[4]) == "kind")) {
            t.section_fields = n;
            return true;
        }
        if (section_slice(words, number, t, fault))
            return true;
        // The first line that is neither header nor slice ends the section and goes on to the
        // tests below. Later lines are no longer tried as slices.
        t.in_slices = false;
    }
    const std::int64_t cpu = processor_named(words, fault);
    if (fault != table_fault::none)
        return true;
    // Names alone make a chart when the line has a bar, as in "| P1 | P2 |". `words` may be empty
    // once the processor is taken off, and `all_of` would be true for that, hence the first test.
    if (!words.empty() && line.find('|') != std::string_view::npos &&
        std::all_of(words.begin(), words.end(), [](std::string_view w) { return run_name(w).has_value(); })) {
        if ((fault = begin_lane(t, cpu, number)) != table_fault::none)
            return true;
        t.names = words;
        t.names_line = number;
        return true;
    }
    if (slice_list(words, number, cpu, t, fault))
        return true;
    // Under a header with the ID second, such as "AT ID BT", a row "0 P1 3" looks just like a
    // Gantt line; a row as long as the header is therefore left to the table.
    if (words.size() < 3 || words.size() % 2 == 0 || (t.columns.size() == words.size() && t.columns[1] == column::id) ||
        !gantt_fields(words)) {
        // A line that names a processor can be nothing but a schedule, so a form that fits none is
        // a fault and not a row.
        if (cpu >= 0)
            fault = table_fault::not_a_schedule;
        return cpu >= 0;
    }
    if ((fault = begin_lane(t, cpu, number)) != table_fault::none)
        return true;
    std::vector<std::string_view> times;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < words.size(); ++i)
        (i % 2 == 0 ? times : names).push_back(words[i]);
    fault = chart_slices(times, names, number, t);
    return true;
}

// One line with fields, read into the table or refused.
table_fault read_line(std::string_view line, const std::vector<std::string_view>& words, std::int64_t number,
                      bool first, pending_averages& pending, table& t, std::int64_t& fault_line)
{
    // The fault is taken to be on this line unless `read_averages` moves it back to where an
    // incomplete pair began.
    fault_line = number;
    if (line.starts_with("Number of processes"))
        return table_fault::a_report;
    // Two bare numbers are the averages unless the header has exactly two columns, when they are a
    // row.
    const bool averages = is_averages_word(words[0]) ||
        (words.size() == 2 && t.columns.size() != 2 && a_number(words[0]) && a_number(words[1]));
    const bool letters = std::all_of(words.begin(), words.end(), [](std::string_view word) {
        return std::all_of(word.begin(), word.end(), [](char c) { return is_letter(c) || c == '_'; });
    });
    // Words of letters alone are a header just on the first line that is not part of a schedule.
    // Later such a line goes to the row reader and fails as not whole.
    if (first && !averages && letters) {
        t.header_line = number;
        return read_header(words, t);
    }
    if (averages)
        return read_averages(words, number, pending, t, fault_line);
    // `read_header` refuses a header without an ID, so the search finds one. With no header the ID
    // comes first.
    const std::size_t id_at = t.columns.empty()
        ? 0
        : static_cast<std::size_t>(std::find(t.columns.begin(), t.columns.end(), column::id) - t.columns.begin());
    row_line r{number, std::vector<std::int64_t>(words.size())};
    // The first field that fails refuses the whole line, so no part of a row is stored. A 'P' is
    // allowed in the ID's field alone.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (const table_fault f = whole_of(words[i], i == id_at, r.fields[i]); f != table_fault::none)
            return f;
    t.rows.push_back(std::move(r));
    return table_fault::none;
}

table read_table(std::string_view text)
{
    table t;
    bool seen = false;
    pending_averages pending;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++t.lines;
        // The decimal commas have to be settled for the line as a whole before it is cut into
        // fields.
        const std::vector<std::string_view> words = fields_of(line, decimal_commas(line));
        if (words.empty() || is_rule_line(line))
            continue;
        // A scheduler's report is kept away from the schedule readers so that it reaches
        // `read_line` and is refused as a report. The words are passed by value, so a processor's
        // name taken off them does not change the line that is read afterwards.
        if (!line.starts_with("Number of processes") && schedule_line(line, words, t.lines, t, t.fault)) {
            if (t.fault != table_fault::none) {
                t.fault_line = t.lines;
                return t;
            }
            continue;
        }
        // Schedule lines do not count, so a header may still come after a schedule.
        const bool first = !seen;
        seen = true;
        t.fault = read_line(line, words, t.lines, first, pending, t, t.fault_line);
        if (t.fault != table_fault::none)
            return t;
    }
    // The text ended between a chart's names and its times; the fault is put at the names.
    if (!t.names.empty()) {
        t.fault = table_fault::not_a_schedule;
        t.fault_line = t.names_line;
        return t;
    }
    // A named average still waiting for its partner comes to light here. The sort that follows is
    // needed because a pair is stored when it is flushed, which can be after lines that come later
    // in the text.
    t.fault = pending.flush(t, t.fault_line);
    std::stable_sort(t.averages.begin(), t.averages.end(),
                     [](const averages_line& a, const averages_line& b) { return a.line < b.line; });
    return t;
}

// The student's row of the table's length; a column the table does not
// give holds the report's value.
struct student_row {
    std::int64_t line = 0;
    std::int64_t at = 0, bt = 0, pr = 0, et = 0, tat = 0, wt = 0, rt = 0, io = 0, iow = 0;
};

std::vector<column> columns_of(bool priorities)
{
    // The order that the values are taken to have when the table gives no header.
    if (priorities)
        return {column::id, column::at, column::bt, column::pr, column::et, column::tat, column::wt};
    return {column::id, column::at, column::bt, column::et, column::tat, column::wt};
}

struct marker {
    // The report and the table are held by reference, so both must outlive the marker.
    const exercise& report;
    const table& t;
    marking result;
    // Stays empty for a process whose row is missing or has the wrong length. The rules on
    // following then fall back to the report's value, or say that nothing follows.
    std::vector<std::optional<student_row>> rows;
    std::int64_t cells = 0;
    std::vector<column> columns; // of a row, in order
    std::size_t id_at = 0;
    // Taken off each typed ID: 1 when the table counts from 1, otherwise 0.
    std::int64_t shift = 0;

    marker(const exercise& r, const table& tt)
        : report(r), t(tt), rows(r.rows.size()), columns(t.columns.empty() ? columns_of(r.priorities) : t.columns)
    {
        id_at = static_cast<std::size_t>(std::find(columns.begin(), columns.end(), column::id) - columns.begin());
        // The ID column is among the marked ones, so each process has a cell for it and a missing
        // row loses that cell as well. PR without priorities, and IO and IOW without jobs, are
        // left out of the count.
        for (const column c : columns)
            if ((c != column::pr || report.priorities) && ((c != column::io && c != column::iow) || report.jobs))
                result.marked.push_back(c);
    }

    // From the arrival to the first time on the processor.
    std::int64_t response(std::size_t id) const
    {
        // The first run found is taken, which relies on the runs being in time order.
        for (const exercise_run& run : report.runs)
            if (run.id == static_cast<std::int32_t>(id))
                return run.start - report.rows[id].at;
        return -1 - std::int64_t{report.rows[id].at};
    }

    void all_wrong(std::int32_t id, std::int64_t line)
    {
        for (const column c : result.marked)
            result.wrong[{id, c}] = {false, line};
    }

    // Numbered from 1: no ID 0, and the highest the count of processes.
    void place_columns()
    {
        const auto count = static_cast<std::int64_t>(report.rows.size());
        if (!t.columns.empty() && !report.priorities &&
            std::find(columns.begin(), columns.end(), column::pr) != columns.end())
            result.notes.push_back(t.header_line);
        // One note covers both columns, since it stands for the header line and not for each of
        // them.
        if (!report.jobs &&
            std::any_of(columns.begin(), columns.end(), [](column c) { return c == column::io || c == column::iow; }))
            result.notes.push_back(t.header_line);
        if (count == 0 || t.rows.empty())
            return;
        std::int64_t highest = 0;
        for (const row_line& r : t.rows) {
            // A row too short to reach its ID says nothing about the numbering.
            if (r.fields.size() <= id_at) // no ID to number
                continue;
            const std::int64_t id = r.fields[id_at];
            if (id < 1 || id > count)
                return;
            highest = std::max(highest, id);
        }
        // With three processes, the rows 1, 2, 3 are shifted to 0, 1, 2. The rows 1 and 2 alone
        // are not, as the highest is not 3: they may well be the report's P1 and P2 with P0
        // missing.
        if (highest == count) {
            shift = 1;
            result.notes.push_back(t.rows.front().line);
        }
    }

    student_row given(const row_line& r, std::size_t id) const
    {
        const exercise_row& p = report.rows[id];
        const std::int64_t tat = std::int64_t{p.et} - p.at;
        // Starts from the report's values, so a column that the table lacks compares as right
        // later on.
        student_row g{r.line, p.at, p.bt, p.pr, p.et, tat, tat - p.bt - p.io - p.iow, response(id), p.io, p.iow};
        // Indexed by the value of `column`, so the pointers must stay in the order of that
        // enumeration. The ID's place is null and is skipped below. The row needs as many fields
        // as there are columns, which `place_rows` checks first.
        std::int64_t* const cells_of[] = {nullptr, &g.at, &g.bt, &g.pr, &g.et, &g.tat, &g.wt, &g.rt, &g.io, &g.iow};
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] != column::id)
                *cells_of[static_cast<std::size_t>(columns[i])] = r.fields[i];
        return g;
    }

    void place_rows()
    {
        // Answers that give a schedule and no row are marked on the schedule alone: no row is
        // called missing, and no row's cells are counted.
        if (t.rows.empty() && t.schedule_line != 0)
            return;
        place_columns();
        const std::size_t length = columns.size();
        const auto count = static_cast<std::int64_t>(report.rows.size());
        std::vector<bool> has_row(report.rows.size(), false);
        // Rows of the right length get their ID first, wherever they stand. If a broken row and a
        // good row both name P2, the good one is marked and the broken one is a line too many.
        for (const bool right_length : {true, false})
            for (const row_line& r : t.rows) {
                if ((r.fields.size() == length) != right_length)
                    continue;
                const std::int64_t id = r.fields.size() > id_at ? r.fields[id_at] - shift : -1;
                // An ID outside the report, a second row for a process and a row without an ID
                // field, read as -1, all end here.
                if (id < 0 || id >= count || has_row[static_cast<std::size_t>(id)]) {
                    result.lines_too_many.push_back(r.line);
                    continue;
                }
                has_row[static_cast<std::size_t>(id)] = true;
                if (!right_length) {
                    all_wrong(static_cast<std::int32_t>(id), r.line);
                    continue;
                }
                rows[static_cast<std::size_t>(id)] = given(r, static_cast<std::size_t>(id));
            }
        // Missing rows are named at the table's last line, and all their cells are wrong.
        for (std::size_t id = 0; id < has_row.size(); ++id)
            if (!has_row[id])
                all_wrong(static_cast<std::int32_t>(id), t.lines);
        cells += count * static_cast<std::int64_t>(result.marked.size());
    }

    // The student's own start plus BT, in a report without slices. A wrong
    // AT, or a wrong ET of the run before, counts when the start would be
    // another without it.
    bool et_follows(std::size_t id, const student_row& g, bool bt_wrong) const
    {
        if (report.sliced)
            return moved_by_a_slip(id, g);
        const std::int64_t at = report.rows[id].at;
        std::optional<std::int64_t> real;
        std::optional<std::int64_t> given;
        // The first run has none before it, so the search starts at the second. `real` is when the
        // run before ended by the report, and `given` is when it ended by the student's own table.
        for (std::size_t i = 1; i < report.runs.size(); ++i)
            if (report.runs[i].id == static_cast<std::int32_t>(id)) {
                const auto before = static_cast<std::size_t>(report.runs[i - 1].id);
                real = report.rows[before].et;
                given = rows[before] ? rows[before]->et : *real;
            }
        const auto start = [](std::int64_t arrival, std::optional<std::int64_t> end) {
            return end ? std::max(arrival, *end) : arrival;
        };
        const std::int64_t own = start(g.at, given);
        // Say the run before ends at 5, the arrival is 2 and BT is 3, so ET is 8. If the student
        // has 6 for the run before and 9 here, the own start is max(2, 6) = 6 and 6 + 3 = 9 fits;
        // with the real end the start would be 5, so the slip counts and the 9 follows.
        return g.et == own + g.bt && (bt_wrong || own != start(at, given) || own != start(g.at, real));
    }

    // With slices: the ET off by as much as that of the process completing
    // last before it (the greatest ET and then ID below this one's), or as
    // the student's BT, or as the two added, each part that counts not 0.
    bool moved_by_a_slip(std::size_t id, const student_row& g) const
    {
        const exercise_row& p = report.rows[id];
        std::optional<std::size_t> before;
        for (std::size_t q = 0; q < report.rows.size(); ++q) {
            // Comparing (ET, ID) pairs gives a strict order even when processes complete at the
            // same time: the lower ID then counts as the earlier one.
            const auto key = std::pair{report.rows[q].et, q};
            if (key < std::pair{p.et, id} && (!before || key > std::pair{report.rows[*before].et, *before}))
                before = q;
        }
        const std::int64_t off = g.et - p.et;
        const std::int64_t longer = g.bt - p.bt;
        const std::int64_t before_off = before && rows[*before] ? rows[*before]->et - report.rows[*before].et : 0;
        // If the process before is 2 late and this BT is 1 too long, an ET that is off by 2, 1 or
        // 3 follows. The tests against 0 keep a part that is right from explaining anything.
        return (before_off != 0 && off == before_off) || (longer != 0 && off == longer) ||
            (before_off != 0 && longer != 0 && off == before_off + longer);
    }

    void mark_row(std::size_t id, const student_row& g)
    {
        const exercise_row& p = report.rows[id];
        // Both are worked out from the report's row, so the typed values are measured against the
        // report and not against each other.
        const std::int64_t tat = std::int64_t{p.et} - p.at;
        const std::int64_t wt = tat - p.bt - p.io - p.iow;
        const bool at_wrong = g.at != p.at;
        const bool io_wrong = report.jobs && g.io != p.io;
        const bool iow_wrong = report.jobs && g.iow != p.iow;
        const bool bt_wrong = g.bt != p.bt;
        const bool et_wrong = g.et != p.et;
        const bool tat_wrong = g.tat != tat;
        const bool wt_wrong = g.wt != wt;
        // `follows` is stored just for a wrong cell, so the conditions passed below need not test
        // that themselves.
        const auto note = [&](column c, bool wrong, bool follows, std::int64_t right, std::int64_t typed) {
            if (wrong)
                result.wrong[{static_cast<std::int32_t>(id), c}] = {follows, g.line, right, typed};
        };
        note(column::at, at_wrong, false, p.at, g.at);
        note(column::bt, bt_wrong, false, p.bt, g.bt);
        note(column::pr, report.priorities && g.pr != p.pr, false, p.pr, g.pr);
        note(column::et, et_wrong, et_wrong && et_follows(id, g, bt_wrong), p.et, g.et);
        // A TAT follows when it is right for the student's own ET and AT and one of those is
        // wrong. With AT 2 and ET 22 typed for 21, a TAT of 20 instead of 19 is a follow-up and
        // not a new mistake.
        note(column::tat, tat_wrong, g.tat == g.et - g.at && (et_wrong || at_wrong), tat, g.tat);
        note(column::io, io_wrong, false, p.io, g.io);
        note(column::iow, iow_wrong, false, p.iow, g.iow);
        // The same rule one step on: WT is measured against the student's own TAT and the times
        // taken off it. A wrong TAT is enough even if that TAT itself follows, so one slip in ET
        // can carry through to WT.
        note(column::wt, wt_wrong,
             g.wt == g.tat - g.bt - g.io - g.iow && (tat_wrong || bt_wrong || io_wrong || iow_wrong), wt, g.wt);
        note(column::rt, g.rt != response(id), false, response(id), g.rt);
    }

    void mark_average(const typed_decimal& typed, bool turnaround, std::int64_t line)
    {
        const auto count = static_cast<std::int64_t>(report.rows.size());
        // `sum` adds up the report's values and `own` the student's, so a wrong average can be
        // checked against both.
        std::int64_t sum = 0;
        std::int64_t own = 0;
        bool own_wrong = false;
        bool every_row = true;
        for (std::size_t id = 0; id < report.rows.size(); ++id) {
            const exercise_row& p = report.rows[id];
            const std::int64_t value =
                turnaround ? std::int64_t{p.et} - p.at : std::int64_t{p.et} - p.at - p.bt - p.io - p.iow;
            sum += value;
            if (!rows[id]) {
                every_row = false;
                continue;
            }
            const std::int64_t given = turnaround ? rows[id]->tat : rows[id]->wt;
            own += given;
            own_wrong = own_wrong || given != value;
        }
        // With no process there is nothing to divide by, and just "nan" is right.
        if (count == 0 ? typed.nan : agrees(typed, sum, count))
            return;
        // If the TATs are 3 and 5 and the student has 3 and 7, an average of 5 is wrong but is
        // right for the student's own column, so it follows. With a row missing, the student's sum
        // is not known and nothing follows.
        const bool follows = count > 0 && every_row && own_wrong && agrees(typed, own, count);
        result.wrong[{-1, turnaround ? column::avg_tat : column::avg_wt}] = {follows, line};
    }

    // Slices with a length, touching ones of a process joined.
    static std::vector<typed_run> joined(const std::vector<typed_run>& runs)
    {
        std::vector<typed_run> out;
        for (const typed_run& r : runs) {
            // Gaps and slices without length are dropped before the joining, so they do not keep
            // two touching slices apart.
            if (r.id < 0 || r.end == r.start)
                continue;
            // P1 0-2 and P1 2-3 become P1 0-3 at the first one's line. The report's side goes
            // through the same step, so it does not matter where either of them cuts an unbroken
            // run.
            if (!out.empty() && out.back().id == r.id && out.back().end == r.start)
                out.back().end = r.end;
            else
                out.push_back(r);
        }
        return out;
    }

    static std::vector<typed_run> typed(const std::vector<exercise_run>& runs)
    {
        std::vector<typed_run> out;
        out.reserve(runs.size());
        for (const exercise_run& r : runs)
            out.push_back({0, r.id, r.start, r.end});
        return out;
    }

    // No slice of any lane below 1, and the highest the count of processes.
    bool numbered_from_1(const std::vector<std::vector<typed_run>>& lanes) const
    {
        // The lanes are judged together, because a single processor need not have run the highest
        // process. Without any slice there is nothing to shift.
        std::int64_t lowest = 1;
        std::int64_t highest = 0;
        bool any = false;
        for (const std::vector<typed_run>& lane : lanes)
            for (const typed_run& r : lane) {
                lowest = std::min(lowest, r.id);
                highest = std::max(highest, r.id);
                any = true;
            }
        return any && lowest >= 1 && highest == static_cast<std::int64_t>(report.rows.size());
    }

    // One lane's slices against the report's, the k-th of the report's the
    // cell `base + k`; those missing at the end named at `line_of_none` when
    // the lane has no slice.
    void mark_lane(std::int32_t base, const std::vector<typed_run>& want, const std::vector<typed_run>& got,
                   std::int64_t line_of_none)
    {
        cells += static_cast<std::int64_t>(want.size());
        std::int64_t root_line = -1; // of the last wrong slice that does not follow
        for (std::size_t k = 0; k < want.size() && k < got.size(); ++k) {
            const typed_run& g = got[k];
            const typed_run& w = want[k];
            if (g.id == w.id && g.start == w.start && g.end == w.end)
                continue;
            // A later slice follows when it has the right process and length and is off by the
            // same amount as the end of the slice before it. If the report has P1 0-3, P2 3-6 and
            // the student P1 0-4, P2 4-7, slice 1 is the slip, and slice 2 is off by 1 at both
            // ends, as is slice 1's end.
            const std::int64_t by = g.start - w.start;
            const bool follows =
                root_line >= 0 && g.id == w.id && g.end - w.end == by && got[k - 1].end - want[k - 1].end == by;
            if (!follows)
                root_line = g.line;
            // Slices are numbered from 1 within their lane. One that follows is stored at the line
            // of the slip it comes from, which is not its own line when each slice has a line to
            // itself.
            result.wrong[{base + static_cast<std::int32_t>(k + 1), column::slice}] = {follows, root_line};
        }
        const std::int64_t last_line = got.empty() ? line_of_none : got.back().line;
        // Slices that the student left out are wrong by themselves, at the line where the typed
        // ones stop.
        for (std::size_t k = got.size(); k < want.size(); ++k)
            result.wrong[{base + static_cast<std::int32_t>(k + 1), column::slice}] = {false, last_line};
        // Each slice past the report's last adds one entry, all with the line of the first of
        // them, since one mark names them together.
        for (std::size_t k = want.size(); k < got.size(); ++k)
            result.lines_too_many.push_back(got[want.size()].line);
    }

    void mark_schedule()
    {
        if (t.schedule_line == 0)
            return;
        std::vector<std::vector<typed_run>> want;
        std::vector<std::vector<typed_run>> got;
        std::vector<std::int64_t> lines; // where a lane of no slice is named
        // A report without lanes is compared with the unnamed or CPU0 schedule. Otherwise each of
        // its processors gets a lane, and one the student did not write has no slices and is named
        // at the schedule's first line.
        if (report.lanes.empty()) {
            want.push_back(joined(typed(report.runs)));
            got.push_back(joined(t.schedule));
            lines.push_back(t.schedule_line);
        }
        for (std::size_t cpu = 0; cpu < report.lanes.size(); ++cpu) {
            want.push_back(joined(typed(report.lanes[cpu])));
            const auto l = std::find_if(t.lanes.begin(), t.lanes.end(),
                                        [cpu](const lane& x) { return x.cpu == static_cast<std::int64_t>(cpu); });
            got.push_back(l == t.lanes.end() ? std::vector<typed_run>() : joined(l->slices));
            lines.push_back(l == t.lanes.end() ? t.schedule_line : l->line);
        }
        // Judged after the joining, so gaps with their -1 are gone and cannot hide a numbering
        // from 1. The shift goes to every lane alike.
        if (numbered_from_1(got)) {
            result.notes.push_back(t.schedule_line);
            for (std::vector<typed_run>& lane : got)
                for (typed_run& r : lane)
                    --r.id;
        }
        // Each processor's cells start at its own multiple of `lane_cells`, which keeps slice 1 of
        // CPU0 and slice 1 of CPU1 apart in one map.
        for (std::size_t k = 0; k < want.size(); ++k)
            mark_lane(static_cast<std::int32_t>(k) * lane_cells, want[k], got[k], lines[k]);
    }

    void mark_averages()
    {
        // Averages that are not given are not counted as cells; the summary mentions their absence
        // instead.
        if (t.averages.empty())
            return;
        cells += 2;
        for (std::size_t i = 1; i < t.averages.size(); ++i)
            result.lines_too_many.push_back(t.averages[i].line);
        const averages_line& a = t.averages.front();
        // With one value or three it cannot be told which is which, so both averages are wrong.
        if (a.values.size() != 2) {
            result.wrong[{-1, column::avg_tat}] = {false, a.line};
            result.wrong[{-1, column::avg_wt}] = {false, a.line};
            return;
        }
        mark_average(a.values[0], true, a.lines[0]);
        mark_average(a.values[1], false, a.lines[1]);
    }
};

std::string summary_of(const marking& m, std::int64_t cells, bool averages)
{
    const auto wrong = static_cast<std::int64_t>(m.wrong.size());
    const auto too_many = static_cast<std::int64_t>(m.lines_too_many.size());
    // Lines too many are not cells, so they do not lower this count, and a marking can have every
    // cell right and still not be clean. An example: "10 of 12 cells right; 2 wrong, 1 of them
    // following from an earlier wrong cell; 1 line too many".
    std::string text = std::to_string(cells - wrong) + " of " + std::to_string(cells) + " cells right";
    if (wrong == 0 && too_many == 0)
        return text + (averages ? "" : " (no averages given)");
    const auto following =
        std::count_if(m.wrong.begin(), m.wrong.end(), [](const auto& w) { return w.second.follows; });
    if (wrong > 0)
        text += "; " + std::to_string(wrong) + " wrong";
    if (following > 0)
        text += ", " + std::to_string(following) + " of them following from an earlier wrong cell";
    if (too_many > 0)
        text += "; " + std::to_string(too_many) + (too_many == 1 ? " line" : " lines") + " too many";
    return text;
}

// A process's name at the start of `text`, "P3" or "P-3", taken off it.
std::optional<std::int32_t> name_at(std::string_view& text)
{
    if (!text.starts_with('P'))
        return std::nullopt;
    std::size_t i = 1;
    const bool negative = i < text.size() && text[i] == '-';
    i += negative ? 1 : 0;
    const std::size_t first = i;
    std::int64_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);
    // `text` is shortened just on success, so a caller can try another reading after a failure.
    if (i == first)
        return std::nullopt;
    text.remove_prefix(i);
    return static_cast<std::int32_t>(negative ? -value : value);
}

// "P0, P2 and P4 to P6"
std::vector<std::int32_t> names_in(std::string_view text)
{
    std::vector<std::int32_t> ids;
    while (const std::optional<std::int32_t> first = name_at(text)) {
        std::int32_t last = *first;
        if (text.starts_with(" to ")) {
            text.remove_prefix(4);
            // "P4 to P6" gives 4, 5 and 6. If no name comes after "to", the range is the first one
            // alone.
            last = name_at(text).value_or(*first);
        }
        for (std::int64_t id = *first; id <= last; ++id)
            ids.push_back(static_cast<std::int32_t>(id));
        if (text.starts_with(", "))
            text.remove_prefix(2);
        else if (text.starts_with(" and "))
            text.remove_prefix(5);
    }
    return ids;
}

bool starts_with_count(std::string_view text, std::string_view after)
{
    const std::size_t digits = text.find_first_not_of("0123456789");
    // There must be at least one digit and something behind the digits; `after` is then matched
    // right there, as in "5 numbers where a row has ".
    return digits > 0 && digits != std::string_view::npos && text.substr(digits).starts_with(after);
}

const std::array<std::pair<std::string_view, column>, 9> column_names{{{"IO", column::io},
                                                                       {"IOW", column::iow},
                                                                       {"AT", column::at},
                                                                       {"BT", column::bt},
                                                                       {"PR", column::pr},
                                                                       {"ET", column::et},
                                                                       {"TAT", column::tat},
                                                                       {"WT", column::wt},
                                                                       {"RT", column::rt}}};

// A whole number that ends a word of a mark, "21," or "22:".
std::optional<std::int64_t> number_in(std::string_view word)
{
    while (!word.empty() && (word.back() == ',' || word.back() == ':'))
        word.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be a number, so "batch" and "4x" give none, and neither does an empty
    // word.
    if (error != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// The values of the cell named at `words[i]`: the report's just before
// "not" ("ET is 21, not 22", "TAT is ET - AT = 26 - 2 = 24, not 23"), or
// else just after "is" ("BT is 4 in the batch, not 5"); the student's after
// "not".
void values_named(const std::vector<std::string_view>& words, std::size_t i, wrong_cell& into)
{
    // Word i is the column's name and i + 1 is "is", so the search for "not" starts at i + 2.
    std::size_t at = i + 2;
    while (at < words.size() && words[at] != "not")
        ++at;
    // A cell with no value after "not" keeps the defaults of `wrong_cell`.
    if (at + 1 >= words.size())
        return;
    const std::optional<std::int64_t> typed = number_in(words[at + 1]);
    std::optional<std::int64_t> right = number_in(words[at - 1]);
    // In "TAT is ET - AT = 26 - 2 = 24, not 23" the word before "not" is "24,", which is taken. In
    // "BT is 4 in the batch, not 5" it is "batch,", so the 4 after "is" is used.
    if (!right)
        right = number_in(words[i + 2]);
    into.right = right.value_or(-1);
    into.typed = typed.value_or(-1);
}

// The cells that a mark names, "ET is 21, not 22, TAT is ...", before the
// reason; the reason says whether they follow.
void named_cells(std::string_view text, std::int32_t id, std::int64_t line, marking& m)
{
    bool follows = false;
    std::size_t end = text.find(": ");
    // When the mark gives such a reason, the cells end where it starts. The text is cut there so
    // that column names inside the reason are not read as wrong cells.
    for (const std::string_view said : {": it follows from ", ": they follow from "})
        if (const std::size_t at = text.find(said); at != std::string_view::npos) {
            follows = true;
            end = at;
        }
    std::vector<std::string_view> words = words_of(text.substr(0, end));
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        std::optional<column> c;
        // "avg TAT is" spans three words. The branch below turns down a name that has "avg" before
        // it, or the same words would also count as the process's own TAT.
        if (words[i] == "avg" && i + 2 < words.size() && words[i + 2] == "is")
            c = words[i + 1] == "TAT"  ? std::optional(column::avg_tat)
                : words[i + 1] == "WT" ? std::optional(column::avg_wt)
                                       : std::nullopt;
        else if (words[i + 1] == "is" && (i == 0 || words[i - 1] != "avg"))
            for (const auto& [name, named] : column_names)
                if (words[i] == name)
                    c = named;
        if (!c)
            continue;
        const bool average = *c == column::avg_tat || *c == column::avg_wt;
        wrong_cell named{follows, line};
        if (!average)
            values_named(words, i, named);
        // `emplace` keeps the first mark of a cell, and a repeat is recorded as strange instead of
        // silently replacing it.
        if (!m.wrong.emplace(cell{average ? -1 : id, *c}, named).second)
            m.strange.push_back("named twice: " + std::string(text));
    }
}

// "6", "6 and 7", "6 to 9", "6, 8 and 10 to 12", taken off the front of
// `text`.
std::vector<std::int32_t> numbers_in(std::string_view& text)
{
    std::vector<std::int32_t> numbers;
    const auto number = [&]() -> std::optional<std::int32_t> {
        std::size_t i = 0;
        std::int32_t value = 0;
        // Nine digits at most, which fit in 32 bits without a check.
        for (; i < text.size() && is_digit(text[i]) && i < 9; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == 0)
            return std::nullopt;
        text.remove_prefix(i);
        return value;
    };
    while (const std::optional<std::int32_t> first = number()) {
        std::int32_t last = *first;
        if (text.starts_with(" to ")) {
            text.remove_prefix(4);
            last = number().value_or(*first);
        }
        // "6, 8 and 10 to 12" gives 6, 8, 10, 11 and 12. The reading stops at the first number
        // with no separator behind it, and the rest of the text is left for the caller.
        for (std::int32_t n = *first; n <= last; ++n)
            numbers.push_back(n);
        if (text.starts_with(", "))
            text.remove_prefix(2);
        else if (text.starts_with(" and "))
            text.remove_prefix(5);
        else
            break;
    }
    return numbers;
}

// A mark of the schedule: a slice named, those that follow it, the
// slices missing or too many. False for a mark of another kind.
bool read_slice_mark(std::string_view text, std::int64_t line, marking& m)
{
    // Stays 0 for a mark without a processor, which gives the same cells as one that names CPU0.
    std::int32_t base = 0; // of the processor's lane, when the mark names one
    const auto name = [&](std::int32_t k, bool follows) {
        if (!m.wrong.emplace(cell{base + k, column::slice}, wrong_cell{follows, line}).second)
            m.strange.push_back("named twice: " + std::string(text));
    };
    std::string_view rest = text;
    // "CPU1's slice 2, ...", "CPU1's schedule ends after slice 2, ...", "the
    // schedule gives CPU1 no slice, ...".
    const auto processor = [&](std::string_view& from) {
        // The processor's number is read from a copy, so `from` moves on just when exactly one
        // number follows "CPU". The minimum keeps `substr` within a text shorter than that.
        std::string_view after = from.substr(std::min<std::size_t>(3, from.size()));
        const std::vector<std::int32_t> cpu = from.starts_with("CPU") ? numbers_in(after) : std::vector<std::int32_t>();
        if (cpu.size() != 1)
            return false;
        base = cpu.front() * lane_cells;
        from = after;
        return true;
    };
    if (rest.starts_with("the schedule gives ")) {
        // The numbers passed to `remove_prefix` here and below are the lengths of the texts just
        // tested and have to change together with them.
        rest.remove_prefix(19);
        const std::size_t colon = rest.rfind(": ");
        if (!processor(rest) || !rest.starts_with(" no slice, where the report's first is ") ||
            colon == std::string_view::npos)
            return false;
        // The number of missing slices comes after the last colon. As the lane has none at all,
        // its cells 1 up to that number are wrong.
        std::string_view count = text.substr(text.rfind(": ") + 2);
        const std::vector<std::int32_t> missing = numbers_in(count);
        for (std::int32_t i = 1; !missing.empty() && i <= missing.front(); ++i)
            name(i, false);
        return true;
    }
    if (processor(rest)) {
        if (!rest.starts_with("'s "))
            return false;
        rest.remove_prefix(3);
    } else if (rest.starts_with("the schedule ends after slice ")) {
        // Taking off "the " brings this form in line with the one for a named processor, so a
        // single branch below reads both.
        rest.remove_prefix(4);
    }
    if (rest.starts_with("schedule ends after slice ")) {
        rest.remove_prefix(26);
        const std::vector<std::int32_t> after = numbers_in(rest);
        const std::size_t colon = rest.rfind(": ");
        if (after.empty() || colon == std::string_view::npos)
            return false;
        std::string_view count = rest.substr(colon + 2);
        const std::vector<std::int32_t> missing = numbers_in(count);
        // After slice 2 with 3 missing, the cells 3, 4 and 5 are named.
        for (std::int32_t i = 1; !missing.empty() && i <= missing.front(); ++i)
            name(after.front() + i, false);
        return true;
    }
    if (rest.starts_with("slice ") || rest.starts_with("slices ")) {
        rest.remove_prefix(rest.find(' ') + 1);
        const std::vector<std::int32_t> numbers = numbers_in(rest);
        if (numbers.empty())
            return false;
        if (rest.starts_with(" follow from slice ") || rest.starts_with(" follows from slice ")) {
            for (const std::int32_t k : numbers)
                name(k, true);
            return true;
        }
        if (const std::size_t past = rest.find(", is past the report's last: "); past != std::string_view::npos) {
            std::string_view count = rest.substr(past + 29);
            const std::vector<std::int32_t> extra = numbers_in(count);
            // One entry for each extra slice, all at the mark's line, which matches how
            // `mark_lane` records them.
            for (std::int32_t i = 0; !extra.empty() && i < extra.front(); ++i)
                m.lines_too_many.push_back(line);
            return true;
        }
        if (numbers.size() == 1 && rest.find(": the report runs P") != std::string_view::npos) {
            name(numbers.front(), false);
            return true;
        }
        // A false result hands the line on to the other readers in `read_mark`.
        return false;
    }
    return false;
}

// One line of the marking, "text" at `line`.
void read_mark(std::string_view text, std::int64_t line, const std::vector<column>& marked, marking& m)
{
    std::string_view rest = text;
    // The notes are compared in full, so a change in their wording turns them into strange marks,
    // not into notes of some other kind.
    if (rest == "the report has no priorities, so the PR column is not marked" ||
        rest == "the report is not a job list's, so the IO column is not marked" ||
        rest == "the report is not a job list's, so the IOW column is not marked" ||
        rest == "the report is not a job list's, so the IO and IOW columns are not marked" ||
        rest ==
            "the table numbers the processes from 1 and the report from 0: each row is marked as the report's "
            "process of one ID less (P1 as P0), and named so below") {
        m.notes.push_back(line);
        return;
    }
    if (rest ==
        "the schedule numbers the processes from 1 and the report from 0: each slice is marked as the report's "
        "process of one ID less (P1 as P0), and named so below") {
        m.notes.push_back(line);
        return;
    }
    // Tried before the marks of rows; it claims a line just when its wording fits, though it may
    // already have stored cells by then.
    if (read_slice_mark(rest, line, m))
        return;
    if (rest.starts_with("the table ends without a row for ")) {
        // One line can name several processes, and each of them has every marked column wrong.
        for (const std::int32_t id : names_in(rest.substr(33)))
            for (const column c : marked)
                if (!m.wrong.emplace(cell{id, c}, wrong_cell{false, line}).second)
                    m.strange.push_back("named twice: " + std::string(text));
        return;
    }
    // These lines of the answers belong to no process in the report or repeat one, so they name no
    // cell and just their line is kept.
    if (rest.starts_with("a second row for P") || rest.starts_with("a second averages line (") ||
        starts_with_count(rest, " numbers where a row has ")) {
        m.lines_too_many.push_back(line);
        return;
    }
    if (starts_with_count(rest, " numbers on the averages line, ")) {
        // A wrong number of averages makes both of them wrong, at this one line.
        for (const column c : {column::avg_tat, column::avg_wt})
            m.wrong.emplace(cell{-1, c}, wrong_cell{false, line});
        return;
    }
    if (rest.starts_with("avg ")) {
        named_cells(rest, -1, line, m);
        return;
    }
    const std::optional<std::int32_t> id = name_at(rest);
    if (id && rest.starts_with(" is not in the report (")) {
        m.lines_too_many.push_back(line);
        return;
    }
    // A process's own mark is "P3: ..."; a line that starts in any other way by now has a form
    // that none of the readers knows.
    if (!id || !rest.starts_with(": ")) {
        m.strange.push_back(std::string(text));
        return;
    }
    rest.remove_prefix(2);
    if (starts_with_count(rest, " numbers where a row has ")) {
        for (const column c : marked)
            m.wrong.emplace(cell{*id, c}, wrong_cell{false, line});
        return;
    }
    // If neither count has grown, the mark was read but named no cell, and that is worth reporting
    // too.
    const std::size_t before = m.wrong.size() + m.strange.size();
    named_cells(rest, *id, line, m);
    if (m.wrong.size() + m.strange.size() == before)
        m.strange.push_back(std::string(text));
}

std::string said(const wrong_cell& w)
{
    return std::to_string(w.right) + ", not " + std::to_string(w.typed) + (w.follows ? ", following" : "") +
        " at line " + std::to_string(w.line);
}

std::string cell_name(const cell& c)
{
    // Indexed by the value of `column`, so the names must stay in the order of that enumeration.
    static constexpr std::array<const char*, 13> names{"ID", "AT", "BT",  "PR",      "ET",     "TAT",  "WT",
                                                       "RT", "IO", "IOW", "avg TAT", "avg WT", "slice"};
    const std::string name = names[static_cast<std::size_t>(c.second)];
    // Undoes the numbering by lane: the quotient is the processor and the remainder the slice.
    // Slices of CPU0 are below `lane_cells` and are written without a processor.
    if (c.second == column::slice && c.first >= lane_cells)
        return "CPU" + std::to_string(c.first / lane_cells) + "'s slice " + std::to_string(c.first % lane_cells);
    if (c.second == column::slice)
        return "slice " + std::to_string(c.first);
    return c.first < 0 ? name : "P" + std::to_string(c.first) + " " + name;
}

} // namespace

exercise exercise_of(const report_reading& report, bool sliced, const std::vector<std::int32_t>& priorities)
{
    exercise e;
    e.priorities = !priorities.empty();
    e.sliced = sliced;
    // The rows are found by process ID, so the IDs in the runs must be below the number of
    // processes.
    e.rows.resize(static_cast<std::size_t>(report.figures.processes));
    // The lanes stay empty for a single processor, which is how `mark` and `mark_schedule` tell
    // the two kinds of report apart.
    if (report.extended && report.figures.processors > 1) {
        e.lanes.resize(static_cast<std::size_t>(report.figures.processors));
        // Just the time spent running goes into the lanes; slices of another kind are left out, as
        // a typed "switch" is.
        for (const report_slice& slice : report.slices)
            if (slice.kind == slice_kind::run)
                e.lanes[static_cast<std::size_t>(slice.cpu)].push_back({slice.id, slice.start, slice.end});
    }
    for (const report_run& run : report.runs) {
        exercise_row& row = e.rows[static_cast<std::size_t>(run.id)];
        row.at = run.arrival;
        // A process may run in several pieces: 0-2 and 5-6 add up to a BT of 3, and the latest end
        // gives an ET of 6.
        row.bt += static_cast<std::int32_t>(run.end - run.start);
        row.et = std::max(row.et, static_cast<std::int32_t>(run.end));
        e.runs.push_back({run.id, run.start, run.end});
    }
    // Stops at the shorter of the two lists, so neither surplus priorities nor surplus rows are
    // touched.
    for (std::size_t id = 0; id < priorities.size() && id < e.rows.size(); ++id)
        e.rows[id].pr = priorities[id];
    return e;
}

marking mark(std::string_view answers, const exercise& report)
{
    const table t = read_table(answers);
    if (t.fault != table_fault::none) {
        marking refused;
        // A refusal has status 2 and no cells, which sets it apart from a marking with mistakes.
        refused.fault = t.fault;
        refused.fault_line = t.fault_line;
        refused.status = 2;
        return refused;
    }
    // Each lane names one of the report's processors; on one, perhaps none.
    const auto processors = static_cast<std::int64_t>(std::max<std::size_t>(1, report.lanes.size()));
    for (const lane& l : t.lanes) {
        // With one processor a lane may be unnamed or CPU0. With more, each lane must name one
        // from 0 up to one below their number, and the number goes into the refusal because the
        // message quotes it.
        const table_fault fault = l.cpu < 0 && processors > 1 ? table_fault::no_processor_named
            : l.cpu >= processors                             ? table_fault::not_the_processors
                                                              : table_fault::none;
        if (fault != table_fault::none) {
            marking refused;
            refused.fault = fault;
            refused.fault_line = l.line;
            refused.status = 2;
            refused.processors = processors;
            return refused;
        }
    }
    marker m(report, t);
    // All rows are placed before the first is marked, since an ET may follow from the row of a
    // process with a higher ID. The averages come after that because they add up the student's
    // columns.
    m.place_rows();
    for (std::size_t id = 0; id < m.rows.size(); ++id)
        if (m.rows[id])
            m.mark_row(id, *m.rows[id]);
    m.mark_averages();
    m.mark_schedule();
    marking result = std::move(m.result);
    // Notes and surplus lines were gathered by kind, so they are put in the order of the answers,
    // as `read_marks` gives them.
    std::sort(result.notes.begin(), result.notes.end());
    std::sort(result.lines_too_many.begin(), result.lines_too_many.end());
    result.summary = summary_of(result, m.cells, !t.averages.empty());
    // A cell that follows still counts as wrong here, so the status is 1 even if all but one of
    // them follow.
    result.status = result.wrong.empty() && result.lines_too_many.empty() ? 0 : 1;
    return result;
}

marking read_marks(std::string_view printed, const std::string& title, const std::vector<column>& marked)
{
    marking m;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < printed.size();) {
        const std::size_t newline = printed.find('\n', at);
        // Without a newline the length wraps to a huge number, and `substr` stops at the end of
        // the text.
        lines.push_back(printed.substr(at, newline - at));
        at = newline == std::string_view::npos ? printed.size() : newline + 1;
    }
    if (lines.empty() || !printed.ends_with('\n')) {
        m.strange.emplace_back("no summary, or no newline after it");
        return m;
    }
    // The last line is the summary and has no title or line number, so it is taken off before the
    // marks are read.
    m.summary = lines.back();
    lines.pop_back();
    std::int64_t previous = 0;
    for (std::string_view text : lines) {
        std::int64_t line = 0;
        if (!text.starts_with(title + ":")) {
            m.strange.push_back(std::string(text));
            continue;
        }
        text.remove_prefix(title.size() + 1);
        for (; !text.empty() && is_digit(text.front()); text.remove_prefix(1))
            line = line * 10 + (text.front() - '0');
        // A mark is "title:LINE: text", or "title: text" when it belongs to no line. In the second
        // form no digits are found and `line` stays 0.
        if (line == 0 ? !text.starts_with(' ') : !text.starts_with(": ")) {
            m.strange.push_back(std::string(text));
            continue;
        }
        text.remove_prefix(line == 0 ? 1 : 2);
        // Out of order is reported, but the mark is still read, so its cells do not also show up
        // as missing.
        if (line < previous)
            m.strange.push_back("out of the table's order: " + std::string(text));
        previous = line;
        read_mark(text, line, marked, m);
    }
    std::sort(m.lines_too_many.begin(), m.lines_too_many.end());
    return m;
}

bool same_refusal(std::string_view message, const std::string& title, const marking& want)
{
    // The title and the line must match exactly. After that just the fixed part of the wording is
    // tested, so a quoted word in the message is not checked here.
    const std::string where = title + ":" + std::to_string(want.fault_line) + ": ";
    if (!message.starts_with(where))
        return false;
    const std::string_view text = message.substr(where.size());
    switch (want.fault) {
    case table_fault::not_whole:
        return text.ends_with("\" is not a whole number (a row holds whole numbers only, the ID perhaps as P0)");
    case table_fault::too_large:
        return text.ends_with("\" is too large (at most 2147483647)");
    case table_fault::not_a_number:
        return text.ends_with("\" is not a number (an average is written as 8.75 or 9)");
    case table_fault::not_plain:
        return text.ends_with("\" is not a plain decimal (an average is written as 8.75 or 9)");
    case table_fault::too_large_average:
        return text.ends_with("\" is too large for an average");
    case table_fault::not_averages:
        return text.find("an average response time is not marked") != std::string_view::npos ||
            text.ends_with(" follows no name of an average (TAT or WT)") ||
            text.starts_with("the averages are given in order and by name on one line") ||
            (text.starts_with("the average ") &&
             text.find(" time is given, but not the average ") != std::string_view::npos);
    case table_fault::not_the_header:
        return text.find("\" in the header is not the name of a column (") != std::string_view::npos ||
            text.find("\" in the header names ") != std::string_view::npos ||
            text.starts_with("the header names no ID column, which the rows are matched by (");
    case table_fault::a_report:
        return text == "this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])";
    case table_fault::not_the_processors:
        // The last processor is one below their number: for 4 the message ends in "CPU0 to CPU3".
        return text.starts_with("CPU") &&
            text.ends_with(": the report's processors are " +
                           (want.processors == 1 ? std::string("CPU0 alone")
                                                 : "CPU0 to CPU" + std::to_string(want.processors - 1)));
    case table_fault::no_processor_named:
        return text ==
            "the report has " + std::to_string(want.processors) +
            " processors: each line of the schedule names its own, as in \"CPU0: 0 P1 3\", or a section's slices "
            "give it fourth";
    case table_fault::not_a_schedule:
        return text.starts_with("a second schedule (the first is at line ") ||
            text.starts_with("a second schedule of CPU") ||
            text.ends_with(" (a schedule is a Gantt line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a "
                           "slice)");
    case table_fault::none:
        break;
    }
    // Reached when no fault was expected, in which case no message can be the right refusal.
    return false;
}

std::string difference(const marking& want, const marking& got)
{
    // An empty result means that the two markings agree.
    std::string text;
    for (const std::string& s : got.strange)
        text += "a mark that says none of the cells: " + s + "\n";
    // This pass finds cells that are missing from the marks or described differently, and the next
    // finds cells that are named without being wrong, so each disagreement is listed once.
    for (const auto& [c, w] : want.wrong) {
        const auto found = got.wrong.find(c);
        if (found == got.wrong.end())
            text += cell_name(c) + " is wrong, but not named\n";
        else if (found->second != w)
            text += cell_name(c) + " is " + said(w) + ", but named " + said(found->second) + "\n";
    }
    for (const auto& [c, w] : got.wrong)
        if (!want.wrong.contains(c))
            text += cell_name(c) + " is right, but named wrong at line " + std::to_string(w.line) + "\n";
    // Compares the lists entry by entry, so both must be sorted, and a line that counts twice must
    // be there twice.
    if (want.lines_too_many != got.lines_too_many) {
        text += "lines too many:";
        for (const std::int64_t line : want.lines_too_many)
            text += " " + std::to_string(line);
        text += ", but named:";
        for (const std::int64_t line : got.lines_too_many)
            text += " " + std::to_string(line);
        text += "\n";
    }
    if (want.notes != got.notes)
        text += "the notes differ\n";
    if (want.summary != got.summary)
        text += "the summary is \"" + want.summary + "\", not \"" + got.summary + "\"\n";
    return text;
}

} // namespace model
