#include "display/offscreenRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>

#include "bsp/usableThreads.h"
#include "scenes/fenceScene.h"
#include "bsp/deepStackThread.h"
#include "display/frame.h"
#include "display/pixelSink.h"
#include "support/frameStatisticsEqual.h"
#include "support/threadId.h"

namespace {

// Drops the position of each pixel, so a colour can be found only by its place in the order of
// arrival. That suits one traceRows call on one thread, where pixel (column, row) is entry row *
// width + column.
class CColourSink : public CPixelSink {
public:
    std::vector<CColour> colours;  // in the order they arrive
    void pixel(int, int, const CColour& colour) override { colours.push_back(colour); }
};

TEST(OffscreenRendererTest, ThreadCountChangesNeitherImageNorStatistics)
{
    const CFenceScene scene(6, 2, 20);
    const CRendering single = renderOffscreen(camera, scene.tracer, 64, 48, 1);
    ASSERT_EQ(single.image.width, 64);
    ASSERT_EQ(single.image.height, 48);
    ASSERT_EQ(single.image.rgb.size(), 64u * 48u * 3u);
    // At least one ray for each of the 64 * 48 = 3072 pixels, so the equal statistics asked for
    // below cannot be two sets of zeros.
    EXPECT_GE(single.statistics.shadeRays, 64 * 48);
    EXPECT_GT(single.statistics.leafsVisited, 0);

    // More threads than rows too: some find nothing left to trace.
    for (const int threads : {2, 3, 8, 64}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const CRendering parallel = renderOffscreen(camera, scene.tracer, 64, 48, threads);
        // Both comparisons are exact. A row traced twice could still give the right picture, but
        // it would show in the statistics.
        EXPECT_EQ(parallel.image.rgb, single.image.rgb);
        EXPECT_EQ(parallel.statistics, single.statistics);
    }
}

// A worker that runs out of memory ends the frame with that error, whichever
// row it fails on and however many workers share the rows.
TEST(OffscreenRendererTest, WorkerOutOfMemoryEndsTheFrameWithItsError)
{
    // Rows 0, 17 and 47 are the first, one in the middle and the last of the 48.
    for (const CWorkerStack stack : {CWorkerStack::deep, CWorkerStack::shallow})
        for (const int failingRow : {0, 17, 47})
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message() << "row " << failingRow << ", " << threads << " threads, "
                                                << (stack == CWorkerStack::deep ? "deep" : "shallow"));
                std::atomic<int> traced{0};
                // Stands in for the scene's tracer and writes no pixels. Ranges are half-open, so
                // a range from 16 to 18 holds row 17 and throws, while one from 18 to 20 does not.
                const CRowTracer failing = [&](const CFrame&, int firstRow, int endRow, CPixelSink&) {
                    if (failingRow >= firstRow && failingRow < endRow)
                        throw std::bad_alloc();
                    // Reached only by ranges that did not throw, and by several workers at once,
                    // hence the atomic.
                    traced += endRow - firstRow;
                };
                EXPECT_THROW(renderBand(camera, failing, CBand::wholeFrame(16, 48), threads, CPixelCounting::off,
                                        nullptr, stack),
                             std::bad_alloc);
                // The range with the failing row is never added, so even if all the other rows are
                // traced the sum is at most 47.
                EXPECT_LT(traced.load(), 48);
            }
}

