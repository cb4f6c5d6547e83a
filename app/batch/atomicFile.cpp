/*
 * Puts bytes into an exclusively created temporary next to the target and renames it over the
 * target. writeFileAtomically runs the whole sequence; createTemporaryBeside and commitTemporary
 * split it for a tool that fills the file itself, which must have finished writing before the
 * commit. Errors travel as text, empty for success, except from writeAll, which returns an errno
 * value.
 */
#include "app/batch/atomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string cannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write '" + path + "': " + reason;
}

std::string directoryOf(const std::string& path)
{
    // "out/a.png" gives "out", "/a.png" gives "/", and a bare "a.png" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new temporary file beside path; the umask applies as to any new file.
int openTemporary(const std::string& path, std::string& temporary, std::string& error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        // O_EXCL refuses a name that is already taken, even by a symlink, so no existing file is
        // opened; EEXIST moves on to the next number, while any other error ends the search.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = name;
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    error = cannotWrite(path, std::strerror(errno));
    return -1;
}

}  // namespace

int writeAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as an I/O error, since retrying it could loop forever.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += std::size_t(n);
    }
    return 0;
}

std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    std::string temporary;
    std::string error;
    const int fd = openTemporary(path, temporary, error);
    if (fd < 0)
        return error;

    const int writeError = writeAll(fd, data, size);
    if (writeError != 0)
        error = cannotWrite(path, std::strerror(writeError));
    // Some write errors only show at close; an error from the writing itself came first and is
    // kept.
    if (close(fd) != 0 && error.empty())
        error = cannotWrite(path, std::strerror(errno));
    if (!error.empty()) {
        unlink(temporary.c_str());
        return error;
    }
    return commitTemporary(temporary, path);
}

std::string outputPathProblem(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return cannotWrite(path, "not a file name");
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return cannotWrite(path, "it is a directory");
    const std::string directory = directoryOf(path);
    if (stat(directory.c_str(), &status) != 0)
        return cannotWrite(path, "no directory '" + directory + "'");
    if (!S_ISDIR(status.st_mode))
        return cannotWrite(path, "'" + directory + "' is not a directory");
    return {};
}

std::string createTemporaryBeside(const std::string& path, std::string& error)
{
    std::string temporary;
    const int fd = openTemporary(path, temporary, error);
    if (fd < 0)
        return {};
    // The empty file stays and holds the name; the caller must later commit or remove it.
    close(fd);
    return temporary;
}

std::string commitTemporary(const std::string& temporary, const std::string& path)
{
    // Both names are in one directory, so the rename stays within one file system and replaces the
    // target in a single step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string error = cannotWrite(path, std::strerror(errno));
        unlink(temporary.c_str());
        return error;
    }
    return {};
}
