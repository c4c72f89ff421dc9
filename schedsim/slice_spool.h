// The slices of a run held in a spool (io/spool.h) while the table that
// comes before them is written, then told again to the writer of their
// section: the run of the table tells the slices too, and the slices need
// no run of their own.
//
// A compact binary log: each slice as four numbers of 7 bits a byte (the
// high bit set in every byte but a number's last), its processor and kind
// in one, its end less the end before it, its length and its id. The
// twist: the slices come at their ends, so that the end most often takes
// a byte, and the length and the kind one each; a slice takes 5 or 6
// bytes, where its line takes 20 to 35. (At a million processes, rr -q 10
// -j --switch=1 took 2.43 s with the log, 2.92 with the lines themselves
// in the file, 1.2 GB of them, and 2.61 with a run of the slices' own;
// fair 1.41 s with either, 1.81 with a run of their own.)
#pragma once

#include <cstdint>
#include <optional>

#include "engine/events.h"
#include "io/spool.h"
#include "message/message.h"

namespace schedsim {

class slice_spool {
public:
    slice_spool() = default;
    // Whether the slices are in the spool so far: it could be made, and
    // every write to it was taken.
    bool spooling() const { return spool_.has_value(); }
    void sliced(const engine::slice& s)
    {
        if (!spool_) [[unlikely]]
            return;
        try {
            put(s);
        } catch (const message::failure&) {
            spool_.reset();
        }
    }
    // After the run: false when the spool failed, at the end or before.
    bool finish();
    // The slices, after `finish`, to `sink` as the run told them.
    template <class Sink>
    void tell(Sink& sink);

private:
    static constexpr std::size_t most = 48; // four numbers of ten bytes at the most
    static char* put_number(char* p, std::uint64_t n)
    {
        for (; n >= 0x80; n >>= 7)
            *p++ = static_cast<char>(n | 0x80);
        *p++ = static_cast<char>(n);
        return p;
    }
    static const char* take_number(const char* p, std::uint64_t& n)
    {
        n = 0;
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*p++);
            n |= std::uint64_t{byte & 0x7fU} << shift;
            if (byte < 0x80)
                return p;
        }
    }
    // I/O is 0, a run on processor n 2n + 1, a switch 2n + 2.
    static std::uint64_t kind_of(const engine::slice& s)
    {
        return s.kind == engine::slice_kind::io
            ? 0
            : 2 * std::uint64_t{s.cpu} + (s.kind == engine::slice_kind::run ? 1 : 2);
    }
    void put(const engine::slice& s)
    {
        char* const room = spool_->out().reserve<most>();
        char* p = put_number(room, kind_of(s));
        p = put_number(p, static_cast<std::uint64_t>(s.end - last_end_));
        p = put_number(p, static_cast<std::uint64_t>(s.end - s.start));
        p = put_number(p, s.id);
        spool_->out().commit(p);
        last_end_ = s.end;
    }
    static const char* take(const char* p, std::int64_t& last_end, engine::slice& s)
    {
        std::uint64_t kind = 0;
        std::uint64_t after = 0;
        std::uint64_t length = 0;
        std::uint64_t id = 0;
        p = take_number(take_number(take_number(take_number(p, kind), after), length), id);
        last_end += static_cast<std::int64_t>(after);
        s.id = static_cast<std::uint32_t>(id);
        s.end = last_end;
        s.start = last_end - static_cast<std::int64_t>(length);
        s.cpu = kind == 0 ? engine::no_cpu : static_cast<std::uint32_t>((kind - 1) / 2);
        s.kind = kind == 0  ? engine::slice_kind::io
            : kind % 2 == 1 ? engine::slice_kind::run
                            : engine::slice_kind::switch_in;
        return p;
    }

    std::optional<io::spool> spool_ = io::spool::make();
    std::int64_t last_end_ = 0;
};

template <class Sink>
void slice_spool::tell(Sink& sink)
{
    io::block_source in = spool_->reader();
    std::size_t at = 0;
    bool ended = false;
    std::int64_t last_end = 0;
    for (;;) {
        while (!ended && in.size() - at < most) {
            ended = in.read_more(at) == 0;
            at = 0;
        }
        if (at == in.size())
            return;
        engine::slice s{};
        at = static_cast<std::size_t>(take(in.data() + at, last_end, s) - in.data());
        sink.sliced(s);
    }
}

} // namespace schedsim