// Workers get the stack asked for: the deepest tree's by default, a shallow one
// when the pixel loop says it needs no more, on kept threads whose stacks are
// smaller, with the calling thread as the first worker when its own stack has
// room for a shallow one's (the test's main thread has the process's), so that
// a frame on one thread wakes none. A caller on a small stack traces no rows.
TEST(OffscreenRendererTest, WorkersHaveTheStackAskedFor)
{
    struct CCase {
        CWorkerStack stack;
        int threads;
        std::size_t callerStack;  // 0: the test's main thread
        bool callerTraces;
    };
    const std::size_t small = std::size_t(128) << 10;
    // Kept threads serve a frame only up to the cores the process may use, the
    // caller one of them: several workers, but no more than a machine of two
    // cores keeps.
    const int several = std::min(4, usableThreads() + 1);
    for (const CCase c :
         {CCase{CWorkerStack::deep, several, 0, false}, CCase{CWorkerStack::shallow, several, 0, true},
          CCase{CWorkerStack::shallow, 1, 0, true}, CCase{CWorkerStack::shallow, 1, small, false},
          CCase{CWorkerStack::shallow, several, small, false}}) {
        SCOPED_TRACE(testing::Message() << (c.stack == CWorkerStack::deep ? "deep" : "shallow") << ", " << c.threads
                                        << " threads, caller's stack " << c.callerStack);
        // Each worker waits at its first rows until all have come, so that every one shows.
        std::mutex guard;
        std::condition_variable arrived;
        std::vector<std::size_t> sizes;
        std::set<pid_t> threads;
        pid_t caller = 0;
        const CRowTracer measuring = [&](const CFrame&, int, int, CPixelSink&) {
            pthread_attr_t attributes;
            std::size_t size = 0;
            ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
            pthread_attr_getstacksize(&attributes, &size);
            pthread_attr_destroy(&attributes);
            std::unique_lock<std::mutex> lock(guard);
            if (threads.insert(threadId()).second) {
                if (threadId() != caller)
                    sizes.push_back(size);
                if (int(threads.size()) == c.threads)
                    arrived.notify_all();
            }
            arrived.wait_for(lock, std::chrono::seconds(20), [&] { return int(threads.size()) >= c.threads; });
        };
        const auto render = [&] {
            caller = threadId();
            renderBand(camera, measuring, CBand::wholeFrame(16, 48), c.threads, CPixelCounting::off, nullptr, c.stack);
        };
        if (c.callerStack == 0) {
            render();
        } else {
            CDeepStackThread thread(c.callerStack);
            ASSERT_TRUE(thread.start(render));
            thread.join();
        }
        EXPECT_EQ(int(threads.size()), c.threads);
        EXPECT_EQ(threads.count(caller), c.callerTraces ? 1u : 0u);
        for (const std::size_t size : sizes)
            if (c.stack == CWorkerStack::deep)
                EXPECT_GE(size, CDeepStackThread::stackBytes);
            else
                EXPECT_LT(size, CDeepStackThread::stackBytes);
    }
}

// Shallow workers are kept for the next frame; a frame started while another
// holds them gets threads of its own. Both frames give the one-thread image,
// on as many threads as they asked for, however many the machine has.
TEST(OffscreenRendererTest, FramesAtOnceOnShallowStacksEachGiveTheirImage)
{
    const CFenceScene scene(6, 2, 20);
    const CRendering single = renderOffscreen(camera, scene.tracer, 64, 48, 1);
    // Records the threads that trace rows; with `all` set, each waits at its
    // first rows until that many have come, so that every worker shows.
    struct CThreadsSeen {
        std::mutex guard;
        std::condition_variable arrived;
        std::set<pid_t> threads;
        std::size_t all = 0;
    };
    const auto tracing = [&](CThreadsSeen& seen, const std::function<void()>& first) {
        return [&, first](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
            if (firstRow == 0 && first)
                first();
            {
                std::unique_lock<std::mutex> lock(seen.guard);
                if (seen.threads.insert(threadId()).second && seen.threads.size() == seen.all)
                    seen.arrived.notify_all();
                seen.arrived.wait_for(lock, std::chrono::seconds(20), [&] { return seen.threads.size() >= seen.all; });
            }
            camera.traceRows(frame, scene.tracer, firstRow, endRow, sink);
        };
    };
    const int machine = usableThreads();  // the threads the process may run on: those kept between frames
    for (const int threads : {2, 5, 40}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        // 48 rows make at least 24 ranges: enough for each of a few workers to take one.
        CThreadsSeen outerSeen, innerSeen, nextSeen;
        for (CThreadsSeen* seen : {&outerSeen, &innerSeen, &nextSeen})
            seen->all = threads <= 8 ? std::size_t(threads) : 0;
        CRendering inner;
        const std::function<void()> startInner = [&] {
            std::thread other([&] {
                inner = renderBand(camera, tracing(innerSeen, nullptr), CBand::wholeFrame(64, 48), threads,
                                   CPixelCounting::off, nullptr, CWorkerStack::shallow);
            });
            other.join();
        };
        const CRendering outer = renderBand(camera, tracing(outerSeen, startInner), CBand::wholeFrame(64, 48),
                                            threads, CPixelCounting::off, nullptr, CWorkerStack::shallow);
        const CRendering next = renderBand(camera, tracing(nextSeen, nullptr), CBand::wholeFrame(64, 48), threads,
                                           CPixelCounting::off, nullptr, CWorkerStack::shallow);
        const CRendering& innerDone = inner;
        for (const CRendering* rendering : {&outer, &innerDone, &next}) {
            EXPECT_EQ(rendering->image.rgb, single.image.rgb);
            EXPECT_EQ(rendering->statistics, single.statistics);
            EXPECT_EQ(rendering->threads, threads);
        }
        for (const pid_t thread : innerSeen.threads)
            EXPECT_EQ(outerSeen.threads.count(thread), 0u);
        // The next frame runs on the same threads, unless it asks for more
        // than the machine's: those are made for the frame alone.
        if (threads <= machine)
            EXPECT_EQ(nextSeen.threads, outerSeen.threads);
        else
            for (const pid_t thread : nextSeen.threads)
                EXPECT_EQ(outerSeen.threads.count(thread), 0u);
    }
}

