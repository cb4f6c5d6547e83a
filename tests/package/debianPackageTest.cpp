// The Debian packages of this build as cpack makes them: what each holds,
// what it depends on, and its programs run from a scratch root it is unpacked
// into.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;

namespace {

const CTimeout packaging(120000);

struct CPackage {
    const char* name;
    const char* program;
    bool headless;  // no GL, GLUT, X or MPI library among its dependencies
};

// Names of window-system and MPI libraries, as Debian packages them.
const char* const windowSystemOrMpi[] = {"libgl", "libglu", "libglut", "libglx", "libopengl", "libegl",
                                         "mesa", "libx",  "libxcb",  "libopenmpi", "libmpi"};

class CDebianPackageTest : public CScratchDirectoryTest {
protected:
    void SetUp() override
    {
        CScratchDirectoryTest::SetUp();
#ifdef CORVEL_SANITIZE
        GTEST_SKIP() << "the packages are made of the release builds";
#endif
        const CToolRun cpack = runToEnd(CPACK_COMMAND_PATH, {"--config", CORVEL_BUILD_DIR "/CPackConfig.cmake", "-B",
                                                             (directory / "out").string()},
                                        CChildOptions(), packaging);
        ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    }

    // The package's file, named as Debian names it: NAME_VERSION_ARCHITECTURE.deb.
    std::string deb(const CPackage& package) const
    {
        const std::string prefix = std::string(package.name) + "_" CORVEL_VERSION "_";
        for (const auto& entry : fs::directory_iterator(directory / "out"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".deb")
                return entry.path().string();
        ADD_FAILURE() << "cpack made no " << prefix << "*.deb";
        return "";
    }

    // A field of the package's control file, empty when it has none.
    std::string field(const CPackage& package, const std::string& name) const
    {
        const CToolRun run = runToEnd("dpkg-deb", {"--field", deb(package), name}, CChildOptions(), packaging);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out.empty() ? run.out : run.out.substr(0, run.out.size() - 1);
    }

    // The files (not folders) of the package, as absolute paths.
    std::vector<std::string> files(const CPackage& package) const
    {
        const CToolRun run = runToEnd("dpkg-deb", {"--contents", deb(package)}, CChildOptions(), packaging);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> names;
        for (const std::string& line : textLines(run.out)) {
            const std::string path = line.substr(line.rfind(' ') + 1);
            if (line[0] != 'd')
                names.push_back(path.substr(1));
        }
        return names;
    }

    // Unpacks the package into root and gives the path of its program there.
    std::string unpack(const CPackage& package, const fs::path& root) const
    {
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
    for (const char c : relations + ",") {
        if (c == '(' || c == ')') {
            inVersion = c == '(';
        } else if (c == ',' || c == '|') {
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
    all.push_back({"corvel-raytracer-batch-mpi", "RayTracerBatch", false});
#endif
    return all;
}

TEST_F(CDebianPackageTest, EachPackageHoldsItsProgramManPageCopyrightAndReadme)
{
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const std::string doc = std::string("/usr/share/doc/") + package.name;
        EXPECT_EQ(files(package), (std::vector<std::string>{std::string("/usr/bin/") + package.program, doc + "/README.md",
                                                            doc + "/copyright",
                                                            std::string("/usr/share/man/man1/") + package.program + ".1.gz"}));
        const fs::path root = directory / package.name;
        unpack(package, root);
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
        ASSERT_NE(depends, "");
        std::vector<std::string> found;
        for (const std::string& name : dependencyNames(depends))
            for (const char* prefix : windowSystemOrMpi)
                if (name.rfind(prefix, 0) == 0)
                    found.push_back(name);
        if (package.headless)
            EXPECT_EQ(found, std::vector<std::string>{}) << depends;
        else
            EXPECT_NE(found, std::vector<std::string>{}) << depends;
    }
#ifdef CORVEL_MPI_PACKAGE
    const CPackage mpi = packages().back();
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
        EXPECT_EQ(assimp, std::string(package.program) == "RayTracerBatch");
    }
}

TEST_F(CDebianPackageTest, UnpackedProgramsRun)
{
    CChildOptions headless;
    headless.unset = {"DISPLAY"};
    for (const CPackage& package : packages()) {
        SCOPED_TRACE(package.name);
        const std::string program = unpack(package, directory / package.name);
        if (std::string(package.program) == "RayTracer") {
            const CToolRun usage = runToEnd(program, {"1", "2"}, headless, packaging);
            EXPECT_EQ(usage.status, 255);
            EXPECT_EQ(usage.out, "Usage: RayTracer numFenceElements maxNumObjInLeaf maxTreeDepth\n");
            continue;
        }
        const CToolRun version = runToEnd(program, {"--version"}, headless, packaging);
        EXPECT_EQ(version.out, "RayTracerBatch " CORVEL_VERSION "\n");
        const std::string image = file(std::string(package.name) + ".ppm");
        const CToolRun frame =
            runToEnd(program, {"--fence", "10", "--size", "30x20", "-o", image}, headless, packaging);
        EXPECT_EQ(frame.status, 0) << frame.err;
        EXPECT_TRUE(fs::exists(image));
        // Started as a rank of an MPI job, the one-machine build says it has no MPI.
        if (package.headless) {
            CChildOptions rank = headless;
            rank.environment["OMPI_COMM_WORLD_SIZE"] = "2";
            const CToolRun refused = runToEnd(program, {"--version"}, rank, packaging);
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.err, "RayTracerBatch: this build has no MPI; run it without mpirun\n");
        }
    }
}

}  // namespace
