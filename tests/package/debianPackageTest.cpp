// The Debian packages of this build as cpack makes them: what each holds,
// what it depends on, and its programs run from a scratch root it is unpacked
// into.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/windowKeys.h"
#include "batch/options/commandLine.h"
#include "batch/run/runOutputs.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;

namespace {

// The limit for every child started here: cpack, dpkg-deb, gzip and the unpacked programs.
const CTimeout packaging(120000);

// The two batch packages carry a program of the same name, so name, not program, tells packages
// apart and names their scratch folders.
struct CPackage {
    const char* name;
    const char* program;
    bool headless;  // no GL, GLUT, X or MPI library among its dependencies
};

// Names of window-system and MPI libraries, as Debian packages them.
const char* const windowSystemOrMpi[] = {"libgl", "libglu", "libglut", "libglx", "libopengl", "libegl",
                                         "mesa", "libx",  "libxcb",  "libopenmpi", "libmpi"};

// SetUp runs cpack anew for each test, into out below the scratch directory. The helpers find a
// package there by its name and ask dpkg-deb for its fields, its file list or its unpacked tree.
class CDebianPackageTest : public CScratchDirectoryTest {
protected:
    void SetUp() override
    {
        // First, because the base class provides the directory that cpack writes into below.
        CScratchDirectoryTest::SetUp();
#ifdef CORVEL_SANITIZE
        // Returns from SetUp, and the test body is then not run.
        GTEST_SKIP() << "the packages are made of the release builds";
#endif
        // -B sends the packages to the scratch directory instead of the build tree that the
        // configuration comes from.
        const CToolRun cpack = runToEnd(CPACK_COMMAND_PATH, {"--config", CORVEL_BUILD_DIR "/CPackConfig.cmake", "-B",
                                                             (directory / "out").string()},
                                        CChildOptions(), packaging);
        // A fatal failure in SetUp keeps the test body from running, so no test searches for
        // packages that were not made.
        ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    }