// Counting finished rows for a progress display changes nothing else.
TEST(OffscreenRendererTest, RowsDoneCountsEveryRowOnce)
{
    const CFenceScene scene(6, 2, 20);
    const CRendering uncounted = renderOffscreen(camera, scene.tracer, 64, 48, 1);
    for (const int threads : {1, 5}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        // Starting at 7 rather than 0 shows that finished rows are added to what the counter
        // holds: 7 + 48 = 55, where a counter reset by the renderer would end at 48.
        std::atomic<int> rowsDone{7};
        const CRendering counted = renderOffscreen(camera, scene.tracer, 64, 48, threads, CPixelCounting::off, &rowsDone);
        EXPECT_EQ(rowsDone.load(), 7 + 48);
        EXPECT_EQ(counted.image.rgb, uncounted.image.rgb);
        EXPECT_EQ(counted.statistics, uncounted.statistics);
    }
}

// The image holds the colours of the window's pixel loop, bottom row last.
TEST(OffscreenRendererTest, ImageHoldsThePixelLoopColours)
{
    const CFenceScene scene(6, 2, 20);
    const int width = 20, height = 15;
    const CRendering rendering = renderOffscreen(camera, scene.tracer, width, height, 2);

    CColourSink sink;
    // The same frame traced directly on this thread, as one range of all rows, gives the colours
    // before they become bytes.
    camera.traceRows(makeFrame(camera.fov, width, height), scene.tracer, 0, height, sink);
    ASSERT_EQ(sink.colours.size(), std::size_t(width * height));

    bool varied = false;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const CColour& c = sink.colours[std::size_t(i * width + j)];
            // Loop row 0 is the bottom one and lies in image row 14 of 15; loop row 14 lies in
            // image row 0.
            const std::uint8_t* p = rendering.image.pixel(j, height - 1 - i);
            // Compared as int so that a failure prints numbers, since a std::uint8_t would be
            // printed as a character.
            ASSERT_EQ(int(p[0]), int(framebufferChannel(c.r))) << "pixel (" << j << ", " << i << ")";
            ASSERT_EQ(int(p[1]), int(framebufferChannel(c.g))) << "pixel (" << j << ", " << i << ")";
            ASSERT_EQ(int(p[2]), int(framebufferChannel(c.b))) << "pixel (" << j << ", " << i << ")";
            // One pixel whose red differs from the top left one is enough. In a picture of a
            // single colour, swapped rows or columns would go unnoticed.
            varied = varied || p[0] != rendering.image.pixel(0, 0)[0];
        }
    }
    EXPECT_TRUE(varied) << "the scene should not fill the whole view with one colour";
}

