// A spool: bytes that must come out after others not yet worked out,
// written meanwhile to a temporary file that has no name, and read back
// once those others are written. The file is made in $TMPDIR, or in /tmp
// when TMPDIR is unset or empty, and goes with its descriptor: nothing is
// left behind, whatever ends the program.
#pragma once

#include <optional>
#include <string>

#include "io/output.h"

namespace io {

// $TMPDIR when it is set and not empty, else /tmp.
std::string temporary_directory();

// A new temporary file in `directory`, open for reading and writing, that
// no name reaches: made unnamed (O_TMPFILE) where the file system allows
// it, or with `unnamed` false, made by name and unlinked at once. -1 when
// it cannot be made (errno tells why).
int open_temporary(const std::string& directory, bool unnamed = true);

class spool {
public:
    // A spool in the temporary directory; nothing when no file can be made
    // there, or when the size of the files this process writes is limited
    // and a write past the limit would end it (SIGXFSZ not ignored).
    static std::optional<spool> make();

    // Takes `fd`, open for reading and writing at the start of an empty file.
    explicit spool(int fd);
    spool(const spool&) = delete;
    spool& operator=(const spool&) = delete;
    ~spool();

    // Where the bytes are written. A write to the file that fails throws
    // `message::failure` from here, as any output's.
    output& out() { return out_; }

    // Writes out what `out` buffers; false when the file cannot take it.
    bool finish();

    // A reader of the file from its start, after `finish`.
    block_source reader();

private:
    int fd_;
    output out_;
};

} // namespace io