    // The package's file, named as Debian names it: NAME_VERSION_ARCHITECTURE.deb.
    std::string deb(const CPackage& package) const
    {
        // The underscore after the name matters: corvel-raytracer_ does not match the file of
        // corvel-raytracer-batch, though one name begins with the other. The architecture is left
        // open.
        const std::string prefix = std::string(package.name) + "_" CORVEL_VERSION "_";
        for (const auto& entry : fs::directory_iterator(directory / "out"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".deb")
                return entry.path().string();
        // ASSERT macros need a function returning void, so this records the failure and the caller
        // goes on with an empty path.
        ADD_FAILURE() << "cpack made no " << prefix << "*.deb";
        return "";
    }

    // A field of the package's control file, empty when it has none.
    std::string field(const CPackage& package, const std::string& name) const
    {
        const CToolRun run = runToEnd("dpkg-deb", {"--field", deb(package), name}, CChildOptions(), packaging);
        EXPECT_EQ(run.status, 0) << run.err;
        // Drops the newline that ends the value; an absent field prints nothing and has none to
        // drop.
        return run.out.empty() ? run.out : run.out.substr(0, run.out.size() - 1);
    }

    // The files (not folders) of the package, as absolute paths.
    std::vector<std::string> files(const CPackage& package) const
    {
        const CToolRun run = runToEnd("dpkg-deb", {"--contents", deb(package)}, CChildOptions(), packaging);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> names;
        for (const std::string& line : textLines(run.out)) {
            // Each line reads like a tar listing, with mode, owner, size, date and then the path.
            // Taking what follows the last space works as long as no packaged path holds a space.
            const std::string path = line.substr(line.rfind(' ') + 1);
            // The mode of a folder starts with d. The path's leading dot is cut, so
            // ./usr/bin/RayTracer becomes /usr/bin/RayTracer.
            if (line[0] != 'd')
                names.push_back(path.substr(1));
        }
        return names;
    }

    // Unpacks the package into root and gives the path of its program there.
    std::string unpack(const CPackage& package, const fs::path& root) const
    {
        // Extracting lays out the files without installing anything: no dependency is fetched, and
        // the program runs with the libraries this machine already has. dpkg-deb makes the root
        // folder if it is not there.
        const CToolRun run = runToEnd("dpkg-deb", {"--extract", deb(package), root.string()}, CChildOptions(), packaging);
        EXPECT_EQ(run.status, 0) << run.err;
        return (root / "usr/bin" / package.program).string();
    }
};

// The package names of a relation field, alternatives included, without versions.
std::vector<std::string> dependencyNames(const std::string& relations)
{
    std::vector<std::string> names;
    std::string name;
    bool inVersion = false;
    // The added comma ends the last name like the others. For example, "a (>= 1), b | c" gives a,
    // b and c.
    for (const char c : relations + ",") {
        if (c == '(' || c == ')') {
            inVersion = c == '(';
        } else if (c == ',' || c == '|') {
            // Skips empty names, so an empty field gives an empty list rather than one blank
            // entry.
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else if (!inVersion && c != ' ') {
            name += c;
        }
    }
    return names;
}

std::vector<CPackage> packages()
{
    std::vector<CPackage> all = {{"corvel-raytracer", "RayTracer", false}, {"corvel-raytracer-batch", "RayTracerBatch", true}};
#ifdef CORVEL_MPI_PACKAGE
    // Not headless, since it depends on an MPI library, though it opens no window. It has to stay
    // last: the test of the relation fields takes it with back().
    all.push_back({"corvel-raytracer-batch-mpi", "RayTracerBatch", false});
#endif
    return all;
}

TEST_F(CDebianPackageTest, EachPackageHoldsItsProgramManPageCopyrightAndReadme)
{
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const std::string doc = std::string("/usr/share/doc/") + package.name;
        // The whole list is compared, in the order of the archive, so an extra file fails as well
        // as a missing one.
        EXPECT_EQ(files(package), (std::vector<std::string>{std::string("/usr/bin/") + package.program, doc + "/README.md",
                                                            doc + "/copyright",
                                                            std::string("/usr/share/man/man1/") + package.program + ".1.gz"}));
        const fs::path root = directory / package.name;
        unpack(package, root);
        // The dot makes the path relative: doc starts with a slash, and root / doc would drop root
        // and read the machine's own /usr/share/doc. rfind with position 0 tests how the text
        // begins.
        EXPECT_EQ(contents(root / ("." + doc) / "copyright").rfind("Format: ", 0), 0u);
        const CToolRun page = runToEnd("gzip", {"-dc", (root / "usr/share/man/man1" / package.program).string() + ".1.gz"},
                                       CChildOptions(), packaging);
        EXPECT_NE(page.out.find(".SH DESCRIPTION"), std::string::npos) << page.out;
        EXPECT_NE(page.out.find(".SH \"EXIT STATUS\""), std::string::npos) << page.out;
    }
}

TEST_F(CDebianPackageTest, TheHeadlessBatchPackageDependsOnNoWindowSystemOrMpiLibrary)
{
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const std::string depends = field(package, "Depends");
        // An empty field would pass the headless check below without showing anything.
        ASSERT_NE(depends, "");
        std::vector<std::string> found;
        // Names are matched by their beginning, so libgl finds libgl1 whatever number follows. One
        // name may be added twice, as libglut is by both libgl and libglut; the checks below ask
        // just whether the list is empty.
        for (const std::string& name : dependencyNames(depends))
            for (const char* prefix : windowSystemOrMpi)
                if (name.rfind(prefix, 0) == 0)
                    found.push_back(name);
        // The other packages must have a match, which also shows that the search is able to find
        // one.
        if (package.headless)
            EXPECT_EQ(found, std::vector<std::string>{}) << depends;
        else
            EXPECT_NE(found, std::vector<std::string>{}) << depends;
    }
#ifdef CORVEL_MPI_PACKAGE
    const CPackage mpi = packages().back();
    // Both batch packages install /usr/bin/RayTracerBatch, so they cannot be installed side by
    // side. Together these three fields let the MPI package take the place of the plain one and
    // satisfy what depends on it.
    for (const char* relation : {"Provides", "Conflicts", "Replaces"})
        EXPECT_EQ(field(mpi, relation), "corvel-raytracer-batch") << relation;
#endif
}

// The batch tool reads model files with Assimp; the window reads none.
TEST_F(CDebianPackageTest, TheBatchPackagesDependOnAssimpAndTheWindowsDoesNot)
{
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        bool assimp = false;
        for (const std::string& name : dependencyNames(field(package, "Depends")))
            assimp = assimp || name.rfind("libassimp", 0) == 0;
        // An equality, so it fails both for a batch package without Assimp and for a window
        // package with it. The std::string makes == compare the text and not two pointers.
        EXPECT_EQ(assimp, std::string(package.program) == "RayTracerBatch");
    }
}

