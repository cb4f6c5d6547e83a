// Counts the heap allocations of one traced frame and prints the frame's
// statistics and a hash of its pixels, so that builds can be compared:
//
//   RayTracerAllocations [width height panels [threads [image.ppm]]]
//
// Defaults: the program's first frame, 300 x 200 with 500 panels, one thread.
// Every form of the global operator new and delete is replaced by a counting
// one; the counts cover renderOffscreen alone, not the scene's construction.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <vector>

#include "bench/benchScene.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"

namespace {

// Atomic because worker threads may allocate at the same time. They are initialised at compile
// time, so allocations made before main are counted correctly too.
std::atomic<long long> allocationCount{0};
std::atomic<long long> allocatedBytes{0};
std::atomic<long long> freeCount{0};

// Shared by all the operator new forms. It counts the request before trying it, so a failed
// attempt is counted, and it adds the size asked for, not the size after rounding. Relaxed order
// is enough, since the counters guard no other data.
void* countedAllocate(std::size_t size, std::size_t alignment, bool throwing)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    // malloc(0) may return null, but operator new must return a non-null pointer even for size 0.
    // The byte count has already taken the 0.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    // malloc already aligns for every type up to max_align_t; only stricter requests need
    // aligned_alloc.
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment.
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        // For size 100 and alignment 64, rounded is 163 / 64 * 64 = 128, while allocatedBytes
        // grows by 100.
        p = std::aligned_alloc(alignment, rounded);
    }
    // The nothrow forms pass false and get the null back. They are noexcept, so an exception here
    // would end the program.
    if (p == nullptr && throwing)
        throw std::bad_alloc();
    return p;
}

// Deleting null is legal and releases nothing, so it is not counted. free takes memory from both
// malloc and aligned_alloc, which is why one function serves all the delete forms.
void countedFree(void* p)
{
    if (p == nullptr)
        return;
    freeCount.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

// Passed by the forms without an alignment argument, which sends them down the malloc branch.
constexpr std::size_t plain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return countedAllocate(size, plain, true); }
void* operator new[](std::size_t size) { return countedAllocate(size, plain, true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate(size, plain, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate(size, plain, false); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAllocate(size, std::size_t(a), true); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAllocate(size, std::size_t(a), true); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAllocate(size, std::size_t(a), false);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAllocate(size, std::size_t(a), false);
}

// The size and alignment arguments of the forms below are ignored, as free needs only the pointer.
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }

namespace {

// Hashes the bytes in order, wrapping modulo 2 to the 64th. Width and height are not part of it,
// so compare hashes only between frames of the same size.
std::uint64_t fnv1a64(const decltype(CImage::rgb)& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// atoi gives 0 for text that does not start with a number, so such text is refused along with zero
// and negatives. It stops at the first character that is not a digit: "12x" passes as 12.
int positive(const char* text)
{
    const int value = std::atoi(text);
    if (value < 1) {
        std::cerr << "not a positive number: " << text << "\n";
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    // Width, height and panels come together or not at all. The argv[2] and argv[3] reads below
    // rely on this check.
    if (argc != 1 && argc != 4 && argc != 5 && argc != 6) {
        std::cerr << "Usage: RayTracerAllocations [width height panels [threads [image.ppm]]]\n";
        return 2;
    }
    const int width = argc > 1 ? positive(argv[1]) : 300;
    const int height = argc > 1 ? positive(argv[2]) : 200;
    const int panels = argc > 1 ? positive(argv[3]) : 500;
    const int threads = argc > 4 ? positive(argv[4]) : 1;

    const std::unique_ptr<CFenceScene> scene = quietFenceScene(panels);

    // Taken after the scene is built, so its allocations cancel out in the differences. Anything
    // that allocates between here and the last difference, such as printing, would be charged to
    // the frame.
    const long long allocationsBefore = allocationCount.load();
    const long long bytesBefore = allocatedBytes.load();
    const long long freesBefore = freeCount.load();
    CRendering rendering = renderOffscreen(camera, scene->tracer, width, height, threads);
    // The rendering is still alive here, so heap buffers it holds appear as allocations without a
    // matching free.
    const long long allocations = allocationCount.load() - allocationsBefore;
    const long long bytes = allocatedBytes.load() - bytesBefore;
    const long long frees = freeCount.load() - freesBefore;

    const CFrameStatistics& s = rendering.statistics;
    // Converted before multiplying, so that a very large frame cannot overflow int. The default
    // frame gives 60000, so 120 allocations would print as 0.002 per primary ray.
    const double primary = double(width) * double(height);
    char hash[32];
    // Padded to 16 digits, so leading zeros stay visible and hashes compare as text.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(rendering.image.rgb)));

    std::cout << "frame: " << width << "x" << height << ", " << panels << " panels, leaf "
              << benchLeafSize << ", depth " << benchTreeDepth << ", " << threads << " thread(s)\n"
              << "statistics: shadeRays=" << s.shadeRays << " shadowTestRays=" << s.shadowTestRays
              << " intersectionTests=" << s.intersectionTests << " leafsVisited=" << s.leafsVisited << "\n"
              << "image: fnv1a64=" << hash << "\n"
              << "allocations: " << allocations << " (" << bytes << " bytes), frees: " << frees << "\n"
              << "allocations per primary ray: " << double(allocations) / primary << "\n"
              << "allocations per traced ray (shade + shadow): "
              << double(allocations) / double(s.shadeRays + s.shadowTestRays) << "\n";

    if (argc == 6) {
        std::ofstream out(argv[5], std::ios::binary);
        // A binary PPM: a short text header, then the raw bytes, three per pixel. Binary mode
        // keeps newline translation from altering them.
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rendering.image.rgb.data()),
                  static_cast<std::streamsize>(rendering.image.rgb.size()));
        // The statistics are already printed by now; a failed write only changes the exit status
        // to 1, while bad arguments give 2.
        if (!out) {
            std::cerr << "cannot write " << argv[5] << "\n";
            return 1;
        }
    }
    return 0;
}
