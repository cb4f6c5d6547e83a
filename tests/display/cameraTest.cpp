/*
 * Checks the camera in two parts: the basis vectors it derives from an eye and a target, and the
 * order in which its pixel loop reports to a sink. The basis tests compare vectors within a
 * tolerance and expect a fatal error where no basis exists. The loop tests record each sink call
 * as an event and compare the whole list with one built by plain nested loops, so a missing, extra
 * or misplaced call fails.
 */
#include "display/camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "maths/fatalError.h"
#include "scenes/fenceScene.h"
#include "display/frame.h"
#include "display/pixelSink.h"
#include "support/threadsafeDeathTests.h"

namespace {

// A tolerance of 0 demands equal components.
void expectVecNear(const CVec3df& actual, float x, float y, float z, float tolerance)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// Basis

TEST(CameraTest, GlobalCameraHasTheFixedView)
{
    EXPECT_EQ(camera.fov, 35.0f);
    expectVecNear(camera.eye, 4, 8, 12, 0);

    // Scaling (14, 8, 62) by its length, about 64.06, gives the (0.2185, 0.1249, 0.9678) below;
    // those literals have four decimals, hence the tolerance of half a unit in the last.
    const CVec3df w = CVec3df(14, 8, 62).normalise();
    expectVecNear(camera.w, w[0], w[1], w[2], 0);
    expectVecNear(camera.w, 0.2185f, 0.1249f, 0.9678f, 5e-5f);
    expectVecNear(camera.u, 0.9754f, 0.0f, -0.2203f, 5e-5f);
    expectVecNear(camera.v, -0.0275f, 0.9922f, -0.1218f, 5e-5f);
    EXPECT_EQ(camera.u[1], 0.0f);
    EXPECT_GT(camera.v[1], 0.0f);
}

TEST(CameraTest, BasisIsOrthonormalAndRightHanded)
{
    const CCamera c(CVec3df(1, 2, 3), CVec3df(-5, 0, 7), 60);
    const CVec3df* basis[3] = {&c.u, &c.v, &c.w};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(basis[i]->dot(*basis[j]), i == j ? 1.0f : 0.0f, 1e-6f) << i << ", " << j;
    }
    // u to the right, v up, w back towards the eye.
    const CVec3df uxv = cross(c.u, c.v);
    expectVecNear(uxv, c.w[0], c.w[1], c.w[2], 1e-6f);
    // Eye minus target is (1 + 5, 2 - 0, 3 - 7) = (6, 2, -4).
    EXPECT_GT(c.w.dot(CVec3df(6, 2, -4)), 0.0f);
}

TEST(CameraTest, DegenerateViewIsFatal)
{
    const CVec3df eye(4, 8, 12);
    const auto zeroLength = testing::ThrowsMessage<CFatalError>(testing::StrEq("CVec3df::normalise. zero length"));
    // Eye and target coincide, so the view direction has no length.
    EXPECT_THAT([&] { CCamera(eye, eye, 35); }, zeroLength);
    // The target lies straight below the eye, so the view runs along the y axis and leaves no
    // sideways direction to normalise.
    EXPECT_THAT([&] { CCamera(eye, CVec3df(4, -2, 12), 35); }, zeroLength);
}

// The pixel loop

struct CSinkEvent {
    enum Kind { Begin, Pixel, End } kind;
    int row;
    // -1 for Begin and End, which belong to a whole row.
    int column;
    bool operator==(const CSinkEvent& o) const { return kind == o.kind && row == o.row && column == o.column; }
};

std::ostream& operator<<(std::ostream& out, const CSinkEvent& e)
{
    // Indexed by Kind, so the names must keep the enum's order.
    const char* names[] = {"begin", "pixel", "end"};
    return out << names[e.kind] << "(row " << e.row << ", column " << e.column << ")";
}

class CRecordingSink : public CPixelSink {
public:
    std::vector<CSinkEvent> events;
    void beginRow(int row) override { events.push_back({CSinkEvent::Begin, row, -1}); }
    // The sink receives the column first, while the event stores the row first.
    void pixel(int column, int row, const CColour&) override { events.push_back({CSinkEvent::Pixel, row, column}); }
    void endRow(int row) override { events.push_back({CSinkEvent::End, row, -1}); }
};

class TraceRowsTest : public testing::Test {
protected:
    CFenceScene scene{2, 5, 20};

    static std::vector<CSinkEvent> expectedEvents(int firstRow, int endRow, int cols)
    {
        std::vector<CSinkEvent> events;
        for (int i = firstRow; i < endRow; ++i) {
            events.push_back({CSinkEvent::Begin, i, -1});
            for (int j = 0; j < cols; ++j)
                events.push_back({CSinkEvent::Pixel, i, j});
            events.push_back({CSinkEvent::End, i, -1});
        }
        return events;
    }
};

struct CRowsCase {
    int width, height, firstRow, endRow;
};

TEST_F(TraceRowsTest, RowsArriveBottomFirstAndPixelsLeftToRight)
{
    const CRowsCase cases[] = {
        {4, 3, 0, 3},  // the whole frame
        {5, 4, 1, 3},  // a band of rows
        {0, 3, 0, 3},  // no columns: still one begin/end pair per row
        {4, 3, 2, 2},  // empty band
    };
    for (const CRowsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", rows [" << c.firstRow << ", "
                                        << c.endRow << ")");
        CRecordingSink sink;
        // The frame has the full image size even for a band, so rows [1, 3) arrive numbered 1 and
        // 2, not from 0.
        camera.traceRows(makeFrame(camera.fov, c.width, c.height), scene.tracer, c.firstRow, c.endRow, sink);
        EXPECT_EQ(sink.events, expectedEvents(c.firstRow, c.endRow, c.width));
    }
}

}  // namespace