TEST_F(CDebianPackageTest, UnpackedProgramsRun)
{
    CChildOptions headless;
    // Without DISPLAY no X window can open, so what follows must work on a machine with no screen.
    headless.unset = {"DISPLAY"};
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const std::string program = unpack(package, directory / package.name);
        if (std::string(package.program) == "RayTracer") {
            // Two arguments where the usage names three: the window program is expected to print
            // its usage and end before it needs a display. Getting that far shows that its shared
            // libraries were found.
            const CToolRun usage = runToEnd(program, {"1", "2"}, headless, packaging);
            EXPECT_EQ(usage.status, 255);
            EXPECT_EQ(usage.out, "Usage: RayTracer numFenceElements maxNumObjInLeaf maxTreeDepth\n");
            continue;
        }
        const CToolRun version = runToEnd(program, {"--version"}, headless, packaging);
        EXPECT_EQ(version.out, "RayTracerBatch " CORVEL_VERSION "\n");
        const std::string image = file(std::string(package.name) + ".ppm");
        // A small scene and image keep the run short, yet it goes all the way from the options to
        // a written file.
        const CToolRun frame =
            runToEnd(program, {"--fence", "10", "--size", "30x20", "-o", image}, headless, packaging);
        EXPECT_EQ(frame.status, 0) << frame.err;
        EXPECT_TRUE(fs::exists(image));
        // Started as a rank of an MPI job, the one-machine build says it has no MPI.
        if (package.headless) {
            // A copy, so that DISPLAY stays unset here and the rank variable does not reach the
            // next package's runs.
            CChildOptions rank = headless;
            // Open MPI's mpirun sets this variable for the processes it starts, so the program
            // sees what it would see as one of two ranks. Even --version is then refused.
            rank.environment["OMPI_COMM_WORLD_SIZE"] = "2";
            const CToolRun refused = runToEnd(program, {"--version"}, rank, packaging);
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.err, "RayTracerBatch: this build has no MPI; run it without mpirun\n");
        }
    }
}

