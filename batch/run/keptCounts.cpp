#include "batch/run/keptCounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "output/atomicFile.h"
#include "output/interruptCleanup.h"

namespace {

// Counts go to and from the file a piece at a time, so that no second copy of a frame's counts is made.
constexpr std::size_t piece = 1 << 16;

int countBytesFor(long long largest)
{
    if (largest <= std::numeric_limits<std::uint16_t>::max())
        return 2;
    return largest <= std::numeric_limits<std::uint32_t>::max() ? 4 : 8;
}

template <typename Narrow>
void narrowed(const long long* from, std::size_t n, unsigned char* to)
{
    for (std::size_t i = 0; i < n; ++i) {
        const Narrow value = Narrow(from[i]);
        std::memcpy(to + i * sizeof(Narrow), &value, sizeof(Narrow));
    }
}

template <typename Narrow>
void widened(const unsigned char* from, std::size_t n, long long* to)
{
    for (std::size_t i = 0; i < n; ++i) {
        Narrow value;
        std::memcpy(&value, from + i * sizeof(Narrow), sizeof(Narrow));
        to[i] = static_cast<long long>(value);
    }
}

// What the counts wait for, in every message about them.
const std::string waiting = "the counts that wait for the sweep's colour range";

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

CKeptCounts::CKeptCounts(std::string keptFolder) : folder(std::move(keptFolder)) {}

CKeptCounts::~CKeptCounts()
{
    if (fd >= 0)
        close(fd);
}

namespace {

// A file of no name in the folder, or -1 with errno set. Where the file system
// has no files without names, one that loses its name the moment it has one,
// together as far as a stop signal goes.
int unnamedFileIn(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = folder + "/.corvel-counts-XXXXXX";
    const CInterruptBlock block;
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.c_str());
    return named;
}

}  // namespace

// In the pictures' folder, so that the disk that takes them takes their counts;
// in the scratch folder when that one takes no new files (outputs that are
// devices or links in a folder that is not the run's to write).
std::string CKeptCounts::open()
{
    fd = unnamedFileIn(folder);
    if (fd < 0 && scratchFolder() != folder)
        fd = unnamedFileIn(scratchFolder());
    return fd >= 0 ? std::string() : systemError("cannot keep " + waiting);
}

std::string CKeptCounts::keep(const CPixelCounts& counts, long long largest)
{
    if (fd < 0) {
        const std::string problem = open();
        if (!problem.empty())
            return problem;
    }
    const CPlace place{end, counts.width, counts.height, countBytesFor(largest)};
    const std::size_t bytes = std::size_t(place.countBytes);
    std::vector<unsigned char> buffer(piece * bytes);
    long long at = end;
    for (const CCountVector* values : counts.vectors()) {
        for (std::size_t first = 0; first < values->size(); first += piece) {
            const std::size_t n = std::min(piece, values->size() - first);
            const long long* from = values->data() + first;
            if (bytes == 2)
                narrowed<std::uint16_t>(from, n, buffer.data());
            else if (bytes == 4)
                narrowed<std::uint32_t>(from, n, buffer.data());
            else
                narrowed<std::int64_t>(from, n, buffer.data());
            for (std::size_t done = 0; done < n * bytes;) {
                const ssize_t wrote = pwrite(fd, buffer.data() + done, n * bytes - done, off_t(at));
                if (wrote < 0 && errno == EINTR)
                    continue;
                if (wrote <= 0)
                    return systemError("cannot keep " + waiting);
                done += std::size_t(wrote);
                at += wrote;
            }
        }
    }
    end = at;
    places.push_back(place);
    return {};
}

std::string CKeptCounts::fetch(std::size_t number, CPixelCounts& counts) const
{
    const CPlace& place = places.at(number);
    try {
        counts = CPixelCounts(place.width, place.height);
    } catch (const std::bad_alloc&) {
        return "out of memory for " + waiting;
    }
    const std::size_t bytes = std::size_t(place.countBytes);
    std::vector<unsigned char> buffer(piece * bytes);
    long long at = place.offset;
    for (CCountVector* values : counts.vectors()) {
        for (std::size_t first = 0; first < values->size(); first += piece) {
            const std::size_t n = std::min(piece, values->size() - first);
            for (std::size_t done = 0; done < n * bytes;) {
                const ssize_t got = pread(fd, buffer.data() + done, n * bytes - done, off_t(at));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return got == 0 ? waiting + " came back short" : systemError("cannot read back " + waiting);
                done += std::size_t(got);
                at += got;
            }
            long long* to = values->data() + first;
            if (bytes == 2)
                widened<std::uint16_t>(buffer.data(), n, to);
            else if (bytes == 4)
                widened<std::uint32_t>(buffer.data(), n, to);
            else
                widened<std::int64_t>(buffer.data(), n, to);
        }
    }
    return {};
}
