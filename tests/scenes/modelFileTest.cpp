/*
 * Checks how a model file becomes a CModelMesh: which triangles are kept, how the dropped parts
 * are counted, where the mesh is placed and which materials it gets. Stock models cover the real
 * formats, while small files written to a scratch directory bring out single cases with countable
 * results. readModelFile returns true and fills the mesh, or returns false and leaves a reason in
 * problem. Several tests read into the same mesh twice, so a read must replace what the last one
 * left.
 */
#include "scenes/modelFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "scenes/fence.h"
#include "support/assimpModels.h"
#include "support/scratchDirectoryTest.h"

namespace {

const std::string models = assimpModels;

class ModelFileTest : public CScratchDirectoryTest {
protected:
    // Writes the text byte for byte and returns the file's path. The stream is a temporary, so it
    // is flushed and closed before the path is handed to a reader.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ModelFileTest, RealModelsAreReadWhole)
{
    // The three spider files must agree although their formats differ. triangles counts what is
    // kept, so the spider gives 1312 triangles with 56 more dropped as degenerate.
    const struct {
        const char* file;
        std::size_t triangles;
        long long degenerate;
    } cases[] = {{"OBJ/spider.obj", 1312, 56},
                 {"STL/Spider_ascii.stl", 1312, 56},
                 {"STL/Spider_binary.stl", 1312, 56},
                 {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 12, 0},
                 {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 12, 0},
                 {"Collada/duck.dae", 4212, 0},
                 {"3DS/fels.3ds", 768, 0},
                 {"IFC/AC14-FZK-Haus.ifc", 35903, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CModelMesh mesh;
        std::string problem;
        ASSERT_TRUE(readModelFile(models + "/" + c.file, mesh, problem)) << problem;
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        EXPECT_EQ(mesh.degenerate, c.degenerate);
        // These are counts, so a sum of 0 means that each is 0.
        EXPECT_EQ(mesh.points + mesh.lines + mesh.nonFinite, 0);
    }
}

TEST_F(ModelFileTest, ARealModelIsReadWholeAndPlacedAtTheFenceWidth)
{
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(models + "/PLY/Wuson.ply", mesh, problem)) << problem;
    EXPECT_EQ(mesh.name, "Wuson");
    EXPECT_EQ(mesh.triangleCount(), 3732u);
    EXPECT_EQ(mesh.points + mesh.lines + mesh.degenerate + mesh.nonFinite, 0);
    // Joined vertices: far fewer than three per triangle.
    EXPECT_LT(mesh.vertices.size() / 3, mesh.triangleCount());
    const float* b = mesh.sceneBox;
    // The longest side decides the scale, so the other two may be shorter than modelSide.
    const float largest = std::max(std::max(b[1] - b[0], b[3] - b[2]), b[5] - b[4]);
    EXPECT_NEAR(largest, modelSide, 1e-4f);
    EXPECT_EQ(b[2], 0.0f);  // resting on the floor
    // The two ends add up to 0 when the model is centred on the axis; z is checked the same way
    // below.
    EXPECT_NEAR(b[0] + b[1], 0.0f, 1e-4f);
    EXPECT_NEAR(b[4] + b[5], 0.0f, 1e-4f);
    // One entry per triangle, each an index into materials, which the loop checks against its
    // size.
    ASSERT_EQ(mesh.materialOf.size(), mesh.triangleCount());
    for (const std::uint32_t place : mesh.materialOf)
        ASSERT_LT(place, mesh.materials.size());
}

TEST_F(ModelFileTest, PointsAndLinesAreDroppedAndCounted)
{
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(models + "/OBJ/testmixed.obj", mesh, problem)) << problem;
    EXPECT_EQ(mesh.triangleCount(), 12u);
    EXPECT_GT(mesh.lines, 0);
    EXPECT_GT(mesh.points, 0);