// The README's table of the packages gives each package's Depends as the
// package has it (the names; the versions follow the toolchain): the MPI
// package's as "those of `corvel-raytracer-batch` and ...".
TEST_F(CDebianPackageTest, TheReadmeListsWhatEachPackageDependsOn)
{
    // The README lists the packages of the build scripts/run.sh makes, with
    // clang; another compiler's libraries and link flags bring other lines.
    if (std::string(CORVEL_COMPILER_ID) != "Clang")
        GTEST_SKIP() << "the README lists the clang build's packages; this is a " << CORVEL_COMPILER_ID << " build";
    const std::string readme = contents(CORVEL_SOURCE_DIR "/README.md");
    // From a package's name to the third cell of its row, the Depends column.
    std::map<std::string, std::string> listed;
    for (const std::string& line : textLines(readme)) {
        if (line.rfind("| `corvel-raytracer", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::string cell;
        // Starts past the opening bar, and each later bar closes a cell. A bar after a backslash
        // belongs to the text, where it separates alternatives, and loses its backslash: "| x | y
        // | a \| b |" gives the cells " x ", " y " and " a | b ".
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '|' && line[i - 1] != '\\') {
                cells.push_back(cell);
                cell.clear();
            } else if (!(line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|')) {
                cell += line[i];
            }
        }
        // Needed before cells[2] is read.
        ASSERT_GE(cells.size(), 3u) << line;
        // The text between the first and the last backtick of the first cell.
        const std::string name = cells[0].substr(cells[0].find('`') + 1, cells[0].rfind('`') - cells[0].find('`') - 1);
        listed[name] = cells[2];
    }
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        // Checked before the lookup, because operator[] would quietly add an empty entry for a
        // missing name.
        ASSERT_EQ(listed.count(package.name), 1u) << "README.md has no row of the package";
        std::string relations = listed[package.name];
        // The leading space is the one after the table's bar, since cells are not trimmed.
        const std::string those = " those of `";
        if (relations.rfind(those, 0) == 0) {
            const std::size_t end = relations.find('`', those.size());
            const std::string other = relations.substr(those.size(), end - those.size());
            ASSERT_EQ(listed.count(other), 1u) << other;
            // Puts the other package's list in place of the reference: " those of `x` and y"
            // becomes the list of x, then ", y". The 5 is the length of " and ".
            relations = listed[other] + ", " + relations.substr(relations.find(" and ", end) + 5);
        }
        std::vector<std::string> expected = dependencyNames(relations);
        std::vector<std::string> actual = dependencyNames(field(package, "Depends"));
        // The README and the package may order the names differently. Sorting keeps repeated
        // names, so a name must also occur equally often in both.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(expected, actual) << field(package, "Depends");
    }
}

// Text as a man page's roff source holds it: minus signs and backslashes escaped.
std::string roffText(const std::string& text)
{
    // For example, --leaf becomes \-\-leaf, and a single backslash becomes \e.
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : c == '\\' ? std::string("\\e") : std::string(1, c);
    return out;
}

// Undoes roffText for minus signs alone: \-\-fence gives --fence, while other escapes such as \fI
// stay as they are.
std::string plainText(const std::string& roff)
{
    std::string out;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        // Near the end compare looks at what is left, so a single last backslash is copied like
        // other characters.
        if (roff.compare(i, 2, "\\-") == 0) {
            out += '-';
            ++i;
        } else {
            out += roff[i];
        }
    }
    return out;
}

