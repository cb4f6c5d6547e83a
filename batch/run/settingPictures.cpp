/*
 * Draws the pictures of a setting or of a difference, makes their CSV tables, and writes both to
 * one or more sets of files, such as an option's own and the report's copy. Cost and difference
 * files share one loop over the counters, which is handed a function to draw and one to tabulate;
 * tree files have a single picture and take their own path. Errors are texts, empty for success,
 * returned in the order of the sets, and a failure in one set does not stop the others.
 */
#include "batch/run/settingPictures.h"

#include <algorithm>
#include <memory>

#include "output/atomicFile.h"
#include "batch/files/imageFile.h"
#include "batch/options/sweep.h"
#include "batch/pictures/costPicture.h"
#include "batch/pictures/countsCsv.h"
#include "batch/pictures/treePicture.h"

namespace {

std::string writeText(const std::string& path, const std::string& text)
{
    return writeFileAtomically(path, text.data(), text.size());
}

// A picture's canvas, or why it could not be drawn.
using CDrawn = std::unique_ptr<CCanvas>;

// Keeps the first of several errors.
void keepFirst(std::string& first, const std::string& error)
{
    if (first.empty())
        first = error;
}

const CCostCounter counters[] = {CCostCounter::leafsVisited, CCostCounter::intersectionTests,
                                 CCostCounter::nanoseconds};

// Each counter's picture and counts into each set of files that names them,
// each made once and held alone: made, written to every set, let go before
// the next is made.
template <typename Draw, typename Table>
std::vector<std::string> writeCountFiles(const std::vector<CCountFiles>& to, const Draw& draw, const Table& table)
{
    std::vector<std::string> errors(to.size());
    for (const CCostCounter counter : counters) {
        // Looks at the pictures alone, so a set that names a counter's CSV must name its picture
        // too. With a report set only, the time has no name and is never drawn; with a
        // --cost-image set beside it, it is drawn once and written to that set alone.
        const bool wanted = std::any_of(to.begin(), to.end(), [&](const CCountFiles& files) {
            return !files.picture(counter).empty();
        });
        if (!wanted)
            continue;
        {
            // The inner block frees the canvas before the table's text is built, so the two are
            // not in memory together.
            const CDrawn picture = draw(counter);
            for (std::size_t t = 0; t < to.size(); ++t)
                if (!to[t].picture(counter).empty())
                    keepFirst(errors[t], writeCanvasFile(to[t].picture(counter), to[t].format, *picture));
        }
        const std::string csv = table(counter);
        for (std::size_t t = 0; t < to.size(); ++t)
            if (!to[t].counts(counter).empty())
                keepFirst(errors[t], writeText(to[t].counts(counter), csv));
    }
    return errors;
}

}  // namespace

std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings)
{
    return settingText(setting, ", ", namesSplitRule(settings)) + ", " + std::to_string(settings.width) + "x" +
           std::to_string(settings.height);
}

// A counter without values stays 0, which as a range means the picture's own maximum.
CCostRangeMaximum largestCounts(const CPixelCounts& counts)
{
    CCostRangeMaximum largest;
    for (const long long count : counts.leafsVisited)
        largest.leafsVisited = std::max(largest.leafsVisited, count);
    for (const long long count : counts.intersectionTests)
        largest.intersectionTests = std::max(largest.intersectionTests, count);
    for (const long long count : counts.nanoseconds)
        largest.nanoseconds = std::max(largest.nanoseconds, count);
    return largest;
}

std::vector<std::string> writeCostFiles(const std::vector<CCountFiles>& to, const CPixelCounts& counts,
                                        const std::string& caption, CCountScale scale,
                                        const CCostRangeMaximum& range)
{
    // The range is looked up per counter, so one counter can have a shared maximum while another,
    // at 0, is scaled by its own picture.
    const auto draw = [&](CCostCounter counter) { return costPicture(counts, counter, caption, scale, range.of(counter)); };
    const auto table = [&](CCostCounter counter) {
        return countsCsv(counterValues(counts, counter), counts.width, counts.height);
    };
    return writeCountFiles(to, draw, table);
}

std::vector<std::string> writeDifferenceFiles(const std::vector<CCountFiles>& to, const CPixelCounts& first,
                                              const CPixelCounts& second, const std::string& firstCaption,
                                              const std::string& secondCaption, CCountScale scale)
{
    // The counts are compared pixel by pixel, so both frames need the same size and either both or
    // neither must hold counts. Otherwise nothing is written, and every set gets an error.
    if (first.width != second.width || first.height != second.height || first.empty() != second.empty()) {
        std::vector<std::string> errors;
        for (const CCountFiles& files : to)
            errors.push_back(cannotWrite(files.leafsPicture, "the two settings' images differ in size"));
        return errors;
    }
    const auto draw = [&](CCostCounter counter) {
        return differencePicture(first, second, counter, firstCaption, secondCaption, scale);
    };
    const auto table = [&](CCostCounter counter) {
        return differenceCsv(counterValues(first, counter), counterValues(second, counter), second.width,
                             second.height);
    };
    return writeCountFiles(to, draw, table);
}

// Needs at least one tree: the picture shows them all, but the cells come from trees[0]. Unlike
// writeCountFiles it skips no empty names, so each set passed in needs both filled in.
std::vector<std::string> writeTreeFiles(const std::vector<CTreeFiles>& to, const CTreeScene& scene,
                                        const std::vector<CRuleTree>& trees, const CBatchSettings& settings,
                                        const CCamera& camera, const std::string& caption)
{
    const CDrawn picture = treePicture(scene, trees, camera, settings.width, settings.height,
                                       settings.treeView, caption);
    const std::string cells = treeCellsCsv(trees[0].cells);
    std::vector<std::string> errors;
    for (const CTreeFiles& files : to) {
        std::string error = writeCanvasFile(files.picture, files.format, *picture);
        // The cells are written even if the picture failed, and the picture's error is the one
        // kept.
        keepFirst(error, writeText(files.cells, cells));
        errors.push_back(error);
    }
    return errors;
}
