#include "batch/files/outputCheck.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "output/atomicFile.h"
#include "output/outputTarget.h"
#include "output/quotedText.h"

namespace {

std::string errorText(int error) { return std::strerror(error); }

}  // namespace

namespace {

// What the check found out about one folder, asked once for all its files.
struct CFolder {
    int error = 0;           // why no file can be made there (ENOENT: it is missing), or 0
    bool notFolder = false;  // the name is not a directory
    long longestName = -1;
    std::string canonical;   // its absolute path through any symlinks
};

// The absolute path of a folder that need not exist yet: its nearest existing
// ancestor through any symlinks, and the rest as it is spelt.
std::string canonicalFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) != nullptr)
        return resolved;
    if (folder == "/" || folder == ".")
        return folder;
    const std::string parent = canonicalFolder(folderOf(folder));
    return (parent == "/" ? "" : parent) + "/" + nameOf(folder);
}

CFolder examineFolder(const std::string& folder, bool madeLater)
{
    CFolder found;
    found.canonical = canonicalFolder(folder);
    // A folder yet to be made is judged by the one that will hold it.
    const std::string existing = madeLater ? folderOf(folder) : folder;
    struct stat status;
    if (stat(existing.c_str(), &status) != 0) {
        found.error = errno;
        return found;
    }
    if (!S_ISDIR(status.st_mode)) {
        found.notFolder = true;
        return found;
    }
    found.longestName = pathconf(existing.c_str(), _PC_NAME_MAX);
    if (madeLater)
        return found;
    // Only making a file there shows that one can be made (permissions, a
    // read-only or full file system).
    found.error = makeTemporaryIn(folder);
    return found;
}

}  // namespace

struct COutputCheck::CState {
    std::map<std::string, CFolder> folders;                 // by the folder's name as spelt
    std::unordered_map<std::string, std::string> files;     // each replaced file's absolute path: its option
    std::string standardOutputOption;                       // the option writing standard output ("-")
    std::vector<std::string> streamOptions;                 // options writing standard output by another name
};

COutputCheck::COutputCheck() : state(new CState) {}

COutputCheck::~COutputCheck() { delete state; }

std::string COutputCheck::add(const std::string& option, const std::string& path, bool inNewFolder)
{
    const auto refuse = [&](const std::string& reason) { return option + ": " + cannotWrite(path, reason); };
    COutputTarget target;
    if (!inNewFolder) {
        const std::string problem = resolveOutputTarget(path, target);
        if (!problem.empty())
            return refuse(problem);
    } else {
        target.path = path;
    }

    if (target.kind == COutputKind::standardStream && target.streamFd == STDOUT_FILENO) {
        // "-" takes standard output for itself; other names of it (/dev/stdout) follow one another.
        const bool dash = path == standardOutputName;
        if (!state->standardOutputOption.empty())
            return refuse(state->standardOutputOption + " writes standard output");
        if (dash && !state->streamOptions.empty())
            return refuse(state->streamOptions.front() + " writes standard output");
        if (dash)
            state->standardOutputOption = option;
        else
            state->streamOptions.push_back(option);
        return {};
    }
    if (target.kind == COutputKind::standardStream)
        return {};
    if (target.kind == COutputKind::inPlace)
        return access(path.c_str(), W_OK) == 0 ? std::string() : refuse(errorText(errno));

    const std::string folder = folderOf(target.path);
    auto known = state->folders.find(folder);
    if (known == state->folders.end())
        known = state->folders.emplace(folder, examineFolder(folder, inNewFolder)).first;
    const CFolder& found = known->second;
    if (found.notFolder)
        return refuse(quoted(folder) + " is not a directory");
    if (found.error == ENOENT)
        return refuse("no directory " + quoted(folder));
    const std::string name = nameOf(target.path);
    if ((found.longestName > 0 && name.size() > std::size_t(found.longestName)) || target.path.size() >= PATH_MAX)
        return refuse(errorText(ENAMETOOLONG));
    if (found.error != 0)
        return refuse(errorText(found.error));

    const std::string file = (found.canonical == "/" ? "" : found.canonical) + "/" + name;
    const auto [earlier, added] = state->files.emplace(file, option);
    if (!added)
        return refuse(earlier->second + " writes the same file");
    return {};
}

namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The middle of a name that begins and ends as a pattern's names do, or none.
bool middleOf(const std::string& name, const std::string& before, const std::string& after, std::string& middle)
{
    if (name.size() <= before.size() + after.size() || !startsWith(name, before) || !endsWith(name, after))
        return false;
    middle = name.substr(before.size(), name.size() - before.size() - after.size());
    return true;
}

}  // namespace

bool COutputCheck::coversPatterns(const std::vector<CPattern>& patterns, const CMiddles& middles)
{
    const std::function<bool(const std::string&)>& isMiddle = middles.accepts;
    const std::string& added = middles.added;
    struct CPlace {
        std::string folder;     // as spelt
        std::string canonical;  // through any symlinks
        std::string nameStart;  // the part of before in the folder
    };
    std::vector<CPlace> places;
    for (const CPattern& pattern : patterns) {
        const std::string sample = pattern.before + "x" + pattern.after;
        const std::string folder = folderOf(sample);
        auto known = state->folders.find(folder);
        if (known == state->folders.end())
            known = state->folders.emplace(folder, examineFolder(folder, pattern.inNewFolder)).first;
        const CFolder& found = known->second;
        if (found.notFolder || found.error != 0)
            return false;
        const std::string nameStart = nameOf(sample).substr(0, nameOf(sample).size() - 1 - pattern.after.size());
        const std::size_t longest = nameStart.size() + middles.longest + pattern.after.size();
        if ((found.longestName > 0 && longest > std::size_t(found.longestName)) ||
            pattern.before.size() + middles.longest + pattern.after.size() >= PATH_MAX ||
            found.canonical.size() + 1 + longest >= PATH_MAX)
            return false;
        places.push_back({folder, found.canonical, nameStart});
    }

    std::string middle;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        const std::string& after = patterns[p].after;
        // Another pattern's names in the same folder that could be these: with
        // the same beginning, an ending that is this one's with more before it,
        // which no middle could end in, cannot.
        for (std::size_t q = p + 1; q < patterns.size(); ++q) {
            const std::string& other = patterns[q].after;
            if (places[q].canonical != places[p].canonical ||
                (!startsWith(places[p].nameStart, places[q].nameStart) &&
                 !startsWith(places[q].nameStart, places[p].nameStart)) ||
                (!endsWith(after, other) && !endsWith(other, after)))
                continue;
            const std::string extra = after.size() > other.size() ? after.substr(0, after.size() - other.size())
                                                                  : other.substr(0, other.size() - after.size());
            if (places[p].nameStart != places[q].nameStart || extra.empty() ||
                middles.lastCharacters.find(extra.back()) != std::string::npos)
                return false;
        }
        // An output already added by one of these names.
        for (const auto& [file, writer] : state->files)
            if (folderOf(file) == places[p].canonical &&
                middleOf(nameOf(file), places[p].nameStart, after, middle) && middle != added && isMiddle(middle))
                return false;
    }

    // What the folders hold already: only plain files by these names, and none of them the program's own streams.
    struct stat streams[2];
    for (int fd = 1; fd <= 2; ++fd)
        if (fstat(fd, &streams[fd - 1]) != 0)
            streams[fd - 1].st_ino = 0;
    std::vector<std::string> listed;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        if (std::find(listed.begin(), listed.end(), places[p].canonical) != listed.end())
            continue;
        listed.push_back(places[p].canonical);
        struct stat folderStatus;
        if (stat(places[p].folder.c_str(), &folderStatus) != 0) {
            if (patterns[p].inNewFolder && errno == ENOENT)
                continue;
            return false;
        }
        DIR* folder = opendir(places[p].folder.c_str());
        if (folder == nullptr)
            return false;
        bool plain = true;
        for (const dirent* entry; plain && (entry = readdir(folder)) != nullptr;) {
            const std::string name = entry->d_name;
            for (std::size_t q = 0; q < patterns.size() && plain; ++q) {
                if (places[q].canonical != places[p].canonical ||
                    !middleOf(name, places[q].nameStart, patterns[q].after, middle) || middle == added ||
                    !isMiddle(middle))
                    continue;
                plain = entry->d_type == DT_REG;
                for (const struct stat& stream : streams)
                    plain = plain && !(stream.st_ino == entry->d_ino && stream.st_dev == folderStatus.st_dev);
            }
        }
        closedir(folder);
        if (!plain)
            return false;
    }
    return true;
}

std::string outputPathProblem(const std::string& path)
{
    COutputCheck check;
    const std::string problem = check.add("", path);
    return problem.empty() ? problem : problem.substr(2);
}
