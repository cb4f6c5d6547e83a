// The hostile-case table: each case starts the real program as a user would
// (odd targets, limits, a broken gnuplot, a bad standard output, signals) and
// checks how it ends, what it says and what it leaves on the file system.
//
// CORVEL_HOSTILE_BATCH and CORVEL_HOSTILE_RAYTRACER run the table against
// other builds of the two programs.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scenes/fenceScene.h"
#include "output/quotedText.h"
#include "app/windowKeys.h"
#include "batch/files/pngCheck.h"
#include "output/pngWriter.h"
#include "batch/files/vectorImageCheck.h"
#include "support/childProcess.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "support/csvFields.h"
#include "support/memoryHeavyLock.h"
#include "support/mpirunChild.h"
#include "support/pngRead.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Seeded into files before a run. The test body compares each file in a case's intact list with
// this text as a whole, so a file that was truncated, appended to or rewritten fails the
// comparison just as a replaced one does.
const std::string oldContents = "old contents, which must survive\n";
// The ceiling for cases that set none of their own. Reaching it fails the test as a hang, so it is
// generous, and the cases where slowness is itself the failure lower it, for example to 30000.
const CTimeout runLimit(120000);

// Gives the path in the environment variable, or the path compiled in when the variable is unset.
// A variable that is set but empty counts as unset, so exporting it as an empty value does not
// make the table try to start a program with no name.
std::string programPath(const char* variable, const char* built)
{
    const char* other = std::getenv(variable);
    return other != nullptr && other[0] != '\0' ? other : built;
}

