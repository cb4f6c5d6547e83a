#include "app/atomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/interruptCleanup.h"
#include "app/writeAll.h"
#include "app/outputTarget.h"
#include "app/quotedText.h"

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
        CInterruptBlock block;
        if (std::rename(name.c_str(), target.c_str()) != 0) {
            const int error = errno;
            remove();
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

// Where a tool writes a file that is then copied into a device or a pipe.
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

// The scratch folder in messages, saying where it came from.
std::string scratchFolderName(const std::string& folder)
{
    const char* variable = std::getenv("TMPDIR");
    return (variable != nullptr && folder == variable ? "TMPDIR '" : "'") + folder + "'";
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    COutputTarget target;
    const std::string problem = resolveOutputTarget(path, target);
    if (!problem.empty())
        return cannotWrite(path, problem);
    if (target.kind != COutputKind::replaced) {
        const int error = writeInPlace(target, data, size);
        return error == 0 ? std::string() : cannotWrite(path, errorText(error));
    }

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
    return error == 0 ? std::string() : cannotWrite(path, errorText(error));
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
    return error == 0 ? std::string() : cannotWrite(path, errorText(error));
}

namespace {

// outputPathProblem, leaving in target where path leads.
std::string checkOutputPath(const std::string& path, COutputTarget& target)
{
    const std::string problem = resolveOutputTarget(path, target);
    if (!problem.empty())
        return cannotWrite(path, problem);
    if (target.kind == COutputKind::standardStream)
        return {};
    if (target.kind == COutputKind::inPlace)
        return access(path.c_str(), W_OK) == 0 ? std::string() : cannotWrite(path, errorText(errno));

    const std::string folder = folderOf(target.path);
    struct stat status;
    if (stat(folder.c_str(), &status) != 0)
        return cannotWrite(path, errno == ENOENT ? "no directory " + quoted(folder) : errorText(errno));
    if (!S_ISDIR(status.st_mode))
        return cannotWrite(path, quoted(folder) + " is not a directory");
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    if ((longestName > 0 && nameOf(target.path).size() > std::size_t(longestName)) ||
        target.path.size() >= PATH_MAX)
        return cannotWrite(path, errorText(ENAMETOOLONG));

    // Only making a file there shows that one can be made (permissions, a
    // read-only or full file system).
    CTemporary probe;
    const int error = probe.create(folder);
    return error == 0 ? std::string() : cannotWrite(path, errorText(error));
}

}  // namespace

std::string outputPathProblem(const std::string& path)
{
    COutputTarget target;
    return checkOutputPath(path, target);
}

std::string outputsProblem(const std::vector<COutputRequest>& outputs)
{
    std::vector<std::string> replacedFiles(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const COutputRequest& output = outputs[i];
        COutputTarget target;
        const std::string problem = checkOutputPath(output.path, target);
        if (!problem.empty())
            return output.option + ": " + problem;

        // Devices, pipes and the standard streams take one output after another.
        if (target.kind != COutputKind::replaced)
            continue;
        char folder[PATH_MAX];
        if (realpath(folderOf(target.path).c_str(), folder) == nullptr)
            return output.option + ": " + cannotWrite(output.path, errorText(errno));
        replacedFiles[i] = std::string(folder) + "/" + nameOf(target.path);
        for (std::size_t earlier = 0; earlier < i; ++earlier)
            if (replacedFiles[earlier] == replacedFiles[i])
                return output.option + ": " + cannotWrite(output.path, outputs[earlier].option + " writes the same file");
    }
    return {};
}
