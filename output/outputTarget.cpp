/*
 * Sorts an output path into one of three ways of writing, only looking at the file system and
 * creating nothing. resolveOutputTarget settles the plain names first, then what stat finds at the
 * end of the path. A regular or missing file goes on to followSymlinks, which yields the path a
 * rename has to hit so that a symlink itself survives.
 */
#include "output/outputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The file at the end of a chain of symlinks, which need not exist yet.
bool followSymlinks(const std::string& path, std::string& final, int& error)
{
    std::string current = path;
    // The limit ends a loop such as a -> b -> a with ELOOP instead of walking it forever.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        // A failing lstat also ends the walk: for a dangling link the result is the missing name
        // it points at.
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            final = current;
            return true;
        }
        std::vector<char> link(std::size_t(status.st_size > 0 ? status.st_size : 255) + 2);
        const ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            error = errno;
            return false;
        }
        const std::string next(link.data(), std::size_t(length));
        // A relative link counts from the folder that holds it: "/a/b" pointing at "c" gives
        // "/a/c".
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    error = ELOOP;
    return false;
}

// Device and inode together identify a file whatever name led to it; a closed fd fails fstat and
// matches nothing.
bool sameFile(const struct stat& file, int fd)
{
    struct stat stream;
    return fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino;
}

}  // namespace

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/x" the cut would leave an empty string, so the root is named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolveOutputTarget(const std::string& path, COutputTarget& target)
{
    target = COutputTarget{};
    if (path.empty() || path.back() == '/')
        return "not a file name";
    if (path == standardOutputName) {
        target.kind = COutputKind::standardStream;
        target.path = path;
        target.streamFd = STDOUT_FILENO;
        return {};
    }

    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return "it is a directory";
        // Output meant for this process's own streams (/dev/stdout, or the
        // file they are redirected to) follows what was already written there.
        for (const int fd : {1, 2}) {
            if (sameFile(status, fd)) {
                target.kind = COutputKind::standardStream;
                target.path = path;
                target.streamFd = fd;
                return {};
            }
        }
        if (S_ISSOCK(status.st_mode))
            return "it is a socket";
        if (!S_ISREG(status.st_mode)) {
            target.kind = COutputKind::inPlace;
            target.path = path;
            return {};
        }
        target.exists = true;
        // Drops the file type and keeps the permissions with the set-ID and sticky bits.
        target.mode = status.st_mode & 07777;
    } else if (errno != ENOENT && errno != ENOTDIR) {  // a missing folder is told apart later
        return std::strerror(errno);
    }

    int error = 0;
    if (!followSymlinks(path, target.path, error))
        return std::strerror(error);
    target.kind = COutputKind::replaced;
    return {};
}
