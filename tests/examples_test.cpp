// The example sessions in the manual pages and the README, run through the
// programs: each must give exactly the output shown, and each file shown
// must be the repository's own in examples/.
//
// An example is a block of lines (between ".EX" and ".EE" in a page, or in a
// ```console fence in the README) made of "$ cat NAME" followed by the
// file's lines, and commands followed by their output. A command is a
// pipeline of programs with their arguments, the first reading "< NAME",
// the last perhaps writing "> NAME" for a later command to use. A session
// typed at a terminal shows the answers in bold ("\fB...\fP" in a page),
// each followed by the newline that ends it: they are the program's input,
// and the rest is its output. Every command exits with status 0, unless the
// next is "echo $?", whose output is the status the command exited with.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child.h"

namespace {

struct stage {
    std::string program;
    std::vector<std::string> arguments;
};

struct session {
    std::string where;
    std::vector<stage> pipeline;
    std::string input_file; // "< NAME"
    std::string output_file; // "> NAME"
    std::string output;
};

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct examples {
    std::vector<session> sessions;
    std::map<std::string, std::string> files; // as shown by "$ cat"
};

session parse_command(const std::string& where, const std::string& command)
{
    session s{where, {}, "", "", ""};
    std::istringstream words(command);
    s.pipeline.emplace_back();
    for (std::string word; words >> word;) {
        if (word == "|") {
            s.pipeline.emplace_back();
        } else if (word == "<") {
            words >> s.input_file;
        } else if (word == ">") {
            words >> s.output_file;
        } else if (s.pipeline.back().program.empty()) {
            s.pipeline.back().program = word;
        } else {
            s.pipeline.back().arguments.push_back(word);
        }
    }
    return s;
}

examples examples_in(const std::string& path, const std::string& open, const std::string& close)
{
    examples all;
    std::string* collecting = nullptr;
    bool inside = false;
    std::istringstream lines(read_file(path));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!inside) {
            inside = line == open;
            continue;
        }
        if (line == close) {
            inside = false;
            collecting = nullptr;
        } else if (line.starts_with("$ cat ")) {
            collecting = &all.files[line.substr(6)];
        } else if (line.starts_with("$ ")) {
            all.sessions.push_back(parse_command(path + ":" + std::to_string(number), line.substr(2)));
            collecting = &all.sessions.back().output;
        } else if (collecting != nullptr) {
            *collecting += line + "\n";
        }
    }
    return all;
}