// The text of section `name` of a page, up to the next section.
std::string section(const std::string& page, const std::string& name)
{
    // The newline makes the name match to the end of its line. A name with a space must be passed
    // with the quotes that the page has round it.
    const std::string heading = ".SH " + name + "\n";
    const std::size_t start = page.find(heading);
    if (start == std::string::npos)
        return "";
    const std::size_t end = page.find("\n.SH ", start + heading.size());
    const std::size_t from = start + heading.size();
    // The + 1 keeps the newline of the section's last line, so searches for a whole line ending in
    // a newline also find that one.
    return page.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// Each page holds its examples, its keys and the names of what it writes: the
// window's from its key table and its saved names, the batch tool's examples
// read by its own option parser, each followed by every file that run writes;
// the MPI package's page says what differs under mpirun, the other's that it
// has no MPI.
TEST_F(CDebianPackageTest, ManPagesHoldTheExamplesTheKeysAndTheFileNames)
{
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const fs::path root = directory / package.name;
        unpack(package, root);
        const std::string pagePath = (root / "usr/share/man/man1" / package.program).string() + ".1.gz";
        const CToolRun unzipped = runToEnd("gzip", {"-dc", pagePath}, CChildOptions(), packaging);
        const std::string& page = unzipped.out;
        const std::string examples = section(page, "EXAMPLES");
        const std::string files = section(page, "FILES");
        ASSERT_NE(examples, "") << page;
        ASSERT_NE(files, "") << page;
        if (std::string(package.program) == "RayTracer") {
            EXPECT_NE(section(page, "SYNOPSIS").find("[\\fInumFenceElements maxNumObjInLeaf maxTreeDepth\\fR]"),
                      std::string::npos)
                << section(page, "SYNOPSIS");
            const std::string keys = section(page, "KEYS");
            // The rows come from the window's own key table, so a key added or reworded there
            // fails here until the page follows. Each is expected as a tagged paragraph: .TP, the
            // keys in bold, then what they do.
            for (const CKeyRow& row : keyRows())
                EXPECT_NE(keys.find(".TP\n.B " + roffText(row.keys) + "\n" + roffText(row.what) + "\n"),
                          std::string::npos)
                    << row.keys << "\n" << keys;
            // The names are asked of the program's own function with default settings, so the page
            // cannot drift from what the window saves.
            for (const CWindowView view :
                 {CWindowView::shaded, CWindowView::leafVisits, CWindowView::intersectionTests})
                EXPECT_NE(files.find(roffText(savedViewName(CWindowSetting(), view))), std::string::npos) << files;
            EXPECT_NE(files.find(roffText(savedViewPattern())), std::string::npos) << files;
            for (const char* command : {".B RayTracer\n", ".B xvfb\\-run \\-a RayTracer 10 3 8\n",
                                        ".B RayTracerBatch \\-\\-fence 10 \\-\\-leaf 3 \\-\\-depth 8 \\-o frame.png\n"})
                EXPECT_NE(examples.find(command), std::string::npos) << command << examples;
            EXPECT_EQ(page.find("until it is closed"), std::string::npos);
            continue;
        }
        // Counts the examples that were checked; without it, a page where no line matches would
        // pass the loop untested.
        int read = 0;
        const std::vector<std::string> lines = textLines(examples);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string command = ".B RayTracerBatch ";
            if (lines[i].rfind(command, 0) != 0)
                continue;
            SCOPED_TRACE(lines[i]);
            // Splits at white space and knows no shell quoting, so an example on the page cannot
            // have an argument with a space in it.
            std::istringstream words(plainText(lines[i].substr(command.size())));
            std::vector<std::string> arguments{"RayTracerBatch"};
            for (std::string word; words >> word;)
                arguments.push_back(word);
            // Filled after arguments is complete: these point into its strings, and a later
            // push_back could move them.
            std::vector<const char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(argument.c_str());
            CBatchSettings settings;
            // The parser returns its error message, and an empty one means the example is valid.
            // The command itself is not run.
            ASSERT_EQ(parseBatchOptions(int(argv.size()), argv.data(), settings), "");
            std::string written;
            // Joins the paths of the outputs that these settings lead to, in the order forEach
            // gives them; the page must list them in the same order.
            CRunOutputs(settings).forEach([&](const std::string&, const std::string& path, bool) {
                written += (written.empty() ? "" : ", ") + path;
            });
            // The list of files stands two lines below its command, so the index is checked before
            // that line is read.
            ASSERT_LT(i + 2, lines.size());
            EXPECT_EQ(plainText(lines[i + 2]), "Writes: " + written + ".");
            ++read;
        }
        EXPECT_GE(read, 6) << examples;
        // PREFIX, FILE and DIR are the page's placeholders, so these are searched for as literal
        // text.
        for (const char* name : {"PREFIX-f500-l5-d20-leafs.png", "FILE-cells.csv", "DIR/index.html", "DIR/plot.png",
                                 "DIR/f500-l5-d20-tree.png"})
            EXPECT_NE(plainText(files).find(name), std::string::npos) << name << "\n" << files;
        const std::string mpirun = section(page, "\"UNDER MPIRUN\"");
        // The window's page was dealt with above, so the other case here is the MPI package. The
        // headless text is the refusal that UnpackedProgramsRun gets from the program itself.
        if (package.headless)
            EXPECT_NE(mpirun.find("this build has no MPI; run it without mpirun"), std::string::npos) << page;
        else
            EXPECT_NE(mpirun.find("Rank 0 alone writes"), std::string::npos) << page;
    }
}

}  // namespace
