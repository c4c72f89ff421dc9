// The example sessions in the manual pages and the README, run through the
// programs: each must give exactly the output shown.
//
// An example is a block of lines (between ".EX" and ".EE" in a page, or in a
// ```console fence in the README) made of "$ cat NAME" followed by the file's
// lines, and "$ PROGRAM" or "$ PROGRAM < NAME" followed by its output.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child.h"

namespace {

struct session {
    std::string where;
    std::string program;
    std::string input;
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

examples examples_in(const std::string& path, const std::string& open, const std::string& close)
{
    examples all;
    std::map<std::string, std::string> files;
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
            all.files.merge(files);
            files.clear();
        } else if (line.starts_with("$ cat ")) {
            collecting = &files[line.substr(6)];
        } else if (line.starts_with("$ ")) {
            const std::string command = line.substr(2);
            const std::size_t redirect = command.find(" < ");
            session s{path + ":" + std::to_string(number), command.substr(0, redirect), "", ""};
            if (redirect != std::string::npos)
                s.input = files.at(command.substr(redirect + 3));
            all.sessions.push_back(s);
            collecting = &all.sessions.back().output;
        } else if (collecting != nullptr) {
            *collecting += line + "\n";
        }
    }
    return all;
}

const std::map<std::string, std::string> programs = {
    {"fcfs", FCFS_PATH}, {"sjf", SJF_PATH}, {"resize", RESIZE_PATH}, {"strdemo", STRDEMO_PATH}};

void check(const std::vector<session>& sessions)
{
    for (const session& s : sessions) {
        // The README names the programs by their place in the build tree.
        const std::string name = s.program.substr(s.program.find_last_of('/') + 1);
        ASSERT_TRUE(programs.count(name)) << s.where << ": no program " << s.program;
        const auto got = testing_child::run(programs.at(name), s.input);
        EXPECT_EQ(got.out, s.output) << s.where;
        EXPECT_EQ(got.status, 0) << s.where;
    }
}

TEST(examples, manual_pages_show_true_sessions)
{
    for (const std::string page : {"fcfs", "sjf", "resize", "strdemo"}) {
        const examples shown = examples_in(std::string(SOURCE_DIR) + "/man/" + page + ".1", ".EX", ".EE");
        EXPECT_FALSE(shown.sessions.empty()) << page << ".1 shows no example";
        check(shown.sessions);
    }
}

TEST(examples, readme_shows_true_sessions)
{
    const examples shown = examples_in(std::string(SOURCE_DIR) + "/README.md", "```console", "```");
    EXPECT_GE(shown.sessions.size(), 4U) << "an example of each program";
    check(shown.sessions);
    // The README's files are the repository's own.
    for (const auto& [name, text] : shown.files)
        EXPECT_EQ(read_file(std::string(SOURCE_DIR) + "/" + name), text) << name;
}

} // namespace
