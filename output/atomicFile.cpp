#include "output/atomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "output/interruptCleanup.h"
#include "output/writeAll.h"
#include "output/outputTarget.h"
#include "output/quotedText.h"

std::string cannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write " + quoted(path) + ": " + reason;
}

namespace {

std::string errorText(int error) { return std::strerror(error); }

// The permissions a new file gets: 0666 less the umask.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// A temporary file with a short name of its own in a folder, registered for
// removal on a stop signal for as long as it exists.
class CTemporary {
public:
    CTemporary() = default;
    CTemporary(const CTemporary&) = delete;
    CTemporary& operator=(const CTemporary&) = delete;
    ~CTemporary() { remove(); }

    // Returns 0 or the errno value.
    int create(const std::string& folder)
    {
        std::string pattern = folder + "/.corvel-XXXXXX";
        CInterruptBlock block;
        const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor < 0)
            return errno;
        if (!registerTemporary(pattern.c_str())) {
            close(descriptor);
            unlink(pattern.c_str());
            return ENAMETOOLONG;
        }
        fd = descriptor;
        name = pattern;
        return 0;
    }

    // Closes the file; returns 0 or the errno value of a failed close.
    int closeFile()
    {
        if (fd < 0)
            return 0;
        const int result = close(fd);
        fd = -1;
        return result == 0 ? 0 : errno;
    }

    void remove()
    {
        closeFile();
        if (name.empty())
            return;
        CInterruptBlock block;
        unlink(name.c_str());
        releaseTemporary(name.c_str());
        name.clear();
    }

    // Renames the file over target; returns 0 or the errno value (the file is then removed).
    int commit(const std::string& target)
    {
        closeFile();
        CInterruptBlock block;
        if (std::rename(name.c_str(), target.c_str()) != 0) {
            // Removed under this block: another would wait for the lock this one holds.
            const int error = errno;
            unlink(name.c_str());
            releaseTemporary(name.c_str());
            name.clear();
            return error;
        }
        releaseTemporary(name.c_str());
        name.clear();
        return 0;
    }

    int fd = -1;
    std::string name;
};

// Creates temporary in folder with the permissions the target has, or a new
// file gets. Returns 0 or the errno value.
int createTemporaryFor(CTemporary& temporary, const std::string& folder, const COutputTarget& target)
{
    const int error = temporary.create(folder);
    if (error != 0)
        return error;
    return fchmod(temporary.fd, target.exists ? target.mode : newFileMode()) == 0 ? 0 : errno;
}

// Makes sure the file's blocks are on the disk before it replaces anything: a
// full disk may only show here.
int syncFile(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// The bytes written into the device, pipe or stream of a target that is not replaced.
int writeInPlace(const COutputTarget& target, const void* data, std::size_t size)
{
    if (target.kind == COutputKind::standardStream) {
        // What the stream holds so far comes first.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        return writeAll(target.streamFd, data, size);
    }
    const int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = writeAll(fd, data, size);
    if (close(fd) != 0 && error == 0)
        return errno;
    return error;
}

int readWhole(const std::string& name, std::string& bytes)
{
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            close(fd);
            return error;
        }
        bytes.append(buffer, std::size_t(got));
    }
}

// The scratch folder in messages, saying where it came from.
std::string scratchFolderName(const std::string& folder)
{
    const char* variable = std::getenv("TMPDIR");
    return (variable != nullptr && folder == variable ? "TMPDIR " : "") + quoted(folder);
}

std::function<void(const std::string&)>& writtenFileReporter()
{
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

// The result of a write, told to the reporter when it succeeded.
std::string finished(const std::string& path, int error)
{
    if (error != 0)
        return cannotWrite(path, errorText(error));
    if (writtenFileReporter())
        writtenFileReporter()(path);
    return {};
}

}  // namespace

std::string scratchFolder()
{
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || folder[0] != '/')
        return "/tmp";
    for (const char* c = folder; *c != '\0'; ++c)
        if (*c == '\'' || *c == '"' || static_cast<unsigned char>(*c) < 0x20)
            return "/tmp";
    return folder;
}

void reportWrittenFiles(std::function<void(const std::string& path)> reporter)
{
    writtenFileReporter() = std::move(reporter);
}

std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    COutputTarget target;
    const std::string problem = resolveOutputTarget(path, target);
    if (!problem.empty())
        return cannotWrite(path, problem);
    if (target.kind != COutputKind::replaced)
        return finished(path, writeInPlace(target, data, size));

    CTemporary temporary;
    int error = createTemporaryFor(temporary, folderOf(target.path), target);
    if (error == 0)
        error = writeAll(temporary.fd, data, size);
    if (error == 0 && fsync(temporary.fd) != 0)
        error = errno;
    const int closeError = temporary.closeFile();
    if (error == 0)
        error = closeError;
    if (error == 0)
        error = temporary.commit(target.path);
    return finished(path, error);
}

std::string writeFileWith(const std::string& path, const CFileWriter& writer)
{
    COutputTarget target;
    const std::string problem = resolveOutputTarget(path, target);
    if (!problem.empty())
        return cannotWrite(path, problem);

    const bool replaced = target.kind == COutputKind::replaced;
    const std::string folder = replaced ? folderOf(target.path) : scratchFolder();
    CTemporary temporary;
    int error = createTemporaryFor(temporary, folder, target);
    if (error == 0)
        error = temporary.closeFile();
    if (error != 0 && !replaced)
        return cannotWrite(path, "no temporary file in " + scratchFolderName(folder) + ": " + errorText(error));
    if (error != 0)
        return cannotWrite(path, errorText(error));

    const std::string writerError = writer(temporary.name);
    if (!writerError.empty())
        return cannotWrite(path, writerError);

    if (replaced) {
        error = syncFile(temporary.name);
        if (error == 0)
            error = temporary.commit(target.path);
    } else {
        std::string bytes;
        error = readWhole(temporary.name, bytes);
        if (error == 0)
            error = writeInPlace(target, bytes.data(), bytes.size());
    }
    return finished(path, error);
}

int makeTemporaryIn(const std::string& folder)
{
    CTemporary probe;
    return probe.create(folder);
}