    const std::string mixed = write("mixed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                                 "p 1\np 2\nl 1 2\nf 1 2 3\nf 2 4 3\n");
    // Read into the mesh that still holds testmixed.obj: 2 triangles, not 12 + 2, shows that the
    // counts start afresh.
    ASSERT_TRUE(readModelFile(mixed, mesh, problem)) << problem;
    EXPECT_EQ(mesh.triangleCount(), 2u);
    EXPECT_EQ(mesh.points, 2);
    EXPECT_EQ(mesh.lines, 1);
}

TEST_F(ModelFileTest, DegenerateAndNonFiniteTrianglesAreDroppedAndCounted)
{
    // Vertex 4 is the midpoint of vertices 2 and 3, so the face 2 3 4 has three different corners
    // but no area.
    const std::string path = write("some.obj", "v 0 0 0\nv 4 0 0\nv 0 4 0\nv 2 2 0\nv nan 1 1\nv 1 inf 1\n"
                                               "f 1 2 3\n"   // kept
                                               "f 1 2 2\n"   // two corners the same
                                               "f 1 4 4\n"   // the same
                                               "f 2 3 4\n"   // in a line
                                               "f 1 2 5\n"   // NaN
                                               "f 1 6 3\n");  // infinite
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(path, mesh, problem)) << problem;
    EXPECT_EQ(mesh.triangleCount(), 1u);
    EXPECT_EQ(mesh.nonFinite, 2);
    // Taken as a sum, because a face with repeated corners may be counted as a line or a point
    // instead of a degenerate triangle.
    EXPECT_EQ(mesh.degenerate + mesh.points + mesh.lines, 3);
    // The box is that of the kept triangle: 4 wide, scaled to the fence's width.
    EXPECT_EQ(mesh.scale, modelSide / 4.0f);
    // The kept triangle spans x from 0 to 4; centred that is -2 to 2, and scaled by 5 it is -10 to
    // 10.
    EXPECT_EQ(mesh.sceneBox[0], -10.0f);
    EXPECT_EQ(mesh.sceneBox[1], 10.0f);
}

TEST_F(ModelFileTest, DiffuseColoursComeFromTheFileOrElseTheFence)
{
    // The object file names paint.mtl without a folder, so both must lie in the same directory,
    // and this one must exist before the model is read.
    write("paint.mtl", "newmtl red\nKd 0.75 0.25 0.5\n");
    const std::string painted = write("painted.obj", "mtllib paint.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                                     "usemtl red\nf 1 2 3\n");
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(painted, mesh, problem)) << problem;
    ASSERT_EQ(mesh.triangleCount(), 1u);
    // A triangle finds its material in two steps: its entry in materialOf, then that place in
    // materials.
    const CMaterial& red = mesh.materials[mesh.materialOf[0]];
    EXPECT_EQ(red.diffuse.r, 0.75f);
    EXPECT_EQ(red.diffuse.g, 0.25f);
    EXPECT_EQ(red.diffuse.b, 0.5f);
    // Ambient is not in the file: it is 0.3 of the diffuse colour, here 0.225 for red.
    EXPECT_EQ(red.ambient.r, 0.3f * 0.75f);
    // The material file sets only Kd, so the shininess is the fence's.
    EXPECT_EQ(red.shininess, fenceMaterial.shininess);

    const std::string plain = write("plain.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                                 "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid s\n");
    // Neither model brings a colour of its own, so one material with the fence's colours must
    // stand in the mesh, and the red of the earlier read must be gone.
    for (const std::string& path : {plain, models + "/PLY/Wuson.ply"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(readModelFile(path, mesh, problem)) << problem;
        ASSERT_EQ(mesh.materials.size(), 1u);
        EXPECT_EQ(mesh.materials[0].diffuse.r, fenceMaterial.diffuse.r);
        EXPECT_EQ(mesh.materials[0].diffuse.g, fenceMaterial.diffuse.g);
        EXPECT_EQ(mesh.materials[0].ambient.b, fenceMaterial.ambient.b);
    }
}

TEST_F(ModelFileTest, FilesThatCannotBeUsedAreRefusedWithTheirReason)
{
    const std::string unreadable = write("locked.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Takes away all permissions once the text is written, so that opening the file fails for an
    // ordinary user.
    chmod(unreadable.c_str(), 0);
    // The calls to write run while the table is filled, so the files exist before the loop reads
    // the first one.
    const struct {
        const char* name;
        std::string path;
        const char* reason;  // the start of the problem
    } cases[] = {
        {"missing", file("gone.obj"), "No such file or directory"},
        {"a folder", directory.string(), "is a folder"},
        {"empty", write("empty.obj", ""), "the file is empty"},
        {"malformed", write("bad.obj", "v 0 0 0\nv 1 0\nf 1 2 9\n"), "Assimp cannot read it: "},
        {"no faces", models + "/PLY/pond.0.ply", "no faces: "},
        {"another kind of file", models + "/OBJ/SpiderTex.jpg", "Assimp cannot read it: "},
        {"only non-finite", write("nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), "no triangle left: 0 degenerate and 1 non-finite"},
        {"only degenerate", write("line.obj", "v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n"), "no triangle left: 1 degenerate and 0 non-finite"},
        {"unreadable", unreadable, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "unreadable" && geteuid() == 0)
            continue;  // root reads it all the same
        CModelMesh mesh;
        std::string problem;
        EXPECT_FALSE(readModelFile(c.path, mesh, problem));
        // rfind with position 0 can match only at the start, so this asks whether problem begins
        // with the reason; what follows may vary.
        EXPECT_EQ(problem.rfind(c.reason, 0), 0u) << problem;
        // The reason must fit on one line, even where it carries text from Assimp.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
}

TEST_F(ModelFileTest, AModelPastTheTriangleLimitIsRefused)
{
    CModelMesh mesh;
    std::string problem;
    // The last argument is the highest count allowed, itself included: 3732 triangles fail against
    // 3731 and pass against 3732.
    EXPECT_FALSE(readModelFile(models + "/PLY/Wuson.ply", mesh, problem, 3731));
    EXPECT_EQ(problem, "3732 triangles, more than the 3731 a model may have");
    EXPECT_TRUE(readModelFile(models + "/PLY/Wuson.ply", mesh, problem, 3732)) << problem;
}

TEST(ModelStemTest, TheFileNameWithoutFolderAndLastExtension)
{
    // Only the last extension goes, a dot in a folder's name does not count, and a name that
    // merely starts with a dot is kept whole.
    EXPECT_EQ(modelStem("models/engine.glb"), "engine");
    EXPECT_EQ(modelStem("engine.tar.glb"), "engine.tar");
    EXPECT_EQ(modelStem("/a.b/model"), "model");
    EXPECT_EQ(modelStem(".hidden"), ".hidden");
}

}  // namespace