// A side of zero, whether width or height, gives an image without bytes and statistics equal to
// newly made ones, even with three threads asked for.
TEST(OffscreenRendererTest, EmptyImageTracesNothing)
{
    const CFenceScene scene(2, 5, 20);
    for (const auto& size : {std::pair<int, int>{0, 20}, std::pair<int, int>{20, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        const CRendering rendering = renderOffscreen(camera, scene.tracer, size.first, size.second, 3);
        EXPECT_TRUE(rendering.image.rgb.empty());
        EXPECT_EQ(rendering.statistics, CFrameStatistics());
    }
}

// Bands traced apart and put together give the whole frame: pixels, counts and
// counters, for bands of every shape including empty ones.
TEST(OffscreenRendererTest, BandsPutTogetherGiveTheWholeFrame)
{
    const CFenceScene scene(6, 2, 20);
    const int width = 31, height = 23;
    const CRendering whole = renderOffscreen(camera, scene.tracer, width, height, 2, CPixelCounting::on);
    // Each list holds the edges of its bands, one more than there are bands: {0, 10, 10, 22, 23}
    // gives rows 0 to 10, an empty band at 10, rows 10 to 22 and the single row 22.
    const std::vector<std::vector<int>> splits = {{0, 23}, {0, 1, 23}, {0, 10, 10, 22, 23}, {0, 5, 9, 14, 18, 23}};
    for (const std::vector<int>& split : splits) {
        SCOPED_TRACE(testing::Message() << split.size() - 1 << " bands");
        CRendering frame;
        // The frame to be filled needs its full band, image and counts before the first addBand,
        // which refuses a band that does not match them.
        frame.band = CBand::wholeFrame(width, height);
        frame.image = CImage(width, height);
        frame.counts = CPixelCounts(width, height);
        for (std::size_t b = 0; b + 1 < split.size(); ++b) {
            // A band carries the size of the whole frame beside its own rows, so that its rays are
            // those of the full 31 x 23 picture.
            const CBand band{width, height, split[b], split[b + 1]};
            const CRendering part = renderBand(camera, scene.tracer, band, 3, CPixelCounting::on);
            ASSERT_EQ(part.image.height, band.rows());
            ASSERT_EQ(part.counts.height, band.rows());
            ASSERT_TRUE(addBand(frame, part));
        }
        EXPECT_EQ(frame.image.rgb, whole.image.rgb);
        EXPECT_EQ(frame.counts.leafsVisited, whole.counts.leafsVisited);
        EXPECT_EQ(frame.counts.intersectionTests, whole.counts.intersectionTests);
        EXPECT_EQ(frame.statistics, whole.statistics);
    }
}

// A band's top row is its last row: the image keeps the frame's orientation.
TEST(OffscreenRendererTest, BandHoldsItsOwnRowsTopFirst)
{
    const CFenceScene scene(6, 2, 20);
    const int width = 20, height = 15;
    const CRendering whole = renderOffscreen(camera, scene.tracer, width, height, 1);
    const CRendering band = renderBand(camera, scene.tracer, {width, height, 4, 9}, 1);
    // Row 8 is the top of the band and its image row 0; in the whole image of 15 rows it is row 6.
    // Row 4 is image row 4 of the band and row 10 of the whole.
    for (int row = 4; row < 9; ++row)
        for (int column = 0; column < width; ++column)
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_EQ(band.image.pixel(column, 8 - row)[channel], whole.image.pixel(column, height - 1 - row)[channel])
                    << "row " << row << ", column " << column;
}

// Rows below 0 or beyond the frame's height of 8 are cut off. A reversed band, 5 to 3, becomes
// empty at 5, and one wholly above the frame, 9 to 12, becomes empty at 8.
TEST(OffscreenRendererTest, BandOutsideTheFrameIsCutToIt)
{
    const CFenceScene scene(2, 5, 20);
    const struct {
        CBand requested;
        int firstRow, endRow;
    } cases[] = {
        {{10, 8, -3, 2}, 0, 2}, {{10, 8, 6, 12}, 6, 8}, {{10, 8, 5, 3}, 5, 5}, {{10, 8, 9, 12}, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.requested.firstRow << ", " << c.requested.endRow << ")");
        const CRendering rendering = renderBand(camera, scene.tracer, c.requested, 2, CPixelCounting::on);
        EXPECT_EQ(rendering.band.firstRow, c.firstRow);
        EXPECT_EQ(rendering.band.endRow, c.endRow);
        EXPECT_EQ(rendering.image.height, c.endRow - c.firstRow);
        // Ten pixels a row with one shade ray each: rows 6 to 8 give 20 and an empty band gives 0,
        // so nothing outside the frame was traced.
        EXPECT_EQ(rendering.statistics.shadeRays, 10LL * (c.endRow - c.firstRow));
    }
}

TEST(OffscreenRendererTest, AddBandRefusesABandOfAnotherFrame)
{
    const CFenceScene scene(2, 5, 20);
    CRendering frame = renderOffscreen(camera, scene.tracer, 10, 8, 1, CPixelCounting::on);
    const CRendering before = frame;
    // Each of the three bands differs from the frame in one point only: a width of 11 instead of
    // 10, a frame height of 9 instead of 8, or no pixel counts.
    const CRendering otherWidth = renderBand(camera, scene.tracer, {11, 8, 0, 2}, 1, CPixelCounting::on);
    const CRendering otherHeight = renderBand(camera, scene.tracer, {10, 9, 0, 2}, 1, CPixelCounting::on);
    const CRendering uncounted = renderBand(camera, scene.tracer, {10, 8, 0, 2}, 1);
    for (const CRendering* band : {&otherWidth, &otherHeight, &uncounted}) {
        EXPECT_FALSE(addBand(frame, *band));
        // A refused band must leave no trace, so refusal has to come before the first pixel or
        // counter is added.
        EXPECT_EQ(frame.image.rgb, before.image.rgb);
        EXPECT_EQ(frame.statistics, before.statistics);
    }
}

// The figures the window reports for the default scene at its start-up size.
TEST(OffscreenRendererTest, DefaultSceneStatistics)
{
    const CFenceScene scene(500, 5, 20);
    // The two kinds of ray add up to the totals: 223951 + 33410 = 257361 leafs and 1081741 +
    // 161784 = 1243525 tests. Whoever changes one figure has to keep these sums.
    CFrameStatistics expected;
    // One for each pixel: 300 * 200.
    expected.shadeRays = 60000;
    expected.shadowTestRays = 27422;
    expected.intersectionTests = 1243525;
    expected.leafsVisited = 257361;
    // The fence has no mirrors: camera and shadow rays alone.
    expected.kinds[int(CRayKind::camera)] = {60000, 58158, 223951, 1081741, 96916};
    expected.kinds[int(CRayKind::shadow)] = {27422, 27422, 33410, 161784, 4640};
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        EXPECT_EQ(renderOffscreen(camera, scene.tracer, 300, 200, threads).statistics, expected);
    }
}

}  // namespace
