// Prints one line per tree setting and image size of a fixed table: the four
// counts of the reference pixel loop and 64-bit digests of its image and of its
// per-pixel counts. Two builds (two compilers, two processors) that print the
// same table trace the same images and counts. Every packet kernel this build
// can run must give the reference loop's image and counts exactly; a setting
// where one does not is reported on the error stream and makes the status 1.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "packet/packetKernel.h"
#include "packet/packetRenderer.h"
#include "packet/packetScene.h"
#include "tests/support/quietBuild.h"

namespace {

struct CSetting {
    int fence, leaf, depth, width, height;
};

// Trees from one leaf to the depth cap, negative leaf budgets, a large fence,
// and image sides that leave every packet width a remainder.
const CSetting settings[] = {
    {500, 5, 20, 300, 200},  {10, 3, 8, 300, 200},  {1, 1, 0, 64, 48},    {500, 5, 0, 60, 40},
    {5000, 1, 24, 200, 100}, {500, -1, 10, 97, 61}, {100, 2, 1000, 33, 17}, {50000, 10, 12, 160, 120},
    {20, 4, 6, 1, 1},        {300, 8, 16, 17, 9},
};

// FNV-1a over the bytes of a vector's elements, continuing from hash.
template <typename T, typename Allocator>
std::uint64_t digest(const std::vector<T, Allocator>& values, std::uint64_t hash = 14695981039346656037ull)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < values.size() * sizeof(T); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

bool sameRendering(const CRendering& a, const CRendering& b)
{
    return a.image.rgb == b.image.rgb && a.counts.leafsVisited == b.counts.leafsVisited &&
           a.counts.intersectionTests == b.counts.intersectionTests &&
           a.statistics.shadeRays == b.statistics.shadeRays &&
           a.statistics.shadowTestRays == b.statistics.shadowTestRays &&
           a.statistics.intersectionTests == b.statistics.intersectionTests &&
           a.statistics.leafsVisited == b.statistics.leafsVisited;
}

}  // namespace

int main()
{
    const int threads = 2;
    int status = 0;
    for (const CSetting& s : settings) {
        const std::unique_ptr<CFenceScene> scene = quietFence(s.fence, s.leaf, s.depth);
        const CRendering reference = renderOffscreen(camera, scene->tracer, s.width, s.height, threads, CPixelCounting::on);
        const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            const CRendering traced = renderBandInPackets(camera, *packets, *kernel,
                                                          CBand::wholeFrame(s.width, s.height), threads, CPixelCounting::on);
            if (!sameRendering(reference, traced)) {
                std::fprintf(stderr, "fence %d leaf %d depth %d %dx%d: the %s kernel differs from the reference loop\n",
                             s.fence, s.leaf, s.depth, s.width, s.height, kernel->name);
                status = 1;
            }
        }
        const CFrameStatistics& c = reference.statistics;
        std::printf("| %d | %d | %d | %dx%d | %lld | %lld | %lld | %lld | %016llx | %016llx |\n", s.fence, s.leaf,
                    s.depth, s.width, s.height, c.shadeRays, c.shadowTestRays, c.intersectionTests, c.leafsVisited,
                    static_cast<unsigned long long>(digest(reference.image.rgb)),
                    static_cast<unsigned long long>(
                        digest(reference.counts.intersectionTests, digest(reference.counts.leafsVisited))));
    }
    std::fprintf(stderr, "kernels compared with the reference loop:");
    for (const CPacketKernel* kernel : availablePacketKernels())
        std::fprintf(stderr, " %s", kernel->name);
    std::fprintf(stderr, "\n");
    return status;
}
