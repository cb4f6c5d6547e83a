// A fatal error met on a thread that traces ends nothing there: it reaches the
// thread that waits for the frame, where a program's top level reports it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "maths/fatalError.h"
#include "support/quietBuild.h"
#include "support/stubObject.h"

namespace {

// A box in front of the camera whose every test finds more hits than a list holds.
class COverfullObject : public CObject {
public:
    COverfullObject() { box = makeBox(-30.0f, 30.0f, -30.0f, 30.0f, -80.0f, 0.0f); }

    bool intersect(const CRay&, CHitList& hits) override
    {
        hits.count = 0;
        for (int k = 0; k <= hits.capacity; ++k)
            hits.add(1.0f + float(k), this);
        return true;
    }

    void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) override
    {
        point = ray.pointAt(t);
        normal = CVec3df(0.0f, 0.0f, 1.0f);
    }
};

TEST(FatalErrorTest, ReachesTheThreadThatWaitsForTheFrame)
{
    COverfullObject object;
    const std::unique_ptr<CRayTracer> tracer =
        quietly([&] { return std::make_unique<CRayTracer>(&object, 0, nullptr, 1, 4); });
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        for (const CPixelCounting counting : {CPixelCounting::off, CPixelCounting::on})
            EXPECT_THAT([&] { renderBand(camera, tracer.get(), CBand::wholeFrame(32, 24), threads, counting); },
                        testing::ThrowsMessage<CFatalError>(testing::StrEq("Too many hits!")));
    }
}

}  // namespace
