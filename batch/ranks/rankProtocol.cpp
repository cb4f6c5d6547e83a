/*
 * Packs the orders, band results and failure texts that ranks exchange into flat arrays, and
 * unpacks them again. Each decoder reads the positions its encoder wrote, so a slot moved in one
 * must move in the other. The frame's size is not in the messages: the receiver passes in its own,
 * which must match the sender's.
 */
#include "batch/ranks/rankProtocol.h"

#include <algorithm>

namespace rankProtocol {

COrder encodeBuild(const CTreeSetting& setting)
{
    // The last number holds two flags as bits: automaticDepth adds 1 and leafByRule adds 2, so
    // both together give 3.
    return {setting.fenceSize, setting.leafSize, setting.depth, static_cast<long long>(setting.scene),
            static_cast<long long>(setting.split), (setting.automaticDepth ? 1 : 0) | (setting.leafByRule ? 2 : 0)};
}

CTreeSetting decodeBuild(const COrder& order)
{
    return {int(order[0]),        int(order[1]),                int(order[2]),      (order[5] & 1) != 0,
            CSceneKind(order[3]), CSplitRule::CKind(order[4]), (order[5] & 2) != 0};
}

COrder encodeBand(const CBandOrder& order)
{
    return {order.band.firstRow, order.band.endRow, order.counting == CPixelCounting::on ? 1 : 0};
}

CBandOrder decodeBand(const COrder& order, int width, int height)
{
    return {{width, height, int(order[0]), int(order[1])}, order[2] != 0 ? CPixelCounting::on : CPixelCounting::off};
}

COrder encodeStop(int exitStatus) { return {exitStatus}; }

int decodeStop(const COrder& order) { return int(order[0]); }

namespace {

// Where a kind's counts start in bandDone, after the four counters.
constexpr std::size_t kindOffset(int kind) { return 7 + std::size_t(kind) * rayKindNumbers; }

}  // namespace

CBandDone encodeBandDone(const CRendering& band)
{
    CBandDone done{band.band.firstRow,
                   band.band.endRow,
                   band.threads,
                   band.statistics.shadeRays,
                   band.statistics.shadowTestRays,
                   band.statistics.intersectionTests,
                   band.statistics.leafsVisited};
    // Seven numbers come before the kinds, so kind 0 fills slots 7 to 11.
    for (int k = 0; k < rayKindCount; ++k) {
        const CRayKindCounts& c = band.statistics.kinds[std::size_t(k)];
        const std::size_t at = kindOffset(k);
        done[at] = c.rays;
        done[at + 1] = c.raysThroughBox;
        done[at + 2] = c.leafsVisited;
        done[at + 3] = c.intersectionTests;
        done[at + 4] = c.hitTests;
    }
    return done;
}

CRendering decodeBandDone(const CBandDone& done, int width, int height, CPixelCounting counting)
{
    CRendering band;
    band.band = {width, height, int(done[0]), int(done[1])};
    band.threads = int(done[2]);
    band.statistics.shadeRays = done[3];
    band.statistics.shadowTestRays = done[4];
    band.statistics.intersectionTests = done[5];
    band.statistics.leafsVisited = done[6];
    for (int k = 0; k < rayKindCount; ++k) {
        const std::size_t at = kindOffset(k);
        band.statistics.kinds[std::size_t(k)] = {done[at], done[at + 1], done[at + 2], done[at + 3], done[at + 4]};
    }
    // A negative row count in the message becomes 0, so the image never gets a negative height.
    const int rows = std::max(band.band.rows(), 0);
    band.image = CImage(width, rows);
    // The counts do not come in this message; they are only given their size here, for the
    // receiver to fill.
    if (counting == CPixelCounting::on)
        band.counts = CPixelCounts(width, rows);
    return band;
}

std::vector<char> encodeFailure(const std::string& text)
{
    // The closing null makes even an empty text a message of one byte.
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    return bytes;
}

std::string decodeFailure(const std::vector<char>& bytes)
{
    // Stops at the first null, or takes all the bytes if there is none.
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

}  // namespace rankProtocol
