/*
 * Finds the table's width by trying one source after another, each passing on to the next when it
 * has no usable number.
 */
#include "batch/run/tableWidth.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

std::size_t tableWidth(int fd, const char* columnsVariable)
{
    // The largest std::size_t, which acts as no limit.
    if (isatty(fd) != 1)
        return std::size_t(-1);
    if (columnsVariable != nullptr) {
        std::size_t columns = 0;
        const char* end = columnsVariable + std::strlen(columnsVariable);
        const auto [stop, error] = std::from_chars(columnsVariable, end, columns);
        // The whole text must be the number: "120" gives 120, while "120x" and "0" fall through.
        if (error == std::errc() && stop == end && columns > 0)
            return columns;
    }
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}
