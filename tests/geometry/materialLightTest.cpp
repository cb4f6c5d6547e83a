/*
 * Checks what materials and lights hold after default construction, construction from parts and,
 * for lights, assignment. Colours are compared as four components, so the fourth one is covered
 * too: the inputs carry 0.25 there and the stored colours must have 1. The light tests then change
 * or destroy the original to show that the stored position is independent of it.
 */
#include <array>

#include <gtest/gtest.h>

#include "geometry/light.h"
#include "geometry/material.h"
#include "support/xyz.h"

namespace {

using Rgba = std::array<float, 4>;

Rgba rgba(const CColour& c) { return {c.r, c.g, c.b, c.a}; }

// A colour whose fourth component is not 1, as only direct field writes can make.
CColour oddAlpha(float r, float g, float b)
{
    // The three-component constructor offers no way to pass the fourth value, so it is overwritten
    // afterwards.
    CColour c(r, g, b);
    c.a = 0.25f;
    return c;
}

// Black here still has a fourth component of 1, so an all-zero colour would not match.
const Rgba kBlack = {0, 0, 0, 1};

TEST(MaterialTest, DefaultIsBlackWithShininessOne)
{
    const CMaterial material;
    EXPECT_EQ(rgba(material.ambient), kBlack);
    EXPECT_EQ(rgba(material.diffuse), kBlack);
    EXPECT_EQ(rgba(material.specular), kBlack);
    EXPECT_EQ(material.shininess, 1.0f);
    EXPECT_EQ(material.reflectivity, 0.0f);
}

TEST(MaterialTest, ConstructorCopiesColoursAndShininess)
{
    // Zero is included because it must be stored as given, not taken as unset and replaced by the
    // default of 1.
    for (float shininess : {50.0f, 0.0f}) {
        SCOPED_TRACE(shininess);
        // All nine components differ, so swapping two colours or two channels fails a comparison
        // below.
        const CColour ambient = oddAlpha(0.1f, 0.2f, 0.3f);
        const CColour diffuse = oddAlpha(0.4f, 0.5f, 0.6f);
        const CColour specular = oddAlpha(0.7f, 0.8f, 0.9f);

        const CMaterial material(ambient, diffuse, specular, shininess);

        // The red, green and blue values pass through unchanged, while the 0.25 given as fourth
        // component comes out as 1.
        EXPECT_EQ(rgba(material.ambient), (Rgba{0.1f, 0.2f, 0.3f, 1}));
        EXPECT_EQ(rgba(material.diffuse), (Rgba{0.4f, 0.5f, 0.6f, 1}));
        EXPECT_EQ(rgba(material.specular), (Rgba{0.7f, 0.8f, 0.9f, 1}));
        EXPECT_EQ(material.shininess, shininess);
        // The constructor takes no reflectivity, so it must stay at 0 whatever the shininess;
        // callers set the field afterwards.
        EXPECT_EQ(material.reflectivity, 0.0f);
    }
}

TEST(LightTest, DefaultIsABlackLightAtTheOrigin)
{
    const CLight light;
    EXPECT_EQ(xyz(light.position), (Xyz{0, 0, 0}));
    EXPECT_EQ(rgba(light.ambient), kBlack);
    EXPECT_EQ(rgba(light.diffuse), kBlack);
    EXPECT_EQ(rgba(light.specular), kBlack);
}

TEST(LightTest, ConstructorCopiesPositionAndColours)
{
    CVec3df position(1.0f, 2.0f, 3.0f);
    const CLight light(position, oddAlpha(0.1f, 0.2f, 0.3f), oddAlpha(0.4f, 0.5f, 0.6f),
                       oddAlpha(0.7f, 0.8f, 0.9f));
    // Changing the argument after construction would show in the light if it kept a reference or
    // shared storage.
    position[0] = 9.0f;

    EXPECT_EQ(xyz(light.position), (Xyz{1, 2, 3}));
    EXPECT_EQ(rgba(light.ambient), (Rgba{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(rgba(light.diffuse), (Rgba{0.4f, 0.5f, 0.6f, 1}));
    EXPECT_EQ(rgba(light.specular), (Rgba{0.7f, 0.8f, 0.9f, 1}));
}

TEST(LightTest, AssignmentLeavesTwoIndependentPositions)
{
    // The scene's way: an array of default lights filled by assignment.
    CLight* lights = new CLight[1];
    {
        // Lives in an inner block so that it is destroyed before the final checks read the copy.
        const CLight source(CVec3df(1.0f, 2.0f, 3.0f), CColour(0.1f, 0.1f, 0.1f), CColour(0.5f, 0.5f, 0.5f),
                            CColour(1.0f, 1.0f, 1.0f));
        lights[0] = source;
        // Compares the addresses of the first components: equal values are expected, shared
        // storage is not.
        EXPECT_NE(&lights[0].position[0], &source.position[0]);
        // Writes through the copy; the source must still read 2 in y, and the 7 must survive the
        // source's destruction.
        lights[0].position[1] = 7.0f;
        EXPECT_EQ(xyz(source.position), (Xyz{1, 2, 3}));
        EXPECT_EQ(rgba(lights[0].diffuse), (Rgba{0.5f, 0.5f, 0.5f, 1}));
        EXPECT_EQ(rgba(lights[0].specular), (Rgba{1, 1, 1, 1}));
    }
    // The copy outlives its source.
    EXPECT_EQ(xyz(lights[0].position), (Xyz{1, 7, 3}));
    EXPECT_EQ(rgba(lights[0].ambient), (Rgba{0.1f, 0.1f, 0.1f, 1}));
    // By now the source is gone, so had both lights owned the same storage, it would be released a
    // second time here.
    delete[] lights;
}

}  // namespace