// A process that has gone, or is only a zombie waiting for its parent.
bool processGoneNow(pid_t pid)
{
    // The kernel gives one line of the form "pid (name) state ...". The name may itself contain
    // spaces and parentheses, so the state is looked for after the last closing one.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // The file cannot be opened once the process has been reaped, and getline on the unopened
    // stream then fails. That failure is the answer "gone", not an error.
    if (!std::getline(stat, text))
        return true;
    // For "12 (a) b) Z 1" the last ')' is at index 8, and index 10 holds the state, 'Z'. Searching
    // for the first ')' would stop inside the name and read a wrong character. The size test
    // guards the index on a shortened line.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Whether the process goes within some seconds: a SIGKILL is delivered after kill returns.
bool processGone(pid_t pid)
{
    // The steady clock does not move when the system time is set, so the wait really lasts up to
    // ten seconds. The process is looked at before the first sleep, so one that has already gone
    // costs no delay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!processGoneNow(pid)) {
        // The deadline is tested after a failed look, so a process that is still there at the end
        // gives false, which the callers report as something left running.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The batch tool alone, or as two ranks under mpirun.
enum class CProgram { batch, rayTracer, batchUnderMpirun };

// What a case needs of the machine; a case that cannot have it is skipped, saying why.
enum CNeeds : unsigned {
    // Each value is a bit of its own, so needs combine with | and are tested with &: addressLimit
    // | heavy is 1 + 2 = 3, and both tests in the test body then hold. A new need has to take the
    // next free power of two.
    nothingSpecial = 0,
    addressLimit = 1,     // a limit on address space, which a sanitizer build cannot run under
    heavy = 2,            // seconds and gigabytes: a tree at its budget
    // Besides being skipped in the sanitizer build, a heavy case takes a CMemoryHeavyLock in the
    // test body for the whole of its run.
    mountNamespace = 4,   // a small or read-only file system of its own
    olderProcessor = 8,   // an x86-64 processor without AVX: the program under qemu-x86_64 -cpu Nehalem
    plainAllocator = 16,  // an allocation past memory that throws std::bad_alloc, where the sanitizers' ends the process
};

// A case holds callbacks that take the fixture, and the fixture is parameterised by the case, so
// one of the two has to be declared ahead of the other.
class CHostileCaseTest;

// One row of the table. The constructor takes what is run, and the fields are then set one by one.
// Left at their defaults they already demand something: exit code 0, an empty scratch directory
// afterwards and, for RayTracer, an empty error stream. For the batch tool an empty errors text
// accepts any ending, because each text ends with the empty one.
struct CHostileCase {
    CHostileCase(const char* caseLabel, CProgram caseProgram, std::vector<std::string> caseArguments,
                 unsigned caseNeeds = nothingSpecial)
        : label(caseLabel), program(caseProgram), arguments(std::move(caseArguments)), needs(caseNeeds)
    {
    }

    // Becomes the test's name through INSTANTIATE_TEST_SUITE_P, so it must be unique in the table
    // and made of letters and digits. The pointer is stored, not the text, so it must name
    // something that outlives the table, such as a string literal.
    const char* label;
    CProgram program;
    // Passed as separate arguments and not through a shell, so spaces, newlines and control bytes
    // reach the program exactly as written here.
    std::vector<std::string> arguments;  // run in the scratch directory
    // A combination of CNeeds bits. The test body looks at most of them before prepare runs;
    // mountNamespace is answered by the prepare callbacks themselves, which skip when the mount is
    // refused.
    unsigned needs;
    // Makes the files and sets the options the case starts from.
    std::function<void(CHostileCaseTest&, CChildOptions&)> prepare;
    // Runs alongside the program (a FIFO's reader, a signal).
    std::function<void(CHostileCaseTest&, CChildProcess&)> during;
    // How it ends: an exit code, or the signal that ended it.
    int exitCode = 0;
    // A value other than 0 makes the test body ignore exitCode and ask for the end by this signal
    // instead. A program that cleaned up and then returned some exit code would therefore fail
    // such a case.
    int signal = 0;
    // The error stream: all of it (RayTracer), or how it ends (the batch tool, after its progress lines).
    std::string errors;
    // The scratch directory afterwards, sorted: nothing half-made, no temporary.
    std::vector<std::string> entries;
    // Files that still hold oldContents.
    std::vector<std::string> intact;
    // Anything else to look at afterwards.
    std::function<void(CHostileCaseTest&, const CChildProcess&)> check;
    // The run's text shares the error stream with its messages (standard output takes a file).
    bool textOnErrors = false;
    // How long it may take before it counts as hanging.
    CTimeout timeLimit = runLimit;
};

// GoogleTest finds this overload by the argument's type when it shows a case's parameter. The
// result reads like a command line; the arguments go through quoted because several of them
// contain newlines or escape bytes that would garble the test's own output.
void PrintTo(const CHostileCase& c, std::ostream* out)
{
    *out << (c.program == CProgram::batch ? "RayTracerBatch" : c.program == CProgram::rayTracer ? "RayTracer"
                                                                                                 : "mpirun RayTracerBatch");
    for (const std::string& argument : c.arguments)
        *out << " " << quoted(argument);
}

// The fixture is also the toolbox of the cases: their callbacks are plain lambdas that get a
// reference to it, which is why the members of the base class are made public here. It adds a
// second folder for fake tools, small mounts, and a cleanup able to undo what a case did to
// permissions.
class CHostileCaseTest : public CScratchDirectoryTest, public ::testing::WithParamInterface<CHostileCase> {
public:
    using CScratchDirectoryTest::contents;
    using CScratchDirectoryTest::directory;
    using CScratchDirectoryTest::entries;
    using CScratchDirectoryTest::file;

    // The folder for the tools is made beside the scratch directory and not inside it. The test
    // body compares the complete listing of the scratch directory, so a fake gnuplot or a pid file
    // in there would count as something the program left behind.
    void SetUp() override
    {
        CScratchDirectoryTest::SetUp();
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable
        // string that ends with them. The name in pattern is the real one only after the call has
        // succeeded.
        std::string pattern = (fs::temp_directory_path() / "corvelTools.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tools = pattern;
    }

    // The order matters. A mounted folder cannot be removed, and a read-only mount would refuse
    // changes below it, so mounts go first; then closed folders are opened again; the base class's
    // own clean-up comes last.
    void TearDown() override
    {
        // MNT_DETACH takes the mount out of the tree at once even if some process still has a file
        // open in it, where a plain unmount would fail as busy.
        for (const fs::path& mount : mounts)
            umount2(mount.c_str(), MNT_DETACH);
        chmodAll(directory);
        fs::remove_all(tools);
        CScratchDirectoryTest::TearDown();
    }

    // Creates missing parent folders on the way, so write("r/notes.txt", ...) is enough to make
    // the folder r. A file that exists is truncated and replaced. Binary mode keeps the bytes as
    // given.
    void write(const std::string& name, const std::string& text) const
    {
        fs::create_directories((directory / name).parent_path());
        std::ofstream(directory / name, std::ios::binary) << text;
    }

    // The target is stored as it is given, and a relative one is resolved from the link's own
    // folder. The target need not exist, which SymlinkToNoFileYet relies on.
    void symlink(const std::string& target, const std::string& name) const
    {
        fs::create_symlink(target, directory / name);
    }

    // A gnuplot of the test's own making, first on PATH: a shell script body.
    void fakeGnuplot(CChildOptions& options, const std::string& body) const
    {
        // The script lives among the tools, so the listing of the scratch directory does not show
        // it. A second call replaces the script of the first, and some cases use this to wrap an
        // earlier script in more commands.
        const fs::path bin = tools / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "gnuplot") << "#!/bin/sh\n" << body;
        // Without the execute permission the search along PATH would pass this file over and could
        // find an installed gnuplot instead.
        fs::permissions(bin / "gnuplot", fs::perms::owner_all);
        // The fake's folder stands first so that it wins over an installed gnuplot. The two system
        // folders stay on the path because the scripts call tools such as sed, head, cat and
        // sleep.
        options.environment["PATH"] = bin.string() + ":/usr/bin:/bin";
    }

    // A gnuplot that never ends; the pid of the process it started is left in sleeper.pid.
    void hangingGnuplot(CChildOptions& options) const
    {
        // The shell starts a sleep in the background, records its pid and waits for it, so there
        // are two processes to end. Ending the shell alone would leave the sleep running for 1000
        // seconds, and that is what the callers look for through sleeperPid.
        fakeGnuplot(options, "sleep 1000 &\necho $! > '" + (tools / "sleeper.pid").string() + "'\nwait\n");
    }

    // Writes whole.png, a PNG of some kilobytes, among the tools.
    std::string wholePng() const
    {
        // Also returns the file's bytes, which callers use for its length. The pixels are a fixed
        // formula, so repeated calls in one case rewrite the same image and lengths taken from
        // different calls agree.
        CImage image(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, CColour(float((x * 7 + y * 13) % 64) / 64.0f, float(x) / 64.0f, 0.5f));
        // Red changes from pixel to pixel: (0,0) gives 0, (1,0) gives 7/64 and (0,1) gives 13/64.
        // Such an image does not compress to almost nothing, which leaves a real middle at which
        // to cut it.
        std::vector<std::uint8_t> bytes;
        // A non-fatal check, since the fatal ones return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(encodePng(image, bytes), "");
        const std::string text(bytes.begin(), bytes.end());
        std::ofstream(tools / "whole.png", std::ios::binary) << text;
        return text;
    }

    // A gnuplot that writes the first `bytes` of whole.png where the script says, and exits 0.
    void copyingGnuplot(CChildOptions& options, std::size_t bytes) const
    {
        // The script reads the plot commands from its standard input and takes the path out of the
        // line that sets the output: from set output 'p.png' sed prints p.png. Then head copies
        // the wanted number of bytes there. The full length of whole.png gives a good plot, half
        // of it gives one that starts well and stops short.
        wholePng();
        fakeGnuplot(options, "out=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\")\n"
                             "head -c " + std::to_string(bytes) + " '" + (tools / "whole.png").string() +
                                 "' > \"$out\"\n");
    }

    // Gives 0 while the file does not exist or holds no number yet: pid starts at 0, and a failed
    // read does not leave anything else in it. No ordinary process has pid 0, so callers can use
    // it for "not started".
    pid_t sleeperPid() const
    {
        std::ifstream in(tools / "sleeper.pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    // Waits until the fake gnuplot has started its sleeper.
    bool waitForSleeper() const
    {
        // The pid file appears once the fake gnuplot is running, so this is how a case learns that
        // the program has reached its plotting step. The fixed sleeps are only a polling interval;
        // after a minute the answer is false and the caller's assertion ends its callback.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sleeperPid() == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // A tmpfs of this test's own at name, in a mount namespace of the test
    // process's own so that nothing outside sees it. False when not permitted.
    bool mountTmpfs(const std::string& name, const std::string& data, unsigned long flags = 0)
    {
        // Done once per test process and remembered. unshare gives the process its own mount
        // table, which needs CAP_SYS_ADMIN; the second call then marks all mounts private, because
        // a copied table can still pass new mounts on to the one it came from. Programs started
        // later inherit the namespace and so see the mounts.
        static const bool privateNamespace = unshare(CLONE_NEWNS) == 0 &&
                                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!privateNamespace)
            return false;
        // The mount point is made first, inside the scratch directory, so its name appears in the
        // listing and the cases have to expect it among their entries.
        const fs::path at = directory / name;
        fs::create_directories(at);
        // data carries tmpfs options such as size=32k and flags carries mount flags such as
        // MS_RDONLY. Files written below name before this call would be hidden by the mount, so
        // the cases fill the folder afterwards.
        if (mount("tmpfs", at.c_str(), "tmpfs", flags, data.c_str()) != 0)
            return false;
        // Recorded only after the mount succeeded, so TearDown unmounts just what was really
        // mounted.
        mounts.push_back(at);
        return true;
    }

    // Runs a command as the unprivileged user nobody when the test runs as
    // root, for whom no folder is closed.
    static void asUnprivileged(std::string& program, std::vector<std::string>& arguments)
    {
        // For any other user than root the permissions of a closed folder already apply, so the
        // command stays as it is.
        if (geteuid() != 0)
            return;
        // Turns "tool --csv t" into "setpriv --reuid=65534 --regid=65534 --clear-groups -- tool
        // --csv t". The "--" ends setpriv's own options, so that those of the tool are left to the
        // tool. Clearing the groups matters because root's supplementary groups could still open a
        // folder.
        arguments.insert(arguments.begin(),
                         {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
        // Only now may program be overwritten: the line above has just copied its old value into
        // the arguments.
        program = "/usr/bin/setpriv";
    }

    // Holds the fake gnuplot, whole.png and sleeper.pid. Removed in TearDown after the mounts have
    // gone.
    fs::path tools;
    // Set by a prepare callback and read by the test body after prepare has returned. Such a case
    // must also open the scratch directory to other users, or the user nobody could not even reach
    // the files in it.
    bool unprivileged = false;

private:
    // Makes everything removable again after a case closed a folder.
    static void chmodAll(const fs::path& root)
    {
        // Errors are ignored on purpose of cleaning as much as possible: an entry that cannot be
        // changed should not turn a finished test into a failure or end the walk with an
        // exception.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    // The mount points of this test, in the order they were made. TearDown is their one reader.
    std::vector<fs::path> mounts;
};

// The path from the build, unless the environment names another program. It is asked for at each
// use, so the variable has to be set before the test process starts.
std::string batch() { return programPath("CORVEL_HOSTILE_BATCH", RAYTRACERBATCH_PATH); }

// RayTracer with no display printed the tree lines of `setting` and drew
// nothing; the batch command its last line names, run as it stands (FILE.png
// a file of the scratch directory), writes the window's image of `setting`.
void checkNoDisplayAdvice(CHostileCaseTest& test, const CChildProcess& p, const CWindowSetting& setting)
{
    // The expected tree lines are made by building the same scene in the test process while
    // std::cout writes into a string. The texts are thus compared with what the shared scene code
    // prints now, not with a copy that would need care.
    std::ostringstream lines;
    std::streambuf* saved = std::cout.rdbuf(lines.rdbuf());
    const CFenceScene scene(setting.numFenceElements, setting.maxNumObjInLeaf, setting.maxTreeDepth);
    // Put back before anything else can print and before lines goes out of scope; otherwise
    // std::cout would keep writing into a buffer that no longer exists.
    std::cout.rdbuf(saved);
    EXPECT_EQ(p.output(), lines.str());

    // The advice is the last line, so the search for its start runs from the end. "RayTracer: "
    // with its colon does not occur inside the word RayTracerBatch, so the last match is the head
    // of that line.
    const std::string errors = p.errors();
    const std::string head = "RayTracer: ", tail = " writes the same image without one\n";
    const std::size_t start = errors.rfind(head);
    // Checked in full before the substring below, whose length is a difference of sizes and would
    // wrap around if the head or the tail were absent.
    ASSERT_TRUE(start != std::string::npos && errors.size() >= tail.size() &&
                errors.compare(errors.size() - tail.size(), tail.size(), tail) == 0)
        << errors;
    // Cuts off head and tail. From "RayTracer: RayTracerBatch -o FILE.png writes the same image
    // without one" there remains "RayTracerBatch -o FILE.png", which is split at white space into
    // three words.
    std::istringstream command(errors.substr(start + head.size(), errors.size() - tail.size() - start - head.size()));
    std::vector<std::string> words;
    for (std::string word; command >> word;)
        words.push_back(word == "FILE.png" ? test.file("advised.png") : word);
    // FILE.png was replaced word by word after the split, so a scratch path with a space in it
    // would still be one argument. The first word must be the tool's name; it is dropped below,
    // and the program that batch() names is run with the rest.
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words.front(), "RayTracerBatch");
    CChildOptions options;
    // The advised command is meant for a machine without a display, so it has to work without one
    // here too.
    options.unset = {"DISPLAY"};
    CChildProcess run(batch(), std::vector<std::string>(words.begin() + 1, words.end()), options);
    ASSERT_TRUE(run.waitForExit(runLimit));
    ASSERT_TRUE(run.status().exited && run.status().code == 0) << run.status() << run.errors();
    CImage written;
    ASSERT_TRUE(readPng(test.file("advised.png"), written));
    // Rendered in the test process at 300 by 200. None of the advised commands carries a --size,
    // so this also ties the batch tool's default size to the window's. Width, height and all
    // colour bytes must agree exactly, with no tolerance.
    const CImage expected = renderOffscreen(camera, scene.tracer, 300, 200, 1).image;
    EXPECT_TRUE(written.width == expected.width && written.height == expected.height && written.rgb == expected.rgb);
    fs::remove(test.file("advised.png"));
}
std::string rayTracer() { return programPath("CORVEL_HOSTILE_RAYTRACER", RAYTRACER_PATH); }

// Each case names its own folders and files relative to the scratch directory.
const std::vector<std::string> small{"--size", "30x20", "--fence", "10"};
// Puts the common options after the case's own. The size gives 30 x 20 = 600 pixels, which is
// where "NumShadeRays = 600" in later cases comes from, and a fence of 10 gives the 11 objects of
// the start line. A case whose last option lacks its value cannot use this, as --size would be
// taken for the value.
std::vector<std::string> withSmall(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), small.begin(), small.end());
    return arguments;
}

// Runs an x86-64 program on an emulated processor of 2008: SSE4.2, no AVX.
const char* const olderProcessorEmulator = "/usr/bin/qemu-x86_64";
#if defined(__x86_64__)
// Read by the guard in the test body for olderProcessor cases: the emulator runs x86-64 programs,
// so the tool built for another machine could not be started under it.
constexpr bool isX86 = true;
#else
constexpr bool isX86 = false;
#endif

// The usual Linux file systems take names of up to 255 bytes. This one is just below, and the next
// is the first length that is refused.
const std::string longName250(250, 'n');
const std::string longName256(256, 'n');
// Decimal, in bytes, as the address limits are given. Cases take fractions of it: half is 500 MB
// and a tenth is 100 MB.
constexpr unsigned long long gigabyte = 1000000000ull;

// The field of a CSV row under the header's name (no field here holds a comma).
std::string csvField(const std::string& header, const std::string& row, const std::string& name)
{
    // Fields are looked up by their heading and not by position, so a new column does not move the
    // ones that the cases ask for.
    const std::vector<std::string> names = csvFields(header);
    const std::vector<std::string> fields = csvFields(row);
    const auto at = std::find(names.begin(), names.end(), name);
    // Covers an unknown heading and also a row shorter than the header. The returned text names
    // the missing field and equals no expected value, so the caller's comparison fails with a
    // readable reason, without an index past the end.
    if (at == names.end() || std::size_t(at - names.begin()) >= fields.size())
        return "<no field " + name + ">";
    return fields[std::size_t(at - names.begin())];
}

// rows counts the settings; the header line comes on top, so two settings make three lines. The
// size is asserted first because the next line indexes the header. A fatal failure here ends this
// helper and not the calling callback, which goes on to its next check.
void expectCsvRows(const std::string& text, std::size_t rows)
{
    const std::vector<std::string> csv = textLines(text);
    ASSERT_EQ(csv.size(), rows + 1) << text;
    EXPECT_THAT(csv[0], StartsWith("panels,leaf_size,depth,"));
}

// Builds the whole table while the tests are registered, before any of them runs, so nothing here
// may touch a scratch directory. Whatever needs one goes into prepare, during or check. These
// lambdas outlive this function, so they copy what they use from the local tables and hold no
// reference to it.
std::vector<CHostileCase> hostileCases()
{
    std::vector<CHostileCase> cases;

    // RayTracer's three numbers outside the int range, and running out of memory.
    const struct {
        // Values chosen to show narrowing: 4294967297 is 2^32 + 1 and would become the acceptable
        // 1 if cut to 32 bits, 4294967296 would become 0, and 2147483648 is the first value past
        // int. The last row adds text after the number, which must not hide that the number is out
        // of range.
        const char* label;
        std::vector<std::string> arguments;
        const char* message;
    } outOfRange[] = {
        {"RayTracerFencePast32Bits", {"4294967297", "5", "20"}, "numFenceElements must be at most 4194304"},
        {"RayTracerFenceJustPastInt", {"2147483648", "5", "20"}, "numFenceElements must be at most 4194304"},
        {"RayTracerFence26Digits", {"12345678901234567890123456", "5", "20"}, "numFenceElements must be at most 4194304"},
        {"RayTracerFenceBelowInt", {"  -2147483649", "5", "20"}, "numFenceElements must be at least 1"},
        {"RayTracerLeafPast32Bits", {"10", "4294967296", "20"}, "maxNumObjInLeaf is out of range: it must be at most 2147483647"},
        {"RayTracerDepthBelowIntWithText", {"10", "5", "-9999999999x"}, "maxTreeDepth is out of range: it must be at least -2147483648"},
    };
    for (const auto& c : outOfRange) {
        CHostileCase hostile{c.label, CProgram::rayTracer, c.arguments};
        hostile.exitCode = 1;
        // The messages in this table end without a newline, and RayTracer's error stream is
        // compared as a whole, so a newline or any second line would fail the case.
        hostile.errors = c.message;
        // An empty standard output shows that the numbers were refused before the line "Building
        // BSP tree with ..." was printed.
        hostile.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(hostile);
    }
    {
        CHostileCase c{"RayTracerOutOfMemory", CProgram::rayTracer, {"10", "-1", "1000"}, addressLimit};
        // Leaf size -1 with depth 1000 asks for a tree that does not fit into a gigabyte of
        // address space. The limit makes the allocation fail early and in the same way on machines
        // with much or little memory.
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.limits.push_back({RLIMIT_AS, gigabyte}); };
        c.exitCode = 1;
        c.errors = "out of memory while building the BSP tree";
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            // The start line must still appear: it is printed before the tree is built, so a
            // failure in the building comes after it.
            EXPECT_EQ(p.output(), "Building BSP tree with 11 objects\n");
        };
        cases.push_back(c);
    }

    // No display to open: after the tree lines, what to run instead, and the
    // exit code of a fatal error. The batch command it names writes the image
    // the window draws of that setting (which the window tests hold equal to
    // the window's pixels).
    const struct {
        // setting has to be kept in step with arguments by hand. It is what RayTracer should have
        // understood: " 10x", "-1" and "+8" are read as 10, -1 and 8, and no arguments mean 500, 5
        // and 20. The expected advice repeats the numbers as they were read, not as they were
        // typed.
        const char* label;
        std::vector<std::string> arguments;
        const char* display;  // nullptr: DISPLAY unset
        CWindowSetting setting;
        std::string errors;
    } noDisplay[] = {
        {"RayTracerDisplayUnset", {}, nullptr, {500, 5, 20},
         "RayTracer: no X display: DISPLAY is not set\n"
         "RayTracer: to run it on a virtual display: xvfb-run -a RayTracer\n"
         "RayTracer: RayTracerBatch -o FILE.png writes the same image without one\n"},
        {"RayTracerDisplayEmpty", {"10", "3", "8"}, "", {10, 3, 8},
         "RayTracer: no X display: DISPLAY is not set\n"
         "RayTracer: to run it on a virtual display: xvfb-run -a RayTracer 10 3 8\n"
         "RayTracer: RayTracerBatch --fence 10 --leaf 3 --depth 8 -o FILE.png writes the same image without one\n"},
        {"RayTracerDisplayUnreachable", {" 10x", "-1", "+8"}, ":65535", {10, -1, 8},
         "RayTracer: cannot open the X display ':65535'\n"
         "RayTracer: to run it on a virtual display: xvfb-run -a RayTracer 10 -1 8\n"
         "RayTracer: RayTracerBatch --fence 10 --leaf -1 --depth 8 -o FILE.png writes the same image without one\n"},
        {"RayTracerDisplayNameWithEscapes", {}, ":65535\r\x1b[2J", {500, 5, 20},
         "RayTracer: cannot open the X display ':65535\\r\\x1b[2J'\n"
         "RayTracer: to run it on a virtual display: xvfb-run -a RayTracer\n"
         "RayTracer: RayTracerBatch -o FILE.png writes the same image without one\n"},
    };
    for (const auto& c : noDisplay) {
        CHostileCase hostile{c.label, CProgram::rayTracer, c.arguments};
        // Copied out of the local table before the lambda is made. The pointer itself stays good
        // because it names a string literal.
        const char* display = c.display;
        hostile.prepare = [display](CHostileCaseTest&, CChildOptions& o) {
            // For the row without a display name nothing is done here: the test body has already
            // put DISPLAY on the list of variables to unset for each case.
            if (display != nullptr)
                o.environment["DISPLAY"] = display;
        };
        hostile.exitCode = 1;
        hostile.errors = c.errors;
        const CWindowSetting setting = c.setting;
        // checkNoDisplayAdvice needs the fixture for its output file. It runs after the scratch
        // directory's listing has been compared, so the image it makes there does not count as
        // something RayTracer left.
        hostile.check = [setting](CHostileCaseTest& test, const CChildProcess& p) {
            checkNoDisplayAdvice(test, p, setting);
        };
        cases.push_back(hostile);
    }

    // What the user typed comes back escaped, in one line: a terminal obeys none of it.
    const struct {
        // Each row types control bytes or a value past a limit and gives the line that must come
        // back. The folder name is written as two adjacent literals because a hexadecimal escape
        // takes all hexadecimal digits that follow, so "\x9b2J" would not mean the byte 9b
        // followed by 2J.
        const char* label;
        std::vector<std::string> arguments;
        std::string message;
    } echoed[] = {
        {"SizeEndingInCarriageReturn", {"--size", "10x10\r"}, "RayTracerBatch: --size: expected WxH, got '10x10\\r'\n"},
        {"OptionWithTerminalEscapes", {"--\x1b[2J\x1b[31mred"},
         "RayTracerBatch: unknown option '--\\x1b[2J\\x1b[31mred'\n"},
        {"TreeViewSettingTheTitle", {"--tree-view", "\x1b]0;title\a"},
         "RayTracerBatch: --tree-view: expected camera or all, got '\\x1b]0;title\\a'\n"},
        {"NewlineInsideAList", {"--fence", "1\n2"},
         "RayTracerBatch: --fence: expected an integer, a list like 1,2,5 or a range like 1:10 or 0:30:5, got "
         "'1\\n2'\n"},
        {"NewlineInsideAnOptionName", {"--fen\nce"},
         "RayTracerBatch: unknown option '--fen\\nce'; did you mean '--fence'?\n"},
        {"NewlineInAnArgument", {"x\ny"}, "RayTracerBatch: unexpected argument 'x\\ny'\n"},
        {"EightBitControlInAFolderName", withSmall({"--csv", "\x9b" "2J/t.csv"}),
         "RayTracerBatch: --csv: cannot write '\\x9b2J/t.csv': no directory '\\x9b2J'\n"},
        // A fence past the int range is past the fence's own limit, and says that limit.
        {"FenceJustPastInt", {"--fence", "2147483648"},
         "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 2147483648\n"},
        {"FenceRangePastInt", {"--fence", "10:99999999999"},
         "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 99999999999\n"},
    };
    for (const auto& e : echoed) {
        CHostileCase c{e.label, CProgram::batch, e.arguments};
        // The batch tool uses two codes in this table: 2 when the command line or a target is
        // refused before the work, and 1 when the run itself fails. RayTracer's cases expect 1 for
        // both.
        c.exitCode = 2;
        c.errors = e.message;
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_EQ(p.output(), "");
            const std::string& errors = p.errors();
            // Walks over all but the last byte, which is the closing newline. Any other newline,
            // escape, carriage return or byte from 0x7f up fails, so the loop also shows that the
            // message is a single line. An empty stream would skip the loop, but the comparison
            // with errors rejects that.
            for (std::size_t at = 0; at + 1 < errors.size(); ++at)
                EXPECT_TRUE(errors[at] >= 0x20 && errors[at] < 0x7f) << "byte " << at << " of " << errors;
        };
        cases.push_back(c);
    }

    // Scenes, split rules and their numbers that cannot be: refused before anything runs, with a file asked
    // for left unwritten.
    const struct {
        // Each row pairs one bad value with --csv t.csv. The entries of these cases stay empty, so
        // the test body fails if the table file was created before the refusal.
        const char* label;
        // Limits are probed from both sides of the number formats: 1e999 is past a double, while
        // 1e39 fits a double but not a float, whose largest value is about 3.4e38. For the camera,
        // the eye -10,0,-50 is refused as the point looked at without --look-at being given, and
        // -10,9,-50 lies straight above it.
        std::vector<std::string> arguments;
        const char* message;
    } badTreeOptions[] = {
        {"UnknownSplitRule", {"--split", "midpoint,kd", "--csv", "t.csv"},
         "RayTracerBatch: --split: unknown split rule 'kd': expected midpoint or sah"},
        {"EmptySplitRule", {"--split=", "--csv", "t.csv"},
         "RayTracerBatch: --split: unknown split rule '': expected midpoint or sah"},
        {"UnknownScene", {"--scene", "forest", "--csv", "t.csv"},
         "RayTracerBatch: --scene: unknown scene 'forest': expected fence, scatter, clusters or a model file"},
        {"SahCostsTwoNumbers", {"--sah-cost", "1,80", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), "
         "got '1,80'"},
        {"SahCostNotANumber", {"--sah-cost", "1,eighty,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), "
         "got '1,eighty,0.5'"},
        {"SahCostInfinite", {"--sah-cost", "1,1e999,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), "
         "got '1,1e999,0.5'"},
        {"SahIntersectionCostZero", {"--sah-cost", "1,0,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: the intersection cost must be above 0 and at most 1e9, got '0'"},
        {"SahTraversalCostNegative", {"--sah-cost", "-1,80,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: the traversal cost must be 0 to 1e9, got '-1'"},
        {"SahEmptyBonusOne", {"--sah-cost", "1,80,1", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: the empty bonus must be at least 0 and below 1, got '1'"},
        {"UniformRaysNegative", {"--uniform-rays", "-1", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: -1 is out of range (0 to 100000000)"},
        {"UniformRaysTooMany", {"--uniform-rays", "100000001", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: 100000001 is out of range (0 to 100000000)"},
        {"UniformRaysPast64Bits", {"--uniform-rays", "99999999999999999999", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: 99999999999999999999 is out of range (0 to 100000000)"},
        {"UniformRaysNotANumber", {"--uniform-rays", "many", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got 'many'"},
        {"UniformRaysAList", {"--uniform-rays", "1000,2000", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got '1000,2000'"},
        {"UniformRaysARange", {"--uniform-rays", "0:10", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got '0:10'"},
        {"UniformRaysWithAnExponent", {"--uniform-rays", "1e5", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got '1e5'"},
        {"UniformRaysEmpty", {"--uniform-rays=", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got ''"},
        {"UniformRaysWithTerminalEscapes", {"--uniform-rays", "5\x1b[2J", "--csv", "t.csv"},
         "RayTracerBatch: --uniform-rays: expected an integer from 0 to 100000000, got '5\\x1b[2J'"},
        {"UniformRaysWithoutValue", {"--csv", "t.csv", "--uniform-rays"}, "RayTracerBatch: --uniform-rays: missing value"},
        {"SeedNegative", {"--scene", "scatter", "--seed", "-1", "--csv", "t.csv"},
         "RayTracerBatch: --seed: -1 is out of range (0 to 2147483647)"},
        {"SeedPast32Bits", {"--seed", "4294967296", "--csv", "t.csv"},
         "RayTracerBatch: --seed: 4294967296 is out of range (0 to 2147483647)"},
        {"SeedNotANumber", {"--seed", "0x10", "--csv", "t.csv"},
         "RayTracerBatch: --seed: expected an integer (0 to 2147483647), got '0x10'"},
        {"DepthAutoInAList", {"--depth", "auto,20", "--csv", "t.csv"},
         "RayTracerBatch: --depth: auto stands alone (each setting's depth from its object count) and cannot be in "
         "a list, got 'auto,20'"},
        {"DepthAutoAfterAList", {"--depth", "5:7,auto", "--csv", "t.csv"},
         "RayTracerBatch: --depth: auto stands alone (each setting's depth from its object count) and cannot be in "
         "a list, got '5:7,auto'"},
        // Two names of one list: neither silently wins.
        {"CountAndFenceTogether", {"--count", "10", "--fence", "20", "--csv", "t.csv"},
         "RayTracerBatch: --fence and --count: two names for the scene's count; give one of them"},
        {"FenceAndCountTogether", {"--fence=10", "--scene", "scatter", "--count=20", "--csv", "t.csv"},
         "RayTracerBatch: --fence and --count: two names for the scene's count; give one of them"},
        // Costs for a rule that no setting uses.
        {"SahCostWithoutSah", {"--sah-cost", "1,5,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: sets the costs of the sah split rule, and --split has no sah"},
        {"SahCostWithMidpointOnly", {"--split", "midpoint", "--sah-cost", "1,5,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: sets the costs of the sah split rule, and --split has no sah"},
        {"CountTooLarge", {"--scene", "clusters", "--count", "4194305", "--csv", "t.csv"},
         "RayTracerBatch: --count: a count must be at most 4194304, got 4194305"},
        {"UnknownCostRange", {"--cost-range", "global", "--csv", "t.csv"},
         "RayTracerBatch: --cost-range: expected sweep or own, got 'global'"},
        {"CostRangeEmpty", {"--cost-range=", "--csv", "t.csv"},
         "RayTracerBatch: --cost-range: expected sweep or own, got ''"},
        {"CostRangeInCapitals", {"--cost-range", "Own", "--csv", "t.csv"},
         "RayTracerBatch: --cost-range: expected sweep or own, got 'Own'"},
        {"CostRangeWithTerminalEscapes", {"--cost-range", "own\x1b[2J", "--csv", "t.csv"},
         "RayTracerBatch: --cost-range: expected sweep or own, got 'own\\x1b[2J'"},
        {"CostRangeWithoutValue", {"--csv", "t.csv", "--cost-range"}, "RayTracerBatch: --cost-range: missing value"},
        {"SahCostEmptyMiddle", {"--sah-cost", "1,,0.5", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), "
         "got '1,,0.5'"},
        {"EyeTwoNumbers", {"--eye", "1,2", "--csv", "t.csv"},
         "RayTracerBatch: --eye: expected a point X,Y,Z of three finite numbers, got '1,2'"},
        {"LookAtPastTheFloats", {"--look-at", "1,1e39,0", "--csv", "t.csv"},
         "RayTracerBatch: --look-at: expected a point X,Y,Z of three finite numbers, got '1,1e39,0'"},
        {"LightNotANumber", {"--light", "nan,0,0", "--csv", "t.csv"},
         "RayTracerBatch: --light: expected a point X,Y,Z of three finite numbers, got 'nan,0,0'"},
        {"FovZero", {"--fov", "0", "--csv", "t.csv"},
         "RayTracerBatch: --fov: expected degrees above 0 and below 180, got '0'"},
        {"FovHalfATurn", {"--fov", "180", "--csv", "t.csv"},
         "RayTracerBatch: --fov: expected degrees above 0 and below 180, got '180'"},
        {"EyeOnTheLookAtPoint", {"--eye", "-10,0,-50", "--csv", "t.csv"},
         "RayTracerBatch: --eye, --look-at: the eye and the point looked at are the same point"},
        {"ViewStraightDown", {"--eye", "-10,9,-50", "--csv", "t.csv"},
         "RayTracerBatch: --eye, --look-at: the view is straight up or down, where the image has no up"},
        {"ModelViewStraightDown", {"--scene", "fence,/usr/share/assimp/models/PLY/Wuson.ply", "--look-at", "0,0,0", "--eye", "0,30,0", "--csv", "t.csv"},
         "RayTracerBatch: --eye, --look-at: the view is straight up or down, where the image has no up"},
        {"SahCostTrailingComma", {"--sah-cost", "1,80,0.5,", "--csv", "t.csv"},
         "RayTracerBatch: --sah-cost: expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), "
         "got '1,80,0.5,'"},
    };
    for (const auto& c : badTreeOptions) {
        CHostileCase hostile{c.label, CProgram::batch, c.arguments};
        hostile.exitCode = 2;
        hostile.errors = std::string(c.message) + "\n";
        // No table header on standard output: the refusal comes before the sweep starts printing.
        hostile.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(hostile);
    }

    // Model files that cannot be traced: one line naming the file and why, status 2, no output written, and
    // nothing of Assimp's own log.
    const struct {
        // scene is a vector, but the loop below uses its first element alone, as one argument; a
        // list such as "fence,gone.obj" is a single string that the program itself splits.
        const char* label;
        std::vector<std::string> scene;
        std::function<void(CHostileCaseTest&, CChildOptions&)> make;
        // For a row whose make creates a file, that file's name must be listed here, because the
        // test body compares the complete listing. t.csv is in none of the rows, which is how "no
        // output written" is checked.
        std::vector<std::string> made;  // the scratch directory's entries that make left
        std::string message;
        // Has a default so that a row may stop after its message; the row with the huge face count
        // is the one that sets it.
        unsigned needs = nothingSpecial;
    } badModels[] = {
        {"ModelMissing", {"fence,gone.obj"}, {}, {}, "model 'gone.obj': No such file or directory"},
        {"ModelFolder", {"folder.obj"}, [](CHostileCaseTest& t, CChildOptions&) { fs::create_directory(t.file("folder.obj")); },
         {"folder.obj"}, "model 'folder.obj': is a folder"},
        {"ModelWithoutReadPermission", {"locked.obj"},
         [](CHostileCaseTest& t, CChildOptions&) {
             // The text is a valid model with one triangle, so a permission that was not enforced
             // would let the run succeed and fail the case.
             t.write("locked.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
             // The user nobody must be able to enter the scratch directory, or the refusal would
             // come from the folder and not from the file under test.
             fs::permissions(t.directory, fs::perms::owner_all | fs::perms::others_all);
             // Write permission for the owner alone. Nobody can then read the file as nobody, and
             // neither can its owner when the tests run as an ordinary user.
             fs::permissions(t.file("locked.obj"), fs::perms::owner_write);
             t.unprivileged = true;
         },
         {"locked.obj"}, "model 'locked.obj': Permission denied"},
        {"ModelMalformed", {"bad.obj"}, [](CHostileCaseTest& t, CChildOptions&) { t.write("bad.obj", "v 0 0 0\nv 1 0\nf 1 2 9\n"); },
         {"bad.obj"}, "model 'bad.obj': Assimp cannot read it: OBJ: vertex index out of range"},
        {"ModelWithoutFaces", {"/usr/share/assimp/models/PLY/pond.0.ply"}, {}, {},
         "model '/usr/share/assimp/models/PLY/pond.0.ply': no faces: 70051 points and 0 lines, no triangle"},
        {"ModelEmpty", {"empty.obj"}, [](CHostileCaseTest& t, CChildOptions&) { t.write("empty.obj", ""); }, {"empty.obj"},
         "model 'empty.obj': the file is empty"},
        {"ModelOfAnotherKind", {"/usr/share/assimp/models/OBJ/SpiderTex.jpg"}, {}, {},
         "model '/usr/share/assimp/models/OBJ/SpiderTex.jpg': Assimp cannot read it: No suitable reader found for "
         "the file format of file \"/usr/share/assimp/models/OBJ/SpiderTex.jpg\"."},
        {"ModelNotFinite", {"nan.obj"},
         [](CHostileCaseTest& t, CChildOptions&) {
             // The first face uses the vertex with nan and the second the one with inf, while the
             // other vertices are plain. Both triangles are dropped, which gives the count of 2
             // non-finite and 0 degenerate ones in the message.
             t.write("nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nv 0 inf 0\nf 1 2 3\nf 2 3 4\n");
         },
         {"nan.obj"}, "model 'nan.obj': no triangle left: 0 degenerate and 2 non-finite triangles dropped"},
        {"ModelPathWithACommaInAList", {"fence,a,b.obj"},
         [](CHostileCaseTest& t, CChildOptions&) { t.write("a,b.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); }, {"a,b.obj"},
         "unknown scene 'a': expected fence, scatter, clusters or a model file"},
        {"ModelWithAHugeFaceCount", {"huge.off"},
         [](CHostileCaseTest& t, CChildOptions&) {
             // The header announces 4000000000 faces although one follows, so a reader that sizes
             // its memory by the header asks for far more than there is. The message expected
             // relies on that request throwing std::bad_alloc, hence plainAllocator.
             t.write("huge.off", "OFF\n3 4000000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
         },
         {"huge.off"}, "model 'huge.off': Assimp ran out of memory reading it", plainAllocator},
        {"ModelNameWithTerminalEscapes", {"\x1b[2Jx.obj"}, {}, {},
         "model '\\x1b[2Jx.obj': No such file or directory"},
    };
    for (const auto& m : badModels) {
        CHostileCase c{m.label, CProgram::batch, withSmall({"--scene", m.scene[0], "--csv", "t.csv"}), m.needs};
        const auto make = m.make;
        // Rows that need no file leave make empty, and prepare is then left empty too; the test
        // body tests for that before it calls.
        if (make)
            c.prepare = make;
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --scene: " + m.message + "\n";
        c.entries = m.made;
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }

    // Targets that are not regular files: written in place.
    {
        // A program that wrote a temporary and renamed it over the target would, when run as root,
        // replace the device by a regular file. The check therefore looks at the type of /dev/null
        // after the run and not at its contents.
        CHostileCase c{"DevNull", CProgram::batch, withSmall({"--png", "/dev/null", "--csv", "/dev/null"})};
        c.check = [](CHostileCaseTest&, const CChildProcess&) {
            struct stat status;
            ASSERT_EQ(stat("/dev/null", &status), 0);
            EXPECT_TRUE(S_ISCHR(status.st_mode));
        };
        cases.push_back(c);
    }
    {
        // Two leaf sizes make two settings, which gives a table of two rows. Standard output then
        // carries two things, and the check splits them at the CSV's first heading: the table for
        // people must stand before it and the CSV must run to the end.
        CHostileCase c{"CsvToStandardOutput", CProgram::batch, withSmall({"--leaf", "1,2", "--csv", "/dev/stdout"})};
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            // The table, then the CSV after it.
            const std::size_t csv = p.output().find("panels,leaf_size");
            ASSERT_NE(csv, std::string::npos) << p.output();
            EXPECT_THAT(p.output().substr(0, csv), StartsWith(" panels  leaf"));
            expectCsvRows(p.output().substr(csv), 2);
        };
        cases.push_back(c);
    }
    {
        // /dev/full can be opened for writing, but each write to it fails with "No space left on
        // device". The error thus shows up while the output is written, which is why the code is 1
        // and not the 2 of a target refused beforehand.
        CHostileCase c{"FullDevice", CProgram::batch, withSmall({"--csv", "/dev/full"})};
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --csv: cannot write '/dev/full': No space left on device\n";
        cases.push_back(c);
    }
    {
        CHostileCase c{"Fifo", CProgram::batch, withSmall({"--leaf", "1,2", "--csv", "pipe"})};
        // Filled by during and read by check. The case and its callbacks are copied into
        // GoogleTest's list, so a string held by value would be a different one in each lambda;
        // the shared pointer gives both the same one.
        auto received = std::make_shared<std::string>();
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            ASSERT_EQ(mkfifo(t.file("pipe").c_str(), 0600), 0);
        };
        // Read without blocking: a program that replaced the FIFO would never open it.
        c.during = [received](CHostileCaseTest& t, CChildProcess& p) {
            // With O_NONBLOCK the reading end opens at once even if there is no writer yet. A
            // blocking open would wait for the program, and for ever if the program never opened
            // the pipe.
            const int fd = open(t.file("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The loop ends only on an empty read made after the process was seen to have ended.
            // Say the program writes its last bytes and exits between a read and the call of
            // running(): running becomes false, one more read fetches those bytes, and the next
            // empty one leaves the loop.
            for (bool running = true;;) {
                char buffer[4096];
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got > 0) {
                    received->append(buffer, std::size_t(got));
                    continue;
                }
                if (!running)
                    break;
                // An empty read alone does not mean the end: read gives 0 while no writer has the
                // pipe open and -1 while a writer has it open without data. Whether the process
                // still runs is what decides.
                running = p.running();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            close(fd);
        };
        c.entries = {"pipe"};
        // The pipe must still be a pipe, and must have received the header and both rows.
        c.check = [received](CHostileCaseTest& t, const CChildProcess&) {
            expectCsvRows(*received, 2);
            EXPECT_TRUE(fs::is_fifo(t.file("pipe")));
        };
        cases.push_back(c);
    }

    // Symlinks: followed, and the file they name replaced.
    {
        // Renaming a finished file over link.csv itself would turn the link into a regular file
        // and leave data/table.csv old. So the check asks for both: the link is still a link, and
        // the new rows are in the file behind it.
        CHostileCase c{"SymlinkToAFile", CProgram::batch, withSmall({"--leaf", "1,2", "--csv", "link.csv"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            t.write("data/table.csv", oldContents);
            t.symlink("data/table.csv", "link.csv");
        };
        c.entries = {"data", "data/table.csv", "link.csv"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_TRUE(fs::is_symlink(t.file("link.csv")));
            expectCsvRows(t.contents(t.file("data/table.csv")), 2);
        };
        cases.push_back(c);
    }
    {
        // The link points to a name that does not exist yet. The image has to appear under that
        // name, made.png, with the link left as it was.
        CHostileCase c{"SymlinkToNoFileYet", CProgram::batch, withSmall({"--png", "link.png"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) { t.symlink("made.png", "link.png"); };
        c.entries = {"link.png", "made.png"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_TRUE(fs::is_symlink(t.file("link.png")));
            EXPECT_EQ(pngFileProblem(t.file("made.png")), "");
        };
        cases.push_back(c);
    }

    // Two outputs on one file: refused before any work.
    const struct {
        // One file reached by the same name, by a name with ./ in front, and through a link.
        // Comparing the texts of the names would catch just the first, so the rows show that the
        // files themselves are compared.
        const char* label;
        const char* png;
        const char* csv;
        const char* message;
    } duplicates[] = {
        {"TwoOutputsOneFile", "same", "same", "RayTracerBatch: --csv: cannot write 'same': --png writes the same file\n"},
        {"TwoOutputsOneFileDotSlash", "same", "./same", "RayTracerBatch: --csv: cannot write './same': --png writes the same file\n"},
        {"TwoOutputsOneFileThroughSymlink", "alias", "same", "RayTracerBatch: --csv: cannot write 'same': --png writes the same file\n"},
    };
    for (const auto& d : duplicates) {
        CHostileCase c{d.label, CProgram::batch, withSmall({"--leaf", "1,2", "--png", d.png, "--csv", d.csv})};
        // Both names are made for all three rows, so alias is among the entries even where the
        // command does not use it. The old file must keep its contents, as the refusal comes
        // before any output is opened for good.
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            t.write("same", oldContents);
            t.symlink("same", "alias");
        };
        c.exitCode = 2;
        c.errors = d.message;
        c.entries = {"alias", "same"};
        c.intact = {"same"};
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }

    // A report folder is the run's alone: an earlier report's files that this run does not
    // write go, and a folder of other files is refused before work.
    const struct {
        // The two lists draw the line between a report's names and others.
        // clusters-s10-l5-d20-image.png fits the pattern and goes; difference.png lacks the ending
        // of a difference picture, f10-l5-d20-image.jpg has another extension, and
        // fence-f10-l5-d20-image.png puts a scene name where the fence's files have none, so these
        // stay.
        const char* label;
        std::vector<std::string> stale;   // an earlier report's files that this run does not write
        std::vector<std::string> others;  // no report's, though some look alike
    } earlierReports[] = {
        {"ReportOverAnEarlierReport", {"plot.png", "f10-l1-d20-image.png", "f10-l1-d20-tree-cells.csv"}, {"notes.txt"}},
        {"ReportOverAnEarlierReportOfOtherScenesAndRules",
         {"clusters-s10-l5-d20-image.png", "scatter-s2000-l5-d20-sah-tree.png", "f10-l5-d20-sah-leafs.csv",
          "difference-leafs.png", "difference-tests.csv",
          // named as versions before the squares' own letter named them
          "clusters-f10-l5-d20-image.png", "scatter-f2000-l5-d20-sah-tree.png"},
         {"clusters-notes.png", "difference.png", "fence-f10-l5-d20-image.png", "f10-l5-d20-image.jpg",
          "f10-l5-d20-sah-notes.csv"}},
    };
    for (const auto& e : earlierReports) {
        CHostileCase c{e.label, CProgram::batch, withSmall({"--leaf", "5", "--report", "r"})};
        const std::vector<std::string> stale = e.stale;
        const std::vector<std::string> others = e.others;
        c.prepare = [stale, others](CHostileCaseTest& t, CChildOptions&) {
            // This page with its generator line is what makes the folder an earlier report. The
            // case ReportIntoAFolderOfOtherFiles has no such page, and there the same option is
            // refused.
            t.write("r/index.html", "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                    "<meta name=\"generator\" content=\"RayTracerBatch report\">\n");
            for (const std::string& name : stale)
                t.write("r/" + name, oldContents);
            for (const std::string& name : others)
                t.write("r/" + name, oldContents);
        };
        // One setting, so one tag: fence 10, leaf 5 and depth 20, the depth being the default
        // since the command does not give one. There is no plot.png here, although the stale list
        // holds one: a single setting leaves nothing to plot, and the old plot has to go.
        c.entries = {"r", "r/f10-l5-d20-image.png", "r/f10-l5-d20-leafs.csv", "r/f10-l5-d20-leafs.png",
                     "r/f10-l5-d20-tests.csv", "r/f10-l5-d20-tests.png", "r/f10-l5-d20-tree-cells.csv",
                     "r/f10-l5-d20-tree.png", "r/index.html"};
        for (const std::string& name : others) {
            // A file that is not the report's must be both present and unchanged, so it goes into
            // both lists.
            c.entries.push_back("r/" + name);
            c.intact.push_back("r/" + name);
        }
        // The listing is compared in sorted order, and the names just added came in the order of
        // the table.
        std::sort(c.entries.begin(), c.entries.end());
        cases.push_back(c);
    }
    {
        // Over an earlier sweep: this sweep's every setting keeps its files, the others' go.
        CHostileCase c{"SweepReportOverAnEarlierSweep", CProgram::batch, withSmall({"--leaf", "1,5", "--report", "r"})};
        // The seeded names are of two kinds: files of settings that this sweep does not have, such
        // as f10-l2-d20-image.png, must vanish, while f10-l5-d20-tests.png and plot.png belong to
        // this sweep as well and must be there afterwards.
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("r/index.html", "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                    "<meta name=\"generator\" content=\"RayTracerBatch report\">\n");
            for (const char* name : {"f10-l2-d20-image.png", "f10-l5-d19-leafs.csv", "f10-l1-d20-sah-tree.png",
                                     "f10-l5-d20-tests.png", "plot.png"})
                t.write(std::string("r/") + name, oldContents);
            t.write("r/notes.txt", oldContents);
            // The report of a sweep contains a plot. The fake copies a whole image, so the case
            // does not depend on an installed gnuplot.
            t.copyingGnuplot(o, t.wholePng().size());
        };
        // Four fixed entries and seven files for each of the two tags make 18. The tree's cells
        // are listed with the pictures because the report writes them too.
        c.entries = {"r", "r/index.html", "r/notes.txt", "r/plot.png"};
        for (const char* tag : {"f10-l1-d20", "f10-l5-d20"})
            for (const char* ending : {"-image.png", "-leafs.csv", "-leafs.png", "-tests.csv", "-tests.png",
                                       "-tree-cells.csv", "-tree.png"})
                c.entries.push_back(std::string("r/") + tag + ending);
        std::sort(c.entries.begin(), c.entries.end());
        c.intact = {"r/notes.txt"};
        cases.push_back(c);
    }
    {
        CHostileCase c{"ReportIntoAFolderOfOtherFiles", CProgram::batch, withSmall({"--report", "r"})};
        // thesis.tex stands alone, with no report page beside it. The folder is refused as a
        // whole, and the file must come through untouched.
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) { t.write("r/thesis.tex", oldContents); };
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --report: 'r' holds other files and no earlier report; name a new or empty "
                   "folder\n";
        c.entries = {"r", "r/thesis.tex"};
        c.intact = {"r/thesis.tex"};
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }

    // Names made from others (pictures' companions, each setting's own) against every other output:
    // refused before any work exactly when two are the same file.
    const struct {
        // A prefix p stands for names such as p-leafs.csv and p-tests.png, and t.png brings
        // t-cells.csv with it. With more than one setting the tag goes in between, as in
        // p-f10-l2-d20-tests.png. The rows aim another option at one of these made names, often at
        // a later setting's, so checking the first setting alone would miss it.
        const char* label;
        std::vector<std::string> arguments;
        // Compared with the end of the error stream, so the two rows with overlong names can give
        // the tail of the message and leave out the long name itself.
        const char* message;
    } derivedDuplicates[] = {
        {"CostCountsAndTheTable", {"--cost-image", "p", "--csv", "p-leafs.csv"},
         "RayTracerBatch: --cost-image: cannot write 'p-leafs.csv': --csv writes the same file\n"},
        {"TreeCellsAndTheTable", {"--tree-image", "t.png", "--csv", "t-cells.csv"},
         "RayTracerBatch: --tree-image: cannot write 't-cells.csv': --csv writes the same file\n"},
        {"CostPictureAndTreePicture", {"--cost-image", "p", "--tree-image", "p-tests.png"},
         "RayTracerBatch: --tree-image: cannot write 'p-tests.png': --cost-image writes the same file\n"},
        {"SweptCostPictureAndTheImage", {"--leaf", "1,2", "--cost-image", "p", "-o", "p-f10-l2-d20-tests.png"},
         "RayTracerBatch: --cost-image: cannot write 'p-f10-l2-d20-tests.png': -o writes the same file\n"},
        {"CostTimeAndTheTable", {"--cost-image", "p", "--csv", "p-time.csv"},
         "RayTracerBatch: --cost-image: cannot write 'p-time.csv': --csv writes the same file\n"},
        {"SweptCostTimePictureAndTheImage", {"--leaf", "1,2", "--cost-image", "p", "-o", "p-f10-l1-d20-time.png"},
         "RayTracerBatch: --cost-image: cannot write 'p-f10-l1-d20-time.png': -o writes the same file\n"},
        {"ReportPageAndTheTable", {"--report", "r", "--csv", "r/index.html"},
         "RayTracerBatch: --report: cannot write 'r/index.html': --csv writes the same file\n"},
        {"TableInAReportFolderYetToBeMade", {"--report", "new", "--csv", "new/f10-l5-d20-tree-cells.csv"},
         "RayTracerBatch: --csv: cannot write 'new/f10-l5-d20-tree-cells.csv': no directory 'new'\n"},
        {"SweptSceneCostPictureAndTheImage",
         {"--scene", "fence,clusters", "--cost-image", "p", "-o", "p-clusters-s10-l5-d20-tests.png"},
         "RayTracerBatch: --cost-image: cannot write 'p-clusters-s10-l5-d20-tests.png': -o writes the same file\n"},
        // sah's own leaf and depth name its files: 11 objects, leaf 1, depth round(8 + 1.3 log2 11).
        {"SweptRuleTreeCellsAndTheTable",
         {"--split", "midpoint,sah", "--tree-image", "t.png", "--csv", "t-f10-l1-d12-sah-cells.csv"},
         "RayTracerBatch: --tree-image: cannot write 't-f10-l1-d12-sah-cells.csv': --csv writes the same file\n"},
        {"ReportsDifferenceAndTheTable",
         {"--leaf", "1,2", "--diff-image", "d", "--report", "r", "--csv", "r/difference-tests.csv"},
         "RayTracerBatch: --report: cannot write 'r/difference-tests.csv': --csv writes the same file\n"},
        // A value given twice makes two settings of one tag.
        {"SweptLeafGivenTwice", {"--leaf", "2,2", "--cost-image", "p"},
         "RayTracerBatch: --cost-image: cannot write 'p-f10-l2-d20-leafs.png': --cost-image writes the same file\n"},
        {"SweptRuleGivenTwice", {"--split", "sah,sah", "--tree-image", "t.png"},
         "RayTracerBatch: --tree-image: cannot write 't-f10-l1-d12-sah.png': --tree-image writes the same file\n"},
        {"SweptNameTooLong", {"--leaf", "1,2", "--cost-image", std::string(240, 'n')},
         "File name too long\n"},
        // 255 characters for the first setting's names, 261 for the second's.
        {"SweptLaterNameTooLong", {"--leaf", "1,1000000", "--cost-image", std::string(234, 'n')},
         "-f10-l1000000-d20-leafs.png': File name too long\n"},
    };
    for (const auto& d : derivedDuplicates) {
        CHostileCase c{d.label, CProgram::batch, withSmall(d.arguments)};
        // The folder r is made for all rows, used or not, and must still be empty at the end. The
        // row that names the folder new depends on that one not existing.
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) { fs::create_directory(t.directory / "r"); };
        c.exitCode = 2;
        c.errors = d.message;
        c.entries = {"r"};
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }
    // A later setting's name that the folder holds already: as a directory, or a link to another output.
    {
        CHostileCase c{"SweptNameTakenByADirectory", CProgram::batch, withSmall({"--leaf", "1,2", "--cost-image", "p"})};
        // The name belongs to the second setting, leaf 2. Finding it only when that setting is
        // written would waste the first one's work, so it must be reported with code 2 before the
        // run.
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) { fs::create_directory(t.directory / "p-f10-l2-d20-tests.png"); };
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --cost-image: cannot write 'p-f10-l2-d20-tests.png': it is a directory\n";
        c.entries = {"p-f10-l2-d20-tests.png"};
        cases.push_back(c);
    }
    {
        CHostileCase c{"SweptNameLinkedToTheTable", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--cost-image", "p", "--csv", "t.csv"})};
        // The names differ, but the link leads to the table. The clash is visible only by
        // following the link, and the old table must be intact afterwards, which shows that
        // nothing was written through it.
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            t.write("t.csv", oldContents);
            t.symlink("t.csv", "p-f10-l2-d20-leafs.csv");
        };
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --cost-image: cannot write 'p-f10-l2-d20-leafs.csv': --csv writes the same file\n";
        c.entries = {"p-f10-l2-d20-leafs.csv", "t.csv"};
        c.intact = {"t.csv"};
        cases.push_back(c);
    }
    {
        // Each setting's cost pictures carry its tag; the difference's do not, and it has no time.
        CHostileCase c{"CostAndDifferenceOnOnePrefix", CProgram::batch,
                       {"--size", "30x20", "--fence", "5,6", "--cost-image", "p", "--diff-image", "p"}};
        // The empty string stands for the difference pictures, which have no tag. They skip the
        // two time files, so there are 4 names for them and 6 for each of the two settings, 16 in
        // all, and no two are equal although both options use the prefix p.
        for (const char* setting : {"", "-f5-l5-d20", "-f6-l5-d20"})
            for (const char* file : {"-leafs.csv", "-leafs.png", "-tests.csv", "-tests.png", "-time.csv", "-time.png"})
                if (*setting != '\0' || std::string(file).find("time") == std::string::npos)
                    c.entries.push_back(std::string("p") + setting + file);
        std::sort(c.entries.begin(), c.entries.end());
        cases.push_back(c);
    }
    {
        // Every file written is named, the ones made from a prefix too.
        CHostileCase c{"EveryFileIsNamed", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--cost-image", "c", "--tree-image", "t.png", "--csv", "t.csv",
                                  "--png", "i.png"})};
        // Each setting has six cost files, a tree picture and its cells; with i.png and t.csv that
        // makes 2 x 8 + 2 = 18 names. The list serves twice: as the expected listing and as the
        // expected messages.
        for (const char* setting : {"-f10-l1-d20", "-f10-l2-d20"}) {
            for (const char* file : {"-leafs.csv", "-leafs.png", "-tests.csv", "-tests.png", "-time.csv", "-time.png"})
                c.entries.push_back(std::string("c") + setting + file);
            c.entries.push_back(std::string("t") + setting + ".png");
            c.entries.push_back(std::string("t") + setting + "-cells.csv");
        }
        c.entries.insert(c.entries.end(), {"i.png", "t.csv"});
        std::sort(c.entries.begin(), c.entries.end());
        const std::vector<std::string> written = c.entries;
        c.check = [written](CHostileCaseTest&, const CChildProcess& p) {
            std::vector<std::string> named;
            // Each line of the error stream must announce a file. The image's line also gives its
            // size, which is taken off before the comparison. Both lists are sorted, so the order
            // of writing is free, but a file announced twice or not at all makes the lists differ.
            for (const std::string& line : textLines(p.errors())) {
                ASSERT_THAT(line, StartsWith("RayTracerBatch: wrote "));
                const std::string name = line.substr(std::strlen("RayTracerBatch: wrote "));
                named.push_back(name == "i.png (30x20)" ? "i.png" : name);
            }
            std::sort(named.begin(), named.end());
            EXPECT_EQ(named, written);
        };
        cases.push_back(c);
    }

    // "-" is standard output for one output; the run's text then goes to the error stream.
    {
        // Standard output must hold the image and nothing else, since one stray line of text would
        // spoil the PNG. The run's text has to go to the error stream, and textOnErrors tells the
        // test body not to ask for the program's name at the start of each line there.
        CHostileCase c{"ImageToStandardOutput", CProgram::batch, withSmall({"-o", "-"})};
        c.errors = "RayTracerBatch: wrote standard output (30x20)\n";
        c.textOnErrors = true;
        c.check = [](CHostileCaseTest& t, const CChildProcess& p) {
            // pngFileProblem reads a file, so the captured bytes are first written to one among
            // the tools.
            std::ofstream(t.tools / "out.png", std::ios::binary) << p.output();
            EXPECT_EQ(pngFileProblem((t.tools / "out.png").string()), "");
            EXPECT_THAT(p.errors(), StartsWith("Building BSP tree with 11 objects\n"));
            EXPECT_THAT(p.errors(), HasSubstr("NumShadeRays = 600"));
        };
        cases.push_back(c);
    }
    {
        // The same exchange for a table: the CSV alone on standard output, where a program reading
        // it would expect it, and the table for people at the start of the error stream.
        CHostileCase c{"TableToStandardOutput", CProgram::batch, withSmall({"--leaf", "1,2", "--csv", "-"})};
        c.errors = "RayTracerBatch: wrote standard output\n";
        c.textOnErrors = true;
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            expectCsvRows(p.output(), 2);
            EXPECT_THAT(p.errors(), StartsWith(" panels  leaf"));
        };
        cases.push_back(c);
    }
    // Standard output counts as one target under both of its names, "-" and /dev/stdout, and
    // options that write several files cannot use it. The other rows have an extension that does
    // not tell a format, which is refused here before a picture is computed.
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        const char* message;
    } standardOutputRefused[] = {
        {"TwoOutputsOnStandardOutput", {"-o", "-", "--csv", "-"},
         "RayTracerBatch: --csv: cannot write '-': -o writes standard output\n"},
        {"StandardOutputByTwoNames", {"--png", "-", "--csv", "/dev/stdout"},
         "RayTracerBatch: --csv: cannot write '/dev/stdout': --png writes standard output\n"},
        {"StandardOutputForSeveralFiles", {"--cost-image", "-"},
         "RayTracerBatch: --cost-image: writes several files, so it cannot write standard output ('-')\n"},
        {"PlotOfUnknownFormat", {"--leaf", "1,2", "--plot", "p.jpg"},
         "RayTracerBatch: --plot: cannot tell the plot format of 'p.jpg': use a name ending in .png, .svg or .pdf\n"},
        {"TreePictureOfUnknownFormat", {"--tree-image", "t.jpg"},
         "RayTracerBatch: --tree-image: cannot tell the image format of 't.jpg': use a name ending in .png or .ppm, "
         "or with no extension\n"},
        {"CostPicturesOfUnknownFormat", {"--cost-image", "c.gif"},
         "RayTracerBatch: --cost-image: cannot tell the image format of 'c.gif': use a name ending in .png or .ppm, "
         "or with no extension\n"},
        {"DifferencePicturesOfUnknownFormat", {"--fence", "5,6", "--diff-image", "d.gif"},
         "RayTracerBatch: --diff-image: cannot tell the image format of 'd.gif': use a name ending in .png or .ppm, "
         "or with no extension\n"},
        {"ReportOnStandardOutput", {"--report", "-"},
         "RayTracerBatch: --report: writes several files, so it cannot write standard output ('-')\n"},
        {"PlotAndImageOnStandardOutput", {"-o", "-", "--leaf", "1,2", "--plot", "-"},
         "RayTracerBatch: --plot: cannot write '-': -o writes standard output\n"},
    };
    for (const auto& r : standardOutputRefused) {
        CHostileCase c{r.label, CProgram::batch, withSmall(r.arguments)};
        c.exitCode = 2;
        c.errors = r.message;
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }

    // --quiet: errors only.
    {
        CHostileCase c{"Quiet", CProgram::batch, withSmall({"--quiet", "--leaf", "1,2", "--csv", "t.csv"})};
        c.entries = {"t.csv"};
        // The test body accepts anything in front of the expected ending and does not look at a
        // run's standard output by itself, so silence has to be checked here on both streams.
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_EQ(p.output(), "");
            EXPECT_EQ(p.errors(), "");
        };
        cases.push_back(c);
    }
    {
        CHostileCase c{"QuietStillSaysWhatFailed", CProgram::batch, withSmall({"-q", "--csv", "/dev/full"})};
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --csv: cannot write '/dev/full': No space left on device\n";
        // The whole error stream is compared again, because the general check would also pass if
        // progress lines stood before the message.
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_EQ(p.output(), "");
            EXPECT_EQ(p.errors(), "RayTracerBatch: --csv: cannot write '/dev/full': No space left on device\n");
        };
        cases.push_back(c);
    }

    // Each picture's format follows its name's extension, in either case.
    {
        CHostileCase c{"PicturesAsPpm", CProgram::batch, withSmall({"--tree-image", "t.ppm", "--cost-image", "c.PPM"})};
        // The extension keeps the case in which it was typed, and the counts beside the pictures
        // stay .csv. Capitals sort before small letters, so c-leafs.PPM comes before c-leafs.csv
        // in this list.
        c.entries = {"c-leafs.PPM", "c-leafs.csv", "c-tests.PPM", "c-tests.csv", "c-time.PPM", "c-time.csv",
                     "t-cells.csv", "t.ppm"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            // A binary PPM starts with "P6" and a newline. Looking at the first bytes shows that
            // the format itself followed the name, which the name alone would not.
            for (const char* name : {"c-leafs.PPM", "c-tests.PPM", "t.ppm"})
                EXPECT_EQ(t.contents(t.file(name)).compare(0, 3, "P6\n"), 0) << name;
        };
        cases.push_back(c);
    }
    {
        // A difference needs two settings, here fences of 5 and 6. The extension is taken off the
        // given name and put back after each ending, so d.ppm yields d-leafs.ppm and d-tests.ppm.
        CHostileCase c{"DifferenceAsPpm", CProgram::batch, {"--size", "30x20", "--fence", "5,6", "--diff-image", "d.ppm"}};
        c.entries = {"d-leafs.csv", "d-leafs.ppm", "d-tests.csv", "d-tests.ppm"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            for (const char* name : {"d-leafs.ppm", "d-tests.ppm"})
                EXPECT_EQ(t.contents(t.file(name)).compare(0, 3, "P6\n"), 0) << name;
        };
        cases.push_back(c);
    }
    // --depth auto names each setting's files by the depth it chose: 12 for 11 objects, 20 for 501.
    {
        CHostileCase c{"DepthAutoNamesTheChosenDepths", CProgram::batch,
                       {"--size", "30x20", "--fence", "10,500", "--depth", "auto", "--cost-image", "p", "--tree-image",
                        "t.png", "--csv", "t.csv"}};
        // The tags carry the numbers 12 and 18 that were chosen, not the word auto. The depth
        // column of the CSV is checked for the same two numbers below, so the names and the table
        // have to agree.
        for (const char* tag : {"f10-l5-d12", "f500-l5-d18"}) {
            for (const char* file : {"-leafs.csv", "-leafs.png", "-tests.csv", "-tests.png", "-time.csv", "-time.png"})
                c.entries.push_back(std::string("p-") + tag + file);
            c.entries.push_back(std::string("t-") + tag + "-cells.csv");
            c.entries.push_back(std::string("t-") + tag + ".png");
        }
        c.entries.push_back("t.csv");
        std::sort(c.entries.begin(), c.entries.end());
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            const std::vector<std::string> csv = textLines(t.contents(t.file("t.csv")));
            ASSERT_EQ(csv.size(), 3u);
            EXPECT_EQ(csvField(csv[0], csv[1], "depth"), "12");
            EXPECT_EQ(csvField(csv[0], csv[2], "depth"), "18");
        };
        cases.push_back(c);
    }
    {
        // The names checked before the run are those of the chosen depths.
        CHostileCase c{"DepthAutoNameTakenByTheImage", CProgram::batch,
                       {"--size", "30x20", "--fence", "10,500", "--depth", "auto", "--cost-image", "p", "-o",
                        "p-f500-l5-d18-tests.png"}};
        // The image is given the name of the second setting's picture, depth 18 included. The
        // refusal with code 2 shows that the depths are worked out before the names are checked
        // and before anything is built.
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --cost-image: cannot write 'p-f500-l5-d18-tests.png': -o writes the same file\n";
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }
    {
        CHostileCase c{"SweptPictureWithCapitalExtension", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--tree-image", "T.PNG"})};
        // The tag goes in front of the extension, which stays in capitals, while the cells have
        // their own .csv. '-' sorts before '.', so the cells come first for each setting.
        c.entries = {"T-f10-l1-d20-cells.csv", "T-f10-l1-d20.PNG", "T-f10-l2-d20-cells.csv", "T-f10-l2-d20.PNG"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_EQ(pngFileProblem(t.file("T-f10-l1-d20.PNG")), "");
        };
        cases.push_back(c);
    }
    for (const char* plot : {"p.svg", "p.PDF"}) {
        // The character after "p." tells the two names apart: 's' for the svg, 'P' for the PDF in
        // capitals.
        CHostileCase c{plot[2] == 's' ? "PlotAsSvg" : "PlotAsPdf", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--plot", plot})};
        c.prepare = [](CHostileCaseTest&, CChildOptions&) {
            // The real gnuplot draws here, unlike in the cases with a fake one. Skipping inside
            // this lambda leaves the lambda alone; the test body then sees that the test is marked
            // as skipped and returns before it starts the program.
            if (!fs::exists("/usr/bin/gnuplot"))
                GTEST_SKIP() << "needs gnuplot";
        };
        c.entries = {plot};
        const std::string name = plot;
        c.check = [name](CHostileCaseTest& t, const CChildProcess&) {
            if (name == "p.svg") {
                // An SVG is text, so an axis label can be looked for as well, which shows that the
                // plot has its content. For the PDF the check stops at the file being whole.
                EXPECT_EQ(svgFileProblem(t.file(name)), "");
                EXPECT_NE(t.contents(t.file(name)).find("leaf visits per ray"), std::string::npos);
            } else {
                EXPECT_EQ(pdfFileProblem(t.file(name)), "");
            }
        };
        cases.push_back(c);
    }
    const struct {
        const char* label;
        const char* plot;
        // A format string for the shell's printf and not the final bytes: the doubled backslash
        // leaves \n for printf to turn into a newline, and %% comes out as one %.
        const char* written;
    } shortPlots[] = {
        {"GnuplotWritesHalfAnSvg", "p.svg", "<?xml version=\"1.0\"?>\\n<svg width=\"1500\""},
        {"GnuplotWritesHalfAPdf", "p.pdf", "%%PDF-1.5\\n1 0 obj\\n"},
    };
    for (const auto& h : shortPlots) {
        CHostileCase c{h.label, CProgram::batch, withSmall({"--leaf", "1,2", "--plot", h.plot})};
        const std::string written = h.written;
        const std::string plot = h.plot;
        c.prepare = [written, plot](CHostileCaseTest& t, CChildOptions& o) {
            t.write(plot, oldContents);
            // The fake ends with code 0 after writing a beginning without an end. The exit code
            // says success, so the cut can be noticed only by looking at the file.
            t.fakeGnuplot(o, "out=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\")\nprintf '" + written + "' > \"$out\"\n");
        };
        c.exitCode = 1;
        c.errors = std::string("RayTracerBatch: --plot: cannot write '") + h.plot +
                   "': gnuplot's image is not whole: the image is cut short; no plot written\n";
        c.entries = {h.plot};
        c.intact = {h.plot};
        cases.push_back(c);
    }

    // The plot's name becomes a folder while gnuplot draws: the rename fails, and the run says so and
    // ends (it once waited forever for the lock it held, and no stop signal could end it), leaving the
    // folder as it was and no temporary.
    {
        CHostileCase c{"PlotTargetBecomesAFolderWhilePlotting", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--plot", "p.png"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            // Everything relative in the script is resolved in the scratch directory, where the
            // program runs, so the script's p.png is the plot's target. The image is written first
            // and is whole, which leaves the exchange of the target for a folder as the one thing
            // that goes wrong.
            t.write("p.png", oldContents);
            t.wholePng();
            t.fakeGnuplot(o, "out=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\")\ncat '" +
                                 (t.tools / "whole.png").string() + "' > \"$out\"\n"
                                 "rm p.png && mkdir p.png && echo kept > p.png/kept\n");
        };
        // The failure this case watches for is a wait without end, so it is given less time than
        // the others.
        c.timeLimit = CTimeout(30000);
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: cannot write 'p.png': Is a directory; no plot written\n";
        // The file inside the folder shows that the folder was left alone, and the complete
        // listing would also show a temporary left beside it.
        c.entries = {"p.png", "p.png/kept"};
        cases.push_back(c);
    }

    // A full disk under the plot: gnuplot's image stops short where the disk filled, whether gnuplot then
    // exits 0 or fails, and the message gives that cause; its temporary goes and the old plot stays.
    const struct {
        // Each row runs the same script and differs in its last line. Whether gnuplot reports its
        // failure or hides it, the message must give the full disk as the reason, not "gnuplot
        // failed" or "not whole".
        const char* label;
        const char* exit;
    } fullPlots[] = {{"PlotOnAFullFileSystem", "exit 0"}, {"PlotOnAFullFileSystemGnuplotFails", "exit 1"}};
    for (const auto& f : fullPlots) {
        CHostileCase c{f.label, CProgram::batch, withSmall({"--leaf", "1,2", "--plot", "small/p.png"}), mountNamespace};
        const std::string exit = f.exit;
        c.prepare = [exit](CHostileCaseTest& t, CChildOptions& o) {
            // The mount comes first; the old plot written after it lands in the small file system,
            // where a file written earlier would have been covered up.
            if (!t.mountTmpfs("small", "size=32k"))
                GTEST_SKIP() << "needs a mount namespace of its own (CAP_SYS_ADMIN) for a small file system";
            t.write("small/p.png", oldContents);
            // Writes the eight bytes that begin a PNG and then tries to add 100000 more, which
            // cannot fit into 32 KiB. The error text of head is thrown away so that it does not
            // mix with the messages under test.
            t.fakeGnuplot(o, "out=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\")\nprintf '\\211PNG\\r\\n\\032\\n' > \"$out\"\n"
                             "head -c 100000 /dev/zero >> \"$out\" 2>/dev/null\n" + exit + "\n");
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: cannot write 'small/p.png': No space left on device; no plot written\n";
        c.entries = {"small", "small/p.png"};
        c.intact = {"small/p.png"};
        cases.push_back(c);
    }
    // What gnuplot says on its error stream is passed on a line at a time, after the program's name, with the
    // bytes a terminal would act on escaped; blank lines are left out, and past twenty lines a count stands for
    // the rest.
    {
        CHostileCase c{"GnuplotErrorLines", CProgram::batch, withSmall({"--leaf", "1,2", "--plot", "p.png"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            // Reading all of the input first lets the program finish sending its plot commands
            // before the script ends. The script then prints a blank line, two lines of text and
            // another blank line; the octal \033 is the escape byte that must come back as \x1b.
            t.fakeGnuplot(o, "cat > /dev/null\nprintf '\\n         ^\\n\"script\" line 3: unknown terminal \\033[31mpng\\n\\n' >&2\nexit 1\n");
        };
        c.exitCode = 1;
        // Two messages for four lines, since the blank ones are dropped. The spaces before the
        // caret stay, as they show the place in the line it points to.
        c.errors = "RayTracerBatch: --plot: gnuplot:          ^\n"
                   "RayTracerBatch: --plot: gnuplot: \"script\" line 3: unknown terminal \\x1b[31mpng\n"
                   "RayTracerBatch: --plot: cannot write 'p.png': gnuplot failed; no plot written\n";
        c.entries = {"p.png"};
        c.intact = {"p.png"};
        cases.push_back(c);
    }
    {
        CHostileCase c{"GnuplotManyErrorLines", CProgram::batch, withSmall({"--leaf", "1,2", "--plot", "p.png"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            // Prints 25 lines and writes no image. Because it ends with code 0, the reason given
            // is the empty image and not a failed gnuplot.
            t.fakeGnuplot(o, "cat > /dev/null\ni=0\nwhile [ $i -lt 25 ]; do i=$((i+1)); echo \"warning $i\" >&2; done\nexit 0\n");
        };
        c.exitCode = 1;
        for (int line = 1; line <= 20; ++line)
            c.errors += "RayTracerBatch: --plot: gnuplot: warning " + std::to_string(line) + "\n";
        c.errors += "RayTracerBatch: --plot: gnuplot: 5 more lines not shown\n"
                    "RayTracerBatch: --plot: cannot write 'p.png': gnuplot's image is not whole: the image is empty; "
                    "no plot written\n";
        c.entries = {"p.png"};
        c.intact = {"p.png"};
        cases.push_back(c);
    }

    // Names and folders.
    {
        // The limit for a name is 255, and a temporary named by adding even the eight characters
        // of ".corvel-" to this one would reach 258. The case therefore shows that the temporary's
        // name does not grow with the target's.
        CHostileCase c{"LongestName", CProgram::batch, withSmall({"--csv", longName250})};
        c.entries = {longName250};
        cases.push_back(c);
    }
    {
        // One byte past the limit. The system's own reason is passed on, and the empty standard
        // output shows that this was found before the run.
        CHostileCase c{"NameTooLong", CProgram::batch, withSmall({"--csv", longName256})};
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --csv: cannot write '" + longName256 + "': File name too long\n";
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }
    {
        CHostileCase c{"FolderWithoutPermission", CProgram::batch, withSmall({"--csv", "locked/t.csv"})};
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            // The file inside has to be made before the folder is closed to writing two lines
            // further on.
            t.write("locked/old.csv", oldContents);
            // Others get the right to pass through the scratch directory and nothing more, which
            // is enough for the user nobody to reach the folder locked.
            fs::permissions(t.directory, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
            // Reading and entering stay allowed, so what is refused is creating a file and not
            // finding the folder. TearDown gives the owner all rights back, without which an
            // ordinary user could not remove the folder's contents.
            fs::permissions(t.file("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
            t.unprivileged = true;
        };
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --csv: cannot write 'locked/t.csv': Permission denied\n";
        c.entries = {"locked", "locked/old.csv"};
        c.intact = {"locked/old.csv"};
        cases.push_back(c);
    }
    {
        CHostileCase c{"ReadOnlyFileSystem", CProgram::batch, withSmall({"--csv", "ro/t.csv"}), mountNamespace};
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            // The mount is read-only from its start, so nothing can be seeded in it, and the
            // expected listing holds just the mount point itself.
            if (!t.mountTmpfs("ro", "size=64k", MS_RDONLY))
                GTEST_SKIP() << "needs a mount namespace of its own (CAP_SYS_ADMIN) for a read-only file system";
        };
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --csv: cannot write 'ro/t.csv': Read-only file system\n";
        c.entries = {"ro"};
        cases.push_back(c);
    }
    {
        // Room for the old image but not for a second one beside it.
        CHostileCase c{"FullSmallFileSystem", CProgram::batch,
                       {"--size", "1000x1000", "--fence", "10", "--png", "small/old.png"}, mountNamespace};
        c.prepare = [](CHostileCaseTest& t, CChildOptions&) {
            if (!t.mountTmpfs("small", "size=32k"))
                GTEST_SKIP() << "needs a mount namespace of its own (CAP_SYS_ADMIN) for a small file system";
            // The old file has 33 + 26000 = 26033 bytes, which is seven pages of 4 KiB out of the
            // eight in 32 KiB. One page stays free, too little for the new image, so the write of
            // the temporary fails while the old file is still in place.
            t.write("small/old.png", oldContents + std::string(26000, 'x'));
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --png: cannot write 'small/old.png': No space left on device\n";
        c.entries = {"small", "small/old.png"};
        // The seeded text is longer than oldContents, so the intact list cannot be used and the
        // comparison is made here.
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_TRUE(t.contents(t.file("small/old.png")) == oldContents + std::string(26000, 'x'));
        };
        cases.push_back(c);
    }
    {
        CHostileCase c{"FileSizeLimit", CProgram::batch, {"--size", "1000x1000", "--fence", "10", "--png", "old.png"}};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("old.png", oldContents);
            // A write past this limit fails with "File too large", but by default it also sends
            // SIGXFSZ, which would end the process. Expecting exit code 1 and a message thus shows
            // that the program survives the signal.
            o.limits.push_back({RLIMIT_FSIZE, 8192});
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --png: cannot write 'old.png': File too large\n";
        c.entries = {"old.png"};
        c.intact = {"old.png"};
        cases.push_back(c);
    }

    // gnuplot that hangs, or writes half an image; the other outputs are still written.
    const std::vector<std::string> plotSweep =
        withSmall({"--leaf", "1,2", "--csv", "t.csv", "--plot", "p.png"});
    // Shared by the cases with a plot: three lines are the table's header and its two settings,
    // and the CSV holds the same two rows. A problem with the plot must not cost the run its other
    // results.
    auto tableAndCsv = [](CHostileCaseTest& t, const CChildProcess& p) {
        EXPECT_EQ(textLines(p.output()).size(), 3u) << p.output();
        expectCsvRows(t.contents(t.file("t.csv")), 2);
    };
    {
        std::vector<std::string> arguments = plotSweep;
        // One second stands against a script that would run for 1000, so the time limit is what
        // ends gnuplot.
        arguments.insert(arguments.end(), {"--plot-time-limit", "1"});
        CHostileCase c{"GnuplotHangs", CProgram::batch, arguments};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            t.hangingGnuplot(o);
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: cannot write 'p.png': gnuplot did not finish within 1 s and was ended; "
                   "no plot written\n";
        c.entries = {"p.png", "t.csv"};
        c.intact = {"p.png"};
        c.check = [tableAndCsv](CHostileCaseTest& t, const CChildProcess& p) {
            tableAndCsv(t, p);
            // Without a recorded pid the next check would ask about process 0 and say nothing
            // about the sleeper.
            ASSERT_NE(t.sleeperPid(), 0);
            EXPECT_TRUE(processGone(t.sleeperPid())) << "what gnuplot started is still running";
        };
        cases.push_back(c);
    }
    {
        CHostileCase c{"GnuplotWritesHalfAPng", CProgram::batch, plotSweep};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            // wholePng is called here for the length, and again inside copyingGnuplot. Both calls
            // give the same bytes, so half the length is a cut in the middle of the file that is
            // copied.
            t.copyingGnuplot(o, t.wholePng().size() / 2);
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: cannot write 'p.png': gnuplot's image is not whole: the image is cut "
                   "short; no plot written\n";
        c.entries = {"p.png", "t.csv"};
        c.intact = {"p.png"};
        c.check = tableAndCsv;
        cases.push_back(c);
    }
    {
        CHostileCase c{"GnuplotWritesAWholePng", CProgram::batch, plotSweep};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            // The full length, so that head copies everything. The check compares the plot with
            // whole.png byte for byte, which also shows that the program passes gnuplot's image on
            // unchanged.
            t.copyingGnuplot(o, t.wholePng().size());
        };
        c.entries = {"p.png", "t.csv"};
        c.check = [tableAndCsv](CHostileCaseTest& t, const CChildProcess& p) {
            tableAndCsv(t, p);
            EXPECT_TRUE(t.contents(t.file("p.png")) == t.contents(t.tools / "whole.png"));
        };
        cases.push_back(c);
    }

    {
        // What gnuplot prints is not the table's.
        CHostileCase c{"GnuplotPrints", CProgram::batch, plotSweep};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.copyingGnuplot(o, t.wholePng().size());
            // Wraps the script made one line earlier. Its text is read while the argument is
            // built, before the call opens the same file and truncates it. The old "#!/bin/sh"
            // ends up in the middle of the new script, where it is a comment.
            t.fakeGnuplot(o, "echo gnuplot says hello\n" + t.contents(t.tools / "bin" / "gnuplot"));
        };
        c.entries = {"p.png", "t.csv"};
        c.check = [tableAndCsv](CHostileCaseTest& t, const CChildProcess& p) {
            tableAndCsv(t, p);
            EXPECT_THAT(p.output() + p.errors(), ::testing::Not(HasSubstr("hello")));
        };
        cases.push_back(c);
    }
    {
        // A process gnuplot leaves behind when it exits ends with it.
        CHostileCase c{"GnuplotLeavesAProcess", CProgram::batch, plotSweep};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.copyingGnuplot(o, t.wholePng().size());
            // The sleeper's streams all go to /dev/null, so it does not keep a pipe of the program
            // open. What is left to test is the process itself: the script ends normally with a
            // whole image, and the sleep it started must end too.
            t.fakeGnuplot(o, "sleep 1000 </dev/null >/dev/null 2>&1 &\necho $! > '" +
                                 (t.tools / "sleeper.pid").string() + "'\n" +
                                 t.contents(t.tools / "bin" / "gnuplot"));
        };
        c.entries = {"p.png", "t.csv"};
        c.check = [tableAndCsv](CHostileCaseTest& t, const CChildProcess& p) {
            tableAndCsv(t, p);
            ASSERT_NE(t.sleeperPid(), 0);
            const bool gone = processGone(t.sleeperPid());
            EXPECT_TRUE(gone) << "what gnuplot started is still running";
            // Ends the sleeper if the program did not, so that a failed test does not leave a
            // process behind for 1000 seconds.
            if (!gone)
                kill(t.sleeperPid(), SIGKILL);
        };
        cases.push_back(c);
    }

    {
        // A plot into a device is drawn in TMPDIR first.
        CHostileCase c{"PlotThroughAMissingTmpdir", CProgram::batch, withSmall({"--leaf", "1,2", "--plot", "/dev/null"})};
        // The plot's target is a device, so the temporary has to go to TMPDIR, which here names a
        // folder that does not exist. The message must give that folder and not blame the target.
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.environment["TMPDIR"] = "/nonexistent-corvel-tmp"; };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: cannot write '/dev/null': no temporary file in TMPDIR "
                   "'/nonexistent-corvel-tmp': No such file or directory; no plot written\n";
        cases.push_back(c);
    }
    {
        CHostileCase c{"PlotOfOnlyFailedSettings", CProgram::batch,
                       withSmall({"--leaf", "-1", "--depth", "1000,999", "--plot", "p.png"}), addressLimit};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            o.limits.push_back({RLIMIT_AS, gigabyte});
            // Depths 1000 and 999 make two settings, so a plot is due, but both run out of memory.
            // If gnuplot were started all the same, this fake would fail and the message would
            // speak of gnuplot instead of the settings.
            t.fakeGnuplot(o, "echo gnuplot should not run >&2\nexit 1\n");
        };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: --plot: every setting failed: nothing to plot; no plot written\n";
        cases.push_back(c);
    }

    // A standard output that takes nothing; the files are still written.
    const struct {
        // Each row gives two cases. With the table, standard output carries the run's text and
        // t.csv is a separate file; with the image, standard output is the requested target
        // itself. The message differs accordingly: the second names the option -o.
        const char* label;
        const char* imageLabel;  // of the case that writes the image there
        CChildOutput mode;
        const char* file;
        const char* reason;
    } badOutputs[] = {
        {"StandardOutputClosed", "ImageOnAClosedStandardOutput", CChildOutput::closed, "", "Bad file descriptor"},
        {"StandardOutputFull", "ImageOnAFullStandardOutput", CChildOutput::file, "/dev/full",
         "No space left on device"},
        {"StandardOutputReaderGone", "ImageOnAStandardOutputWithoutReader", CChildOutput::readerGone, "",
         "Broken pipe"},
    };
    // The table, and the image itself, on a standard output that takes nothing.
    for (const auto& b : badOutputs) {
        // mode and file are copied by value, since the lambda is used long after the row has gone.
        const CChildOutput mode = b.mode;
        const std::string file = b.file;
        const auto onThatOutput = [mode, file](CHostileCaseTest&, CChildOptions& o) {
            o.stdoutMode = mode;
            o.stdoutFile = file;
        };
        CHostileCase table{b.label, CProgram::batch, withSmall({"--leaf", "1,2", "--csv", "t.csv"})};
        table.prepare = onThatOutput;
        table.exitCode = 1;
        // Broken pipe as a message with exit code 1 means that SIGPIPE, which ends a process by
        // default, does not end this one.
        table.errors = std::string("RayTracerBatch: cannot write standard output: ") + b.reason + "\n";
        table.entries = {"t.csv"};
        // The file is complete although the text could not be printed, so a closed terminal does
        // not lose the results.
        table.check = [](CHostileCaseTest& t, const CChildProcess&) { expectCsvRows(t.contents(t.file("t.csv")), 2); };
        cases.push_back(table);

        CHostileCase c{b.imageLabel, CProgram::batch, withSmall({"-o", "-"})};
        c.prepare = onThatOutput;
        c.exitCode = 1;
        c.errors = std::string("RayTracerBatch: -o: cannot write '-': ") + b.reason + "\n";
        // With "-" as the image's target the run's text goes to the error stream, so the lines
        // there do not all start with the program's name.
        c.textOnErrors = true;
        cases.push_back(c);
    }

    // Signals that end a process by default, while gnuplot draws into the temporary: the temporary,
    // gnuplot and its children go, and the process ends by the signal (with no core file).
    const struct {
        // Signals that cannot be caught, SIGKILL among them, are not in the list, as a process
        // cannot clean up after them. The real-time signal is given relative to SIGRTMIN because
        // the C library may keep the first ones for itself.
        const char* label;
        int signal;
    } stops[] = {
        {"InterruptWhilePlotting", SIGINT},      {"TerminateWhilePlotting", SIGTERM},
        {"HangUpWhilePlotting", SIGHUP},         {"QuitWhilePlotting", SIGQUIT},
        {"UserSignal1WhilePlotting", SIGUSR1},   {"UserSignal2WhilePlotting", SIGUSR2},
        {"AlarmWhilePlotting", SIGALRM},         {"PowerFailureWhilePlotting", SIGPWR},
        {"VirtualAlarmWhilePlotting", SIGVTALRM}, {"ProfilingTimerWhilePlotting", SIGPROF},
        {"CpuLimitWhilePlotting", SIGXCPU},      {"AbortWhilePlotting", SIGABRT},
        {"RealTimeSignalWhilePlotting", SIGRTMIN + 3},
        // The fault signals, sent by another process rather than raised by a fault.
        {"SegmentationFaultSentWhilePlotting", SIGSEGV}, {"BusErrorSentWhilePlotting", SIGBUS},
        {"ArithmeticFaultSentWhilePlotting", SIGFPE},    {"IllegalInstructionSentWhilePlotting", SIGILL},
        {"TrapSentWhilePlotting", SIGTRAP},              {"BadSystemCallSentWhilePlotting", SIGSYS},
    };
    for (const auto& s : stops) {
        const int stop = s.signal;
        CHostileCase c{s.label, CProgram::batch, plotSweep};
        c.prepare = [](CHostileCaseTest& t, CChildOptions& o) {
            t.write("p.png", oldContents);
            t.hangingGnuplot(o);
            // Several of these signals write a core file by default. It could land in the scratch
            // directory, where the program runs, and spoil the comparison of the listing.
            o.limits.push_back({RLIMIT_CORE, 0});
        };
        // The signal must hit while gnuplot is drawing, so the callback first waits for the
        // sleeper. It then makes sure that a temporary exists, since otherwise a run that had
        // nothing to clean up would pass the check of the listing at the end.
        c.during = [stop](CHostileCaseTest& t, CChildProcess& p) {
            ASSERT_TRUE(t.waitForSleeper());
            bool temporary = false;
            for (const std::string& entry : t.entries())
                temporary = temporary || entry.find(".corvel-") != std::string::npos;
            EXPECT_TRUE(temporary) << "the plot's temporary should exist while gnuplot runs";
            p.sendSignal(stop);
        };
        // The program has to end by the signal itself after its clean-up, so that the one who
        // started it sees the real cause. An ordinary exit code does not satisfy this.
        c.signal = stop;
        // t.csv is expected to be there although the run was stopped: the table is written before
        // gnuplot is started. p.png is still the old one.
        c.entries = {"p.png", "t.csv"};
        c.intact = {"p.png"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_TRUE(processGone(t.sleeperPid())) << "what gnuplot started is still running";
        };
        cases.push_back(c);
    }

    // A stop while gnuplot draws a vector plot: the old plot stays and no temporary is left.
    for (const char* plot : {"p.svg", "p.pdf"}) {
        CHostileCase c{plot[2] == 's' ? "StopWhilePlottingSvg" : "StopWhilePlottingPdf", CProgram::batch,
                       withSmall({"--leaf", "1,2", "--csv", "t.csv", "--plot", plot})};
        const std::string name = plot;
        c.prepare = [name](CHostileCaseTest& t, CChildOptions& o) {
            t.write(name, oldContents);
            t.hangingGnuplot(o);
        };
        // The same wait as for the PNG: without the sleeper's pid the signal could arrive before
        // the plotting has begun.
        c.during = [](CHostileCaseTest& t, CChildProcess& p) {
            ASSERT_TRUE(t.waitForSleeper());
            p.sendSignal(SIGTERM);
        };
        c.signal = SIGTERM;
        c.entries = {name, "t.csv"};
        std::sort(c.entries.begin(), c.entries.end());
        c.intact = {name};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_TRUE(processGone(t.sleeperPid())) << "what gnuplot started is still running";
        };
        cases.push_back(c);
    }

    // Under mpirun a standard output that takes nothing ends the run as in one process.
    {
        CHostileCase c{"StandardOutputClosedUnderMpirun", CProgram::batchUnderMpirun,
                       withSmall({"--leaf", "1,2", "--csv", "t.csv"})};
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.stdoutMode = CChildOutput::closed; };
        c.exitCode = 1;
        // mpirun adds text after the tool's, so the stream is compared from its start. Both lines
        // must therefore come first and in this order: the file is written, then the failure of
        // standard output is reported.
        c.errors = "RayTracerBatch: wrote t.csv\nRayTracerBatch: cannot write standard output: Bad file descriptor\n";
        c.entries = {"t.csv"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) { expectCsvRows(t.contents(t.file("t.csv")), 2); };
        cases.push_back(c);
    }

    // Memory and threads.
    // Out of memory while the tree is built: after its start line, with its message, and soon.
    const struct {
        // The three rows reach the limit in different ways: two by depth with a small scene, and
        // one by the size of the scene at ordinary depth. The expected output is the start line
        // alone, so nothing of a rendering may follow.
        const char* label;
        std::vector<std::string> arguments;
        // Goes into RLIMIT_AS, which counts reserved addresses and not memory in use. 900 << 20 is
        // 943718400 bytes, a little under the gigabyte of the other two rows.
        unsigned long long addressBytes;
        unsigned needs;
        const char* output;
        CTimeout timeLimit;
    } treeOutOfMemory[] = {
        {"BatchOutOfMemoryForTheTree", withSmall({"--leaf", "-1", "--depth", "1000"}), gigabyte, addressLimit,
         "Building BSP tree with 11 objects\n", runLimit},
        // The pointer tree, which only the reference loop builds, runs out as the flat tree does.
        {"BatchReferenceOutOfMemoryForTheTree", withSmall({"--leaf", "-1", "--depth", "1000", "--reference"}),
         gigabyte, addressLimit, "Building BSP tree with 11 objects\n", runLimit},
        // Near the limit, threads that each want an arena of their own for small allocations would
        // make the build crawl for over a minute; it ends with its message in seconds instead.
        {"BatchOutOfMemoryForALargeSceneEndsSoon", {"--fence", "2000000", "--size", "8x8", "--threads", "1"},
         900ULL << 20, addressLimit | heavy, "Building BSP tree with 2000001 objects\n", CTimeout(30000)},
    };
    for (const auto& e : treeOutOfMemory) {
        CHostileCase c{e.label, CProgram::batch, e.arguments, e.needs};
        // Copied one by one, as the lambdas below are used after the row has gone.
        const unsigned long long addressBytes = e.addressBytes;
        c.prepare = [addressBytes](CHostileCaseTest&, CChildOptions& o) {
            o.limits.push_back({RLIMIT_AS, addressBytes});
        };
        c.timeLimit = e.timeLimit;
        c.exitCode = 1;
        c.errors = "RayTracerBatch: out of memory while building the BSP tree\n";
        const std::string output = e.output;
        c.check = [output](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), output); };
        cases.push_back(c);
    }
    {
        CHostileCase c{"BatchOutOfMemoryForTheImage", CProgram::batch, {"--size", "16384x16384", "--fence", "10"},
                       addressLimit};
        // 16384 x 16384 is 268435456 pixels. Even at three bytes each that is about 805 MB, past
        // the 500 MB allowed here, so the image fails although the scene is tiny.
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.limits.push_back({RLIMIT_AS, gigabyte / 2}); };
        c.exitCode = 1;
        c.errors = "RayTracerBatch: out of memory for a 16384x16384 image\n";
        cases.push_back(c);
    }
    {
        // The failing setting stands between two that work. The third row shows that the memory of
        // the failed tree was given back and the sweep went on, while the exit code still tells
        // that something failed.
        CHostileCase c{"SweepOutOfMemoryInOneRow", CProgram::batch,
                       withSmall({"--leaf", "5,-1,3", "--depth", "1000", "--csv", "t.csv"}), addressLimit};
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.limits.push_back({RLIMIT_AS, gigabyte}); };
        c.exitCode = 1;
        c.entries = {"t.csv"};
        c.check = [](CHostileCaseTest& t, const CChildProcess& p) {
            const std::vector<std::string> table = textLines(p.output());
            // One header and three settings, so index 2 is the failed one, both in the table and
            // in the CSV.
            ASSERT_EQ(table.size(), 4u) << p.output();
            EXPECT_THAT(table[2], EndsWith("failed: out of memory while building the BSP tree"));
            const std::vector<std::string> csv = textLines(t.contents(t.file("t.csv")));
            ASSERT_EQ(csv.size(), 4u);
            EXPECT_THAT(csv[2], StartsWith("10,-1,1000,,,,,,,,,,"));
            // The failure field, wherever the header puts it: empty for the rows that ran.
            EXPECT_EQ(csvField(csv[0], csv[1], "failure"), "");
            // The columns for results are empty in the failed row, but those that describe the
            // setting are filled, which is why scene is checked too. A reader of the CSV can thus
            // tell which setting failed and why.
            EXPECT_EQ(csvField(csv[0], csv[2], "failure"), "out of memory while building the BSP tree");
            EXPECT_EQ(csvField(csv[0], csv[3], "failure"), "");
            EXPECT_EQ(csvField(csv[0], csv[2], "scene"), "fence");
        };
        cases.push_back(c);
    }
    {
        // Cost pictures on the sweep's one colour range wait for the last setting; their counts
        // must not: 16 settings' counts and times (138 MB) do not fit beside the program, one does.
        CHostileCase c{"LongSweepOnOneColourRange", CProgram::batch,
                       {"--size", "600x600", "--fence", "1:16", "--threads", "1", "--cost-image", "p"}, addressLimit};
        // A tenth of a gigabyte is 100 MB for the whole program, less than the 138 MB that keeping
        // all settings' counts would take.
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.limits.push_back({RLIMIT_AS, gigabyte / 10}); };
        for (int panels = 1; panels <= 16; ++panels)
            for (const char* file : {"-leafs.csv", "-leafs.png", "-tests.csv", "-tests.png", "-time.csv", "-time.png"})
                c.entries.push_back("p-f" + std::to_string(panels) + "-l5-d20" + file);
        // The loop counts 1, 2, 3, but in sorted order p-f10 comes before p-f2. There are 16 x 6 =
        // 96 names.
        std::sort(c.entries.begin(), c.entries.end());
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_EQ(pngFileProblem(t.file("p-f16-l5-d20-tests.png")), "");
        };
        cases.push_back(c);
    }
    {
        // A setting's cost pictures and counts are made one at a time: under a limit that holds
        // one of them beside the frame's counts, all six are written. The limit is the one that
        // held one picture beside the two counts, the 32 MB of the time per pixel, and 8 MB for
        // the model reader's libraries, mapped at start.
        CHostileCase c{"LargeCostPicturesOneAtATime", CProgram::batch,
                       {"--size", "2000x2000", "--fence", "50", "--threads", "1", "--cost-image", "p", "--cost-range",
                        "own"},
                       addressLimit};
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) {
            // 165000000 + 32000000 + 8000000 gives 205000000 bytes. The middle term is 2000 x 2000
            // pixels at eight bytes. The number is tight on purpose of the test, so a change that
            // needs more memory in this step shows up here.
            o.limits.push_back({RLIMIT_AS, 165000000 + 2000 * 2000 * 8 + 8000000});
        };
        // One setting, so the names carry no tag.
        c.entries = {"p-leafs.csv", "p-leafs.png", "p-tests.csv", "p-tests.png", "p-time.csv", "p-time.png"};
        c.check = [](CHostileCaseTest& t, const CChildProcess&) {
            EXPECT_EQ(pngFileProblem(t.file("p-tests.png")), "");
        };
        cases.push_back(c);
    }
    {
        // Each thread reserves its stack in the address space: the limit lets only some start.
        CHostileCase c{"ThreadsBeyondTheLimit", CProgram::batch, withSmall({"--threads", "1024"}), addressLimit};
        c.prepare = [](CHostileCaseTest&, CChildOptions& o) { o.limits.push_back({RLIMIT_AS, gigabyte}); };
        // The expression must match the whole error stream, so the warning is its only line. How
        // many threads start depends on the machine and is left open, but the counts of the
        // tracing are fixed: they equal those of the older processor cases and must not depend on
        // the number of threads.
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_THAT(p.errors(), ::testing::MatchesRegex("RayTracerBatch: --threads: only [0-9]+ of 1024 threads "
                                                            "could be started; tracing with [0-9]+\n"));
            EXPECT_THAT(p.output(), HasSubstr("NumShadeRays = 600, numShadowTestRays = 207, "
                                              "numIntersectionTests = 8029, numLeafsVisited = 2086\n"));
        };
        cases.push_back(c);
    }

    // A stack limit far below what a tree 1000 levels deep needs: the build
    // and the walk run where the stack is known to suffice, and the tree ends
    // at its budget.
    {
        // Shared by both programs. 256 KiB over 1000 levels leaves about 262 bytes a level, too
        // little for a recursion on the main stack, so a build there would crash instead of
        // reaching its budget.
        const auto smallStack = [](CHostileCaseTest&, CChildOptions& o) {
            o.limits.push_back({RLIMIT_STACK, 256 * 1024});
        };
        CHostileCase batch{"SmallStackDeepTree", CProgram::batch,
                           {"--size", "30x20", "--fence", "10", "--leaf", "1", "--depth", "1000"}, heavy};
        batch.prepare = smallStack;
        batch.exitCode = 1;
        batch.errors = "RayTracerBatch: BSP tree too large: more than 16777216 leaves; lower --depth or raise --leaf\n";
        cases.push_back(batch);
        // The same tree in the other program. Its message names its own arguments, maxTreeDepth
        // and maxNumObjInLeaf, where the batch tool names its options.
        CHostileCase window{"RayTracerSmallStackDeepTree", CProgram::rayTracer, {"10", "1", "1000"}, heavy};
        window.prepare = smallStack;
        window.exitCode = 1;
        window.errors = "BSP tree too large: more than 16777216 leaves; lower maxTreeDepth or raise maxNumObjInLeaf";
        window.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_EQ(p.output(), "Building BSP tree with 11 objects\n");
        };
        cases.push_back(window);
    }

    // The packet kernel a user names.
    const struct {
        // Names are matched exactly, so AVX2 in capitals is refused. The last row is a kernel that
        // exists, refused because the other option would leave it without effect.
        const char* label;
        std::vector<std::string> arguments;
        const char* message;
    } badKernels[] = {
        {"KernelUnknown", {"--kernel", "fast"}, "RayTracerBatch: --kernel: expected auto, avx2, sse2 or scalar, got 'fast'\n"},
        {"KernelInCapitals", {"--kernel=AVX2"}, "RayTracerBatch: --kernel: expected auto, avx2, sse2 or scalar, got 'AVX2'\n"},
        {"KernelEmpty", {"--kernel="}, "RayTracerBatch: --kernel: expected auto, avx2, sse2 or scalar, got ''\n"},
        {"KernelWithoutValue", {"-o", "x.ppm", "--kernel"}, "RayTracerBatch: --kernel: missing value\n"},
        {"KernelWithReference", {"--kernel", "sse2", "--reference"},
         "RayTracerBatch: --kernel: chooses a packet kernel, and --reference traces without one\n"},
    };
    for (const auto& k : badKernels) {
        // The kernel's option last, where a missing value is missing.
        std::vector<std::string> arguments = small;
        // The common options come first here, unlike in withSmall. With "--kernel" at the very end
        // there is nothing after it that could pass for its value.
        arguments.insert(arguments.end(), k.arguments.begin(), k.arguments.end());
        CHostileCase c{k.label, CProgram::batch, arguments};
        c.exitCode = 2;
        c.errors = k.message;
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }
    {
        // A kernel asked for by name is not silently exchanged for another: the run is refused,
        // the message lists what the processor can run, and x.ppm is not made.
        CHostileCase c{"KernelTheProcessorLacks", CProgram::batch, withSmall({"--kernel", "avx2", "-o", "x.ppm"}),
                       olderProcessor};
        c.exitCode = 2;
        c.errors = "RayTracerBatch: --kernel: this processor cannot run the avx2 kernel; it runs sse2 and scalar\n";
        c.check = [](CHostileCaseTest&, const CChildProcess& p) { EXPECT_EQ(p.output(), ""); };
        cases.push_back(c);
    }
    for (const char* kernel : {"sse2", "auto"}) {
        // Compares the text, since comparing two const char pointers would compare addresses.
        CHostileCase c{kernel == std::string("auto") ? "KernelAutoOnAnOlderProcessor" : "KernelTheOlderProcessorRuns",
                       CProgram::batch, withSmall({"--kernel", kernel, "-o", "x.ppm"}), olderProcessor};
        c.errors = "RayTracerBatch: wrote x.ppm (30x20)\n";
        c.entries = {"x.ppm"};
        // The counts are those of the case ThreadsBeyondTheLimit, which runs on the machine's own
        // processor. Whichever kernel is used, the same rays and tests have to be counted.
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_THAT(p.output(), HasSubstr("NumShadeRays = 600, numShadowTestRays = 207, "
                                              "numIntersectionTests = 8029, numLeafsVisited = 2086\n"));
        };
        cases.push_back(c);
    }

    // A tree past its budget: one setting ends the run, in a sweep it is a failed row.
    {
        // A fence of 1 gives two objects. With leaf size -1 and depth 1000 the tree grows to its
        // limit of 16777216 leaves, which is 2^24, and the run stops with a message before memory
        // runs out.
        CHostileCase c{"TreeTooLargeAlone", CProgram::batch,
                       {"--size", "30x20", "--fence", "1", "--leaf", "-1", "--depth", "1000"}, heavy};
        c.exitCode = 1;
        c.errors = "RayTracerBatch: BSP tree too large: more than 16777216 leaves; lower --depth or raise --leaf\n";
        c.check = [](CHostileCaseTest&, const CChildProcess& p) {
            EXPECT_EQ(p.output(), "Building BSP tree with 2 objects\n");
        };
        cases.push_back(c);
    }
    {
        // Leaf sizes 5 and 2 hold both objects without a split, so those rows are small, and the
        // -1 row between them meets the limit. The rows around it must be complete, and the last
        // shows that the sweep went on after the failure.
        CHostileCase c{"TreeTooLargeInASweep", CProgram::batch,
                       {"--size", "30x20", "--fence", "1", "--leaf", "5,-1,2", "--depth", "1000", "--csv", "t.csv"},
                       heavy};
        c.exitCode = 1;
        c.entries = {"t.csv"};
        c.check = [](CHostileCaseTest& t, const CChildProcess& p) {
            const std::vector<std::string> table = textLines(p.output());
            ASSERT_EQ(table.size(), 4u) << p.output();
            EXPECT_THAT(table[1], StartsWith("      1     5  1000         1"));
            // The failed row keeps its three setting columns and puts the reason where the results
            // would be. The same text goes into the CSV's failure field, without the program's
            // name in front.
            EXPECT_EQ(table[2], "      1    -1  1000  failed: BSP tree too large: more than 16777216 leaves; "
                                "lower --depth or raise --leaf");
            EXPECT_THAT(table[3], StartsWith("      1     2  1000         1"));
            const std::vector<std::string> csv = textLines(t.contents(t.file("t.csv")));
            ASSERT_EQ(csv.size(), 4u);
            EXPECT_THAT(csv[1], StartsWith("1,5,1000,1,2,600,"));
            EXPECT_THAT(csv[2], StartsWith("1,-1,1000,,,,,,,,,,"));
            EXPECT_EQ(csvField(csv[0], csv[2], "failure"),
                      "BSP tree too large: more than 16777216 leaves; lower --depth or raise --leaf");
            EXPECT_THAT(csv[3], StartsWith("1,2,1000,1,2,600,"));
        };
        cases.push_back(c);
    }
    return cases;
}

// Runs one row of the table: skip what the machine cannot do, let prepare set the scene, wrap the
// command, start it, let during act on it, wait, and compare. The general checks come before the
// case's own check, so check may add files to the scratch directory.
TEST_P(CHostileCaseTest, EndsAsExpected)
{
    const CHostileCase& c = GetParam();
#ifdef CORVEL_SANITIZE
    if (c.needs & addressLimit)
        GTEST_SKIP() << "the sanitizer build reserves far more address space than the limit allows";
    if (c.needs & heavy)
        GTEST_SKIP() << "a tree at its budget takes gigabytes and seconds, too much for the sanitizer build";
    if (c.needs & olderProcessor)
        GTEST_SKIP() << "the sanitizer build's shadow memory does not map under qemu";
    if (c.needs & plainAllocator)
        GTEST_SKIP() << "the sanitizer build's allocator ends the process on an allocation past memory";
#endif
    // Outside the sanitizer part because it concerns all builds: the emulator may not be
    // installed, or the tool may be built for another processor.
    if ((c.needs & olderProcessor) && (!fs::exists(olderProcessorEmulator) || !isX86))
        GTEST_SKIP() << "needs an x86-64 machine and " << olderProcessorEmulator;

    // Filled for heavy cases alone, and released when the function returns. It has to be taken
    // before the child starts so that it covers the whole of the child's run.
    std::optional<CMemoryHeavyLock> memory;
    if (c.needs & heavy)
        memory.emplace();

    CChildOptions options;
    // Set for each case before prepare, so that a test started on a desktop behaves like one on a
    // machine without a display. A case that wants a display name adds it to the environment in
    // prepare.
    options.unset = {"DISPLAY"};
    options.workingDirectory = directory.string();
    if (c.prepare)
        c.prepare(*this, options);
    // A skip or a fatal failure inside prepare leaves only that lambda. Without this test the
    // program would be started in a half-prepared folder and fail for a misleading reason.
    if (IsSkipped() || HasFatalFailure())
        return;

    // From here on program and arguments are working copies. The wrappers below each move the
    // present program into the arguments and put their own in its place, so their order decides
    // which one is outermost.
    std::string program = c.program == CProgram::rayTracer ? rayTracer() : batch();
    std::vector<std::string> arguments = c.arguments;
    if (c.program == CProgram::batchUnderMpirun) {
#ifndef MPIRUN_PATH
        GTEST_SKIP() << "RayTracerBatch is built without MPI: nothing to run under mpirun";
#else
        // Has to come before program is overwritten, since the tool's path is one of the arguments
        // that mpirun gets.
        arguments = mpirunArguments(2, program, arguments);
        program = MPIRUN_PATH;
        prepareMpirunChild(options);
#endif
    }
    if (c.needs & olderProcessor) {
        // The command becomes "qemu-x86_64 -cpu Nehalem tool ...". The tool's path is copied into
        // the arguments before the next line replaces it.
        arguments.insert(arguments.begin(), {"-cpu", "Nehalem", program});
        program = olderProcessorEmulator;
    }
    // Last of the wrappers, so that setpriv is outermost and whatever it starts already runs
    // without root's rights.
    if (unprivileged)
        asUnprivileged(program, arguments);
    CChildProcess child(program, arguments, options);
    // Called while the program runs. It may read from a pipe or send a signal, but it must come
    // back by itself, because the time limit applies only to the wait after it.
    if (c.during)
        c.during(*this, child);
    // Fatal, because the status read below means nothing while the process is still running.
    ASSERT_TRUE(child.waitForExit(c.timeLimit)) << "still running; errors: " << child.errors();

    if (c.signal != 0) {
        EXPECT_TRUE(child.status().signalled && child.status().signal == c.signal) << child.status();
    } else {
        EXPECT_TRUE(child.status().exited && child.status().code == c.exitCode)
            << child.status() << "; errors: " << child.errors();
    }
    // The three programs get three comparisons. RayTracer's stream must be equal in full. Under
    // mpirun the text must stand at the start. The batch tool's must stand at the end, after its
    // lines on progress.
    if (c.program == CProgram::rayTracer) {
        EXPECT_EQ(child.errors(), c.errors);
    } else if (c.program == CProgram::batchUnderMpirun) {
        // mpirun adds its own notice of the failed job after the tool's line.
        EXPECT_THAT(child.errors(), StartsWith(c.errors));
    } else {
        EXPECT_THAT(child.errors(), EndsWith(c.errors));
        // Every line is a message with the program's name (the progress line is only drawn on a terminal).
        if (!c.textOnErrors) {
            // Holds the lines in front of the expected ending to a form as well, so text of a
            // library or of gnuplot that slipped through unmarked fails any batch case that did
            // not set textOnErrors.
            for (const std::string& line : textLines(child.errors()))
                EXPECT_THAT(line, StartsWith("RayTracerBatch: "));
        }
    }
    // The listing goes into subfolders and must match completely. A case that sets no entries thus
    // demands an empty scratch directory, and a forgotten temporary fails here without a check of
    // its own.
    EXPECT_EQ(entries(), c.entries);
    // Compared inside EXPECT_TRUE, so a failure prints the short message with the name and not the
    // contents of both files.
    for (const std::string& name : c.intact)
        EXPECT_TRUE(contents(file(name)) == oldContents) << name << " is not the old file";
    if (c.check)
        c.check(*this, child);
}

// ValuesIn copies the table's cases, and the lambda gives each test its label as a name, so a
// single case can be chosen with a filter, for instance
// Hostile/CHostileCaseTest.EndsAsExpected/DevNull.
INSTANTIATE_TEST_SUITE_P(Hostile, CHostileCaseTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<CHostileCase>& info) { return info.param.label; });

// A stop signal the moment a file appears in the output folder (the checks
// before the work, each output's temporary, whose flush to the disk takes
// milliseconds): each file is afterwards either the old one or a whole new one,
// and no temporary is left.
class StopSignalTest : public CScratchDirectoryTest {};

// Runs 4 moments with 17 signals, 68 runs in all. The first file creations in the folder serve as
// the clock, since they mark the steps of writing better than fixed delays, which would depend on
// the speed of the machine.
TEST_F(StopSignalTest, NoMomentOfTheWritesLeavesATemporaryOrAHalfFile)
{
    int signalled = 0;
    for (int creation = 1; creation <= 4; ++creation) {
        for (const int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPWR, SIGVTALRM,
                               SIGPROF, SIGXCPU, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
            SCOPED_TRACE("signal " + std::to_string(stop) + " at creation " + std::to_string(creation));
            // Both files are put back to the old contents for each run, and before the watch
            // exists, so that their own creation is not counted as one of the program's.
            std::ofstream(directory / "p.png") << oldContents;
            std::ofstream(directory / "t.csv") << oldContents;
            const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            // Set up before the child is started, so that not even its first file can be missed.
            // IN_CREATE reports new names; a finished temporary renamed over its target is a move
            // and is not counted.
            ASSERT_GE(inotify_add_watch(watch, directory.c_str(), IN_CREATE), 0);

            CChildOptions options;
            options.workingDirectory = directory.string();
            // Some of the signals would write a core file, which might appear as a third entry in
            // the folder.
            options.limits.push_back({RLIMIT_CORE, 0});
            CChildProcess child(batch(), {"--size", "300x200", "--fence", "10", "--leaf", "1,2", "--png", "p.png",
                                          "--csv", "t.csv"},
                                options);
            int created = 0;
            // Ends at the wanted creation or when the program has finished by itself, since a run
            // may create fewer files than the loop waits for.
            while (created < creation && child.running()) {
                pollfd ready{watch, POLLIN, 0};
                // The wait is cut off after 20 ms so that the condition of the loop is looked at
                // again; without a limit a program that ended without creating another file would
                // block the test.
                if (poll(&ready, 1, 20) <= 0)
                    continue;
                // The kernel writes whole records into the buffer, which are then read in place,
                // so it needs the alignment of the record type.
                alignas(inotify_event) char buffer[4096];
                const ssize_t got = read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < got;) {
                    const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    // One read can deliver several events, so the count can jump past the wanted
                    // number. The test after the loop therefore uses >= and not equality.
                    ++created;
                    // A record is followed by the file's name, whose length with padding is in
                    // len. Stepping by the size of the structure alone would land in the middle of
                    // that name. If the read fails, got is -1 and the loop is not entered.
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            // A run that ended before the wanted creation gets no signal, but its files are still
            // checked below.
            if (created >= creation)
                child.sendSignal(stop);
            close(watch);
            ASSERT_TRUE(child.waitForExit(runLimit));
            // Counts the runs that really ended by a signal; others may have finished their work
            // before it arrived.
            signalled += child.status().signalled ? 1 : 0;

            EXPECT_EQ(entries(), (std::vector<std::string>{"p.png", "t.csv"}));
            // Either outcome is right, since the signal may come before or after the exchange of
            // the file. What is not allowed is a third state, so a file that is no longer the old
            // one must be whole.
            if (contents(directory / "p.png") != oldContents) {
                EXPECT_EQ(pngFileProblem(file("p.png")), "");
            }
            const std::string csv = contents(directory / "t.csv");
            if (csv != oldContents) {
                expectCsvRows(csv, 2);
            }
        }
    }
    // Guards against a test that checks nothing: if no run had been hit by its signal, all the
    // comparisons above would still pass.
    EXPECT_GT(signalled, 0) << "every run ended before its signal";
}

}  // namespace

// A stack limit of a few dozen KiB, as small as the dynamic loader still
// starts under (below some 16 KiB it cannot map the C library): the stack
// reserve at start-up keeps within what the limit leaves, whatever random gap
// the kernel put above the arguments, and the run either works or ends with
// its message, never with a crash. Many runs, since the gap changes each time.
TEST(SmallStackLimitTest, EndsWithTheImageOrAMessageNeverACrash)
{
    // Both ends are counted because each is allowed for a single run, while over all runs both
    // have to occur.
    int ran = 0;
    int refused = 0;
    // The values lie on both sides of the 64 KiB that the main thread needs. With 48 KiB or less
    // the message is the only possible end, and 256 KiB leaves plenty of room. Just above 64 the
    // random gap decides, which is why each value is tried ten times.
    for (const rlim_t kib : {20, 24, 32, 48, 64, 72, 96, 256}) {
#ifdef CORVEL_SANITIZE
        // The sanitizers' frames in the static initializers, before main, need some 24 KiB themselves.
        if (kib < 32)
            continue;
#endif
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE("ulimit -s " + std::to_string(kib) + ", run " + std::to_string(run));
            CChildOptions options;
            // The limit is given in bytes while the shell's ulimit -s and the message count in
            // KiB: 20 becomes 20480 here and must come back as 20.
            options.limits.push_back({RLIMIT_STACK, kib * 1024});
            options.limits.push_back({RLIMIT_CORE, 0});
            CChildProcess child(batch(), {"--threads", "2", "--size", "8x8", "--frames", "1"}, options);
            ASSERT_TRUE(child.waitForExit(runLimit));
            // Ending by a signal would be the crash this test is about, so it is fatal here and
            // the status is printed with it.
            ASSERT_TRUE(child.status().exited) << child.status() << "; errors: " << child.errors();
            if (child.status().code == 0) {
                EXPECT_THAT(child.output(), HasSubstr("Rendering complete"));
                ++ran;
            } else {
                EXPECT_EQ(child.status().code, 1);
                // The whole error stream must match. The parentheses of the message are escaped
                // because they would otherwise group, and the number of KiB left is open since it
                // depends on the gap.
                EXPECT_THAT(child.errors(), ::testing::MatchesRegex(
                                                "RayTracerBatch: the stack limit \\(ulimit -s " + std::to_string(kib) +
                                                "\\) leaves [0-9]+ KiB for the main thread, less than the 64 KiB "
                                                "it needs; raise it\n"));
                ++refused;
            }
        }
    }
    // If no run had worked, or none had been refused, the chosen limits would no longer reach both
    // sides of the threshold, and half of the checks above would have been skipped unnoticed.
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0);
}