// Every program as built, by name: "name=path" pairs joined by ','.
std::map<std::string, std::string> built_programs()
{
    std::map<std::string, std::string> all;
    std::istringstream pairs(PROGRAM_PATHS);
    for (std::string pair; std::getline(pairs, pair, ',');)
        all[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    return all;
}

const std::map<std::string, std::string> programs = built_programs();

// A page's output with its escapes of characters, "\\[uXXXX]", as the
// characters in UTF-8 (the README has them as they are).
std::string characters_of(std::string text)
{
    for (std::size_t at = text.find("\\[u"); at != std::string::npos; at = text.find("\\[u", at)) {
        const std::size_t end = text.find(']', at);
        const auto code = static_cast<unsigned>(std::stoul(text.substr(at + 3, end - at - 3), nullptr, 16));
        std::string utf8;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xc0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            utf8 += static_cast<char>(0xe0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        }
        text.replace(at, end + 1 - at, utf8);
        at += utf8.size();
    }
    return text;
}

// Each session runs in a scratch directory that holds the files shown so
// far and those that earlier sessions wrote.
void check(const examples& shown)
{
    char name[] = "/tmp/examples_XXXXXX";
    const std::string dir = mkdtemp(name);
    const std::string prefix = dir + "/";
    std::map<std::string, std::string> files = shown.files;
    // The status of the last command, and where it was, until it is shown.
    int status = 0;
    std::string status_where;
    for (const session& s : shown.sessions) {
        if (s.pipeline.size() == 1 && s.pipeline[0].program == "echo" && s.pipeline[0].arguments.size() == 1 &&
            s.pipeline[0].arguments[0] == "$?") {
            EXPECT_EQ(std::to_string(status) + "\n", s.output) << status_where << ": its status";
            status = 0;
            continue;
        }
        EXPECT_EQ(status, 0) << status_where;
        status = 0;
        for (const auto& [file, text] : files)
            std::ofstream(prefix + file, std::ios::binary) << text;
        std::string data;
        std::string expected = characters_of(s.output);
        for (std::size_t bold = expected.find("\\fB"); bold != std::string::npos; bold = expected.find("\\fB")) {
            const std::size_t end = expected.find("\\fP\n", bold);
            ASSERT_NE(end, std::string::npos) << s.where << ": an answer not ended by its newline";
            data += expected.substr(bold + 3, end - bold - 3) + "\n";
            expected.erase(bold, end + 4 - bold);
        }
        if (!s.input_file.empty()) {
            ASSERT_TRUE(files.count(s.input_file)) << s.where << ": no file " << s.input_file;
            data = files.at(s.input_file);
        }
        for (const stage& st : s.pipeline) {
            // The README names the programs by their place in the build tree.
            const std::string program = st.program.substr(st.program.find_last_of('/') + 1);
            ASSERT_TRUE(programs.count(program)) << s.where << ": no program " << st.program;
            EXPECT_EQ(status, 0) << status_where;
            const auto got =
                testing_child::run(programs.at(program), data, {.arguments = st.arguments, .directory = dir});
            status = got.status;
            status_where = s.where + ": " + got.err;
            data = got.out;
        }
        if (s.output_file.empty()) {
            EXPECT_EQ(data, expected) << s.where;
        } else {
            EXPECT_EQ(s.output, "") << s.where;
            files[s.output_file] = data;
        }
    }
    EXPECT_EQ(status, 0) << status_where;
    std::filesystem::remove_all(dir);
}

// The files shown are the repository's own.
void check_files(const std::string& where, const examples& shown)
{
    for (const auto& [name, text] : shown.files)
        EXPECT_EQ(read_file(std::string(SOURCE_DIR) + "/examples/" + name), text) << where << " shows " << name;
}

TEST(examples, manual_pages_show_true_sessions)
{
    // Every program's page, and the overview of them all.
    std::vector<std::string> pages{"schedsim.7"};
    for (const auto& [program, path_of_program] : programs)
        pages.push_back(program + ".1");
    for (const std::string& page : pages) {
        const std::string path = std::string(SOURCE_DIR) + "/man/" + page;
        const examples shown = examples_in(path, ".EX", ".EE");
        EXPECT_FALSE(shown.sessions.empty()) << page << " shows no example";
        check(shown);
        check_files(path, shown);
    }
}

TEST(examples, readme_shows_true_sessions)
{
    const std::string path = std::string(SOURCE_DIR) + "/README.md";
    examples shown = examples_in(path, "```console", "```");
    EXPECT_GE(shown.sessions.size(), 5U) << "an example of each program";
    // The README's sessions run from the top of the repository.
    std::map<std::string, std::string> files;
    for (auto& [name, text] : shown.files) {
        EXPECT_TRUE(name.starts_with("examples/")) << name;
        files[name.substr(name.find('/') + 1)] = text;
    }
    for (session& s : shown.sessions)
        if (s.input_file.starts_with("examples/"))
            s.input_file = s.input_file.substr(9);
    const examples local{shown.sessions, files};
    check(local);
    check_files(path, local);
}

} // namespace

// Every program that takes options keeps their conventions: its version,
// its help in lines that fit a terminal of 80 columns, a failed write of it
// reported, and an unknown option named as typed, inside a cluster too.
// Those that take none, the dialogues named here, have no --version.
TEST(examples, every_program_with_options_keeps_their_conventions)
{
    const std::set<std::string> dialogues = {"fcfs", "sjf", "resize", "strdemo"};
    for (const std::string& name : dialogues)
        EXPECT_TRUE(programs.contains(name)) << name;
    for (const auto& [name, path] : programs) {
        const auto version = testing_child::run(path, "", {.arguments = {"--version"}});
        if (dialogues.contains(name)) {
            EXPECT_EQ(version.out.find("(schedsim)"), std::string::npos) << name;
            continue;
        }
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out, name + " (schedsim) " SCHEDSIM_VERSION "\n");
        const auto help = testing_child::run(path, "", {.arguments = {"--help"}});
        EXPECT_EQ(help.status, 0) << name;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 79U) << name << ": " << line;
        const auto full = testing_child::run(path, "", {.stdout_is_full = true, .arguments = {"--help"}});
        EXPECT_EQ(full.status, name == "schedcheck" ? 2 : 1) << name; // as each page gives it
        EXPECT_EQ(full.err, name + ": write error: No space left on device\n");
        const auto unknown = testing_child::run(path, "", {.arguments = {"--help=no", "-%%"}});
        EXPECT_EQ(unknown.status, 2) << name;
        EXPECT_TRUE(unknown.err.starts_with(name + ": option \"--help\" takes no value\n")) << unknown.err;
        const auto cluster = testing_child::run(path, "", {.arguments = {"-%%"}});
        EXPECT_EQ(cluster.status, 2) << name;
        EXPECT_TRUE(cluster.err.starts_with(name + ": unknown option \"-%\"\n")) << cluster.err;
    }
}
