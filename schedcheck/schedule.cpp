/*
 * Hands either kind of input, a descriptor or bytes in memory, to the report reader, asking it to
 * keep every slice.
 */
#include "schedcheck/schedule.h"

namespace schedcheck {

schedule read_schedule(int fd, const std::string& title)
{
    report_reader::line_source lines(fd);
    return report_reader::read_report(lines, title, report_reader::slices_kept::every);
}

schedule read_schedule(std::string_view text, const std::string& title)
{
    return report_reader::read_report(text, title, report_reader::slices_kept::every);
}

} // namespace schedcheck
