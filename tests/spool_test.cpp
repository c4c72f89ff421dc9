// The spool (io/spool.h): where its file is made, that no name of it is
// left, what a failing write does; and schedsim's slices told back from
// it as they were told to it (schedsim/slice_spool.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "io/spool.h"
#include "schedsim/slice_spool.h"

namespace {

// Sets TMPDIR, or unsets it for nothing, while it lives.
class tmpdir_set {
public:
    explicit tmpdir_set(const char* value)
    {
        if (const char* was = std::getenv("TMPDIR"))
            was_ = was;
        if (value != nullptr)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    tmpdir_set(const tmpdir_set&) = delete;
    tmpdir_set& operator=(const tmpdir_set&) = delete;
    ~tmpdir_set()
    {
        if (was_)
            setenv("TMPDIR", was_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> was_;
};

// An empty directory of the test's own, removed with what it holds.
struct scratch {
    scratch() { std::filesystem::create_directories(path); }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() { std::filesystem::remove_all(path); }
    std::filesystem::path path = std::filesystem::temp_directory_path() / "spool_test";
};

std::string read_all(io::block_source in)
{
    std::string text;
    do
        text.append(in.data(), in.size());
    while (in.read_more(in.size()) > 0);
    return text;
}

TEST(spool, the_temporary_directory_is_tmpdir_unless_unset_or_empty)
{
    {
        const tmpdir_set set("/var/elsewhere");
        EXPECT_EQ(io::temporary_directory(), "/var/elsewhere");
    }
    {
        const tmpdir_set set("");
        EXPECT_EQ(io::temporary_directory(), "/tmp");
    }
    const tmpdir_set set(nullptr);
    EXPECT_EQ(io::temporary_directory(), "/tmp");
}

// Made unnamed or by name, the file is never seen in its directory, and
// reads back what was written to it.
TEST(spool, a_temporary_file_leaves_no_name)
{
    const scratch dir;
    for (const bool unnamed : {true, false}) {
        const int fd = io::open_temporary(dir.path.string(), unnamed);
        ASSERT_GE(fd, 0) << unnamed;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << unnamed;
        ASSERT_EQ(write(fd, "abc", 3), 3);
        char back[4] = {};
        EXPECT_EQ(pread(fd, back, 3, 0), 3);
        EXPECT_STREQ(back, "abc");
        close(fd);
        EXPECT_EQ(io::open_temporary((dir.path / "missing").string(), unnamed), -1) << unnamed;
    }
}

TEST(spool, is_made_in_tmpdir_or_not_at_all)
{
    const scratch dir;
    {
        const tmpdir_set set(dir.path.c_str());
        std::optional<io::spool> s = io::spool::make();
        ASSERT_TRUE(s.has_value());
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    }
    const tmpdir_set set((dir.path / "missing").c_str());
    EXPECT_FALSE(io::spool::make().has_value());
}

// Many blocks read back whole; on a full device, the write that fails
// throws, and the end that cannot be written says so; a file that cannot
// be read back says so as it is read.
TEST(spool, reads_back_what_it_took_and_tells_a_failed_write_or_read)
{
    std::optional<io::spool> s = io::spool::make();
    ASSERT_TRUE(s.has_value());
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
    ASSERT_GT(text.size(), 3 * io::block_size);
    s->out().write(text);
    ASSERT_TRUE(s->finish());
    EXPECT_TRUE(read_all(s->reader()) == text);

    io::spool full(open("/dev/full", O_RDWR | O_CLOEXEC));
    full.out().write("a little");
    EXPECT_FALSE(full.finish());
    io::spool full_early(open("/dev/full", O_RDWR | O_CLOEXEC));
    EXPECT_THROW(full_early.out().write(text), message::failure);

    // A file open for writing alone: it takes the bytes, and its read fails.
    const std::string name = testing::TempDir() + "spool_write_only";
    io::spool unreadable(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    std::remove(name.c_str());
    unreadable.out().write(text);
    ASSERT_TRUE(unreadable.finish());
    try {
        read_all(unreadable.reader());
        ADD_FAILURE() << "read back";
    } catch (const message::failure& failed) {
        EXPECT_TRUE(std::string(failed.what()).starts_with("read error: ")) << failed.what();
    }
}

// Slices at the ends of their ranges, of every kind, of no length, an end
// before the end told before it, and enough of them that some lie across
// the reader's blocks.
TEST(slice_spool, tells_the_slices_as_they_were_told)
{
    using engine::slice_kind;
    std::vector<engine::slice> slices = {
        {0, 0, 0, 0, slice_kind::run},
        {4294967294U, 2147483646, 2147483647, 1023, slice_kind::switch_in},
        {7, 2147483647, 2147483647, engine::no_cpu, slice_kind::io},
        {3, 5, 9, 2, slice_kind::run},
        {3, 0, 2147483647, engine::no_cpu, slice_kind::io},
    };
    std::mt19937 random(26);
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    std::int64_t end = 0;
    for (int i = 0; i < 100000; ++i) {
        end += draw(0, 3) == 0 ? draw(0, 100000) : 0;
        const auto kind = static_cast<slice_kind>(draw(0, 2));
        const auto cpu = kind == slice_kind::io ? engine::no_cpu : static_cast<std::uint32_t>(draw(0, 70));
        slices.push_back({static_cast<std::uint32_t>(draw(0, 5000000)), end - draw(0, 200), end, cpu, kind});
    }
    schedsim::slice_spool spool;
    ASSERT_TRUE(spool.spooling());
    for (const engine::slice& s : slices)
        spool.sliced(s);
    ASSERT_TRUE(spool.finish());
    struct collector : engine::null_sink {
        std::vector<engine::slice> told;
        void sliced(const engine::slice& s) { told.push_back(s); }
    } c;
    spool.tell(c);
    ASSERT_EQ(c.told.size(), slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const engine::slice& a = c.told[i];
        const engine::slice& b = slices[i];
        ASSERT_TRUE(a.id == b.id && a.start == b.start && a.end == b.end && a.cpu == b.cpu && a.kind == b.kind)
            << "slice " << i << ": " << a.id << " " << a.start << "-" << a.end << " on " << a.cpu << ", want " << b.id
            << " " << b.start << "-" << b.end << " on " << b.cpu;
    }
}

} // namespace
