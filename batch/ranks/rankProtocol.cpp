#include "batch/ranks/rankProtocol.h"

#include <algorithm>

namespace rankProtocol {

COrder encodeBuild(const CTreeSetting& setting)
{
    return {setting.fenceSize, setting.leafSize, setting.depth, static_cast<long long>(setting.scene),
            static_cast<long long>(setting.split)};
}

CTreeSetting decodeBuild(const COrder& order)
{
    return {int(order[0]), int(order[1]), int(order[2]), false, CSceneKind(order[3]), CSplitRule::CKind(order[4])};
}

COrder encodeBand(const CBandOrder& order)
{
    return {order.band.firstRow, order.band.endRow, order.counting == CPixelCounting::on ? 1 : 0};
}

CBandOrder decodeBand(const COrder& order, int width, int height)
{
    return {{width, height, int(order[0]), int(order[1])}, order[2] != 0 ? CPixelCounting::on : CPixelCounting::off};
}

COrder encodeStop(int exitStatus) { return {exitStatus, 0, 0, 0, 0}; }

int decodeStop(const COrder& order) { return int(order[0]); }

CBandDone encodeBandDone(const CRendering& band)
{
    return {band.band.firstRow,
            band.band.endRow,
            band.threads,
            band.statistics.shadeRays,
            band.statistics.shadowTestRays,
            band.statistics.intersectionTests,
            band.statistics.leafsVisited};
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
    const int rows = std::max(band.band.rows(), 0);
    band.image = CImage(width, rows);
    if (counting == CPixelCounting::on)
        band.counts = CPixelCounts(width, rows);
    return band;
}

std::vector<char> encodeFailure(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    return bytes;
}

std::string decodeFailure(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

}  // namespace rankProtocol
