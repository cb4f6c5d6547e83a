/*
 * Keeps one line of progress current from a thread of its own. The free functions build the text,
 * the class keeps the timing and state. The atomic counters are read without the mutex's help,
 * while phase, sweep and drawing state change under it. begin sets up a phase and wakes watch,
 * which times the redraws and calls draw with the mutex held; endPhase takes the same mutex, so no
 * drawing is under way once it returns. Phases are begun from one thread at a time, as enabled and
 * watcher are used outside the mutex.
 */
#include "output/progressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "output/writeAll.h"

std::string shortDuration(double seconds)
{
    char text[32];
    // From 59.95 on, one decimal would round up to "60.0s"; 59.97 becomes "1:00" below instead.
    if (seconds < 59.95) {
        std::snprintf(text, sizeof text, "%.1fs", seconds < 0.0 ? 0.0 : seconds);
        return text;
    }
    const long long whole = std::llround(seconds);
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

namespace {

// Empty parts are skipped with their separator, so clearing a part's text is enough to drop it.
std::string joined(const std::vector<CProgressPart>& parts)
{
    std::string text;
    for (const CProgressPart& part : parts)
        if (!part.text.empty())
            text += (text.empty() ? "" : "  ") + part.text;
    return text;
}

}  // namespace

std::vector<CProgressPart> progressParts(const std::string& label, const std::string& sweep,
                                         const std::string& phase, const char* unit, long long done,
                                         long long total, bool totalKnown, double elapsedSeconds)
{
    // Dropped first when the terminal is narrow: the elapsed time, the share,
    // the settings done, the phase's name, the sweep's time left, then the phase's.
    std::string count = std::string(unit) + " " + std::to_string(done);
    std::string share;
    std::string left = "left ?";
    if (totalKnown) {
        count += "/" + std::to_string(total);
        // Rounded down and held at 100 when more is done than expected: 7 of 9 gives 77%. A known
        // total of 0 counts as finished.
        share = std::to_string(total > 0 ? int(100LL * std::min(done, total) / total) : 100) + "%";
        // Assumes the rest goes at the average pace so far: 20 of 80 rows in 30 s leave 30 * 60 /
        // 20 = 90 s, "1:30".
        if (total > 0 && done > 0)
            left = "left " + shortDuration(elapsedSeconds * double(std::max(0LL, total - done)) / double(done));
    }
    // Splits "done 2/9  sweep left 1:20" at its double space, so that a narrow terminal can lose
    // the count and keep the time; sweepProgressText has to keep that separator.
    const std::size_t split = sweep.find("  ");
    return {{label, 0},
            {sweep.substr(0, split), 5},
            {split == std::string::npos ? std::string() : sweep.substr(split + 2), 3},
            {phase, 4},
            {count, 1},
            {share, 6},
            {"elapsed " + shortDuration(elapsedSeconds), 7},
            {left, 2}};
}

std::string fittedProgressLine(std::vector<CProgressPart> parts, std::size_t width)
{
    // Drops one priority per pass and stops as soon as the line fits; a width of npos drops
    // nothing.
    for (int dropped = 7; dropped > 0 && joined(parts).size() > width; --dropped)
        for (CProgressPart& part : parts)
            if (part.priority == dropped)
                part.text.clear();
    std::string text = joined(parts);
    if (text.size() > width)
        text.resize(width);
    return text;
}

std::string progressText(const std::string& label, const std::string& frameText, int done, int rows,
                         double elapsedSeconds)
{
    return joined(progressParts(label, "", frameText, "row", done, rows, true, elapsedSeconds));
}

std::string buildProgressText(const std::string& label, const std::string& buildText, long long leaves,
                              long long expectedLeaves, double elapsedSeconds)
{
    return joined(progressParts(label, "", buildText, "leaves", leaves, expectedLeaves, expectedLeaves > 0,
                                elapsedSeconds));
}

std::string sweepProgressText(int done, int settings, double doneSeconds, double sinceDoneSeconds)
{
    std::string left = "?";
    // With 2 of 9 done in 20 s, the last of them 3 s ago: 20 / 2 * 7 - 3 = 67 s, "1:07". The
    // subtraction makes it count down between settings, and it stays at 0 when one overruns.
    if (done > 0)
        left = shortDuration(std::max(0.0, doneSeconds / double(done) * double(settings - done) - sinceDoneSeconds));
    return "done " + std::to_string(done) + "/" + std::to_string(settings) + "  sweep left " + left;
}

CProgressLine::CProgressLine(int fileDescriptor, bool enable, std::chrono::milliseconds delay)
    : fd(fileDescriptor), enabled(enable), firstDrawAfter(delay)
{
}

CProgressLine::~CProgressLine()
{
    endPhase();
    if (!watcher.joinable())
        return;
    {
        // Set under the mutex, so that the watcher cannot miss it between testing its condition
        // and going to sleep. The join then keeps the members alive until the thread has left
        // them.
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    wake.notify_one();
    watcher.join();
}

void CProgressLine::setLabel(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    label = text;
}

void CProgressLine::beginSweep(int settings)
{
    std::lock_guard<std::mutex> lock(mutex);
    sweepSettings = settings;
    settingsDone = 0;
    sweepStart = lastDone = std::chrono::steady_clock::now();
}

void CProgressLine::settingDone()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++settingsDone;
    lastDone = std::chrono::steady_clock::now();
}

void CProgressLine::beginFrame(int frame, int frames, int frameRows)
{
    // Ended before the counter is reset, or the watcher could draw the old phase at zero.
    endPhase();
    finishedRows = 0;
    begin(frames > 1 ? "frame " + std::to_string(frame) + "/" + std::to_string(frames) : std::string(), false,
          frameRows);
}

void CProgressLine::beginBuild(int build, int builds, long long expectedLeaves)
{
    endPhase();
    madeLeaves = 0;
    // A lone build is still named, whereas a lone frame's empty text drops out of the line.
    begin(builds > 1 ? "build " + std::to_string(build) + "/" + std::to_string(builds) : std::string("build"), true,
          expectedLeaves);
}

void CProgressLine::begin(const std::string& text, bool build, long long count)
{
    if (!enabled)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        phaseText = text;
        building = build;
        total = count;
        phaseStart = std::chrono::steady_clock::now();
        // When one phase ends and the next begins before the watcher wakes, watching looks
        // unchanged to it; the number does not.
        ++phaseNumber;
        watching = true;
    }
    // The state is already set, so a new thread finds the phase even if the notification comes
    // before it waits.
    if (!watcher.joinable()) {
        try {
            watcher = std::thread(&CProgressLine::watch, this);
        } catch (const std::system_error&) {
            // Without a thread to spare the work simply runs without a progress line.
            enabled = false;
            return;
        }
    }
    wake.notify_one();
}

void CProgressLine::endPhase()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Needs no notification: when the watcher's wait runs out, its condition sees this and it
    // leaves without drawing.
    watching = false;
    if (drawn) {
        const char erase[] = "\r\033[K";
        writeAll(fd, erase, sizeof erase - 1);
        drawn = false;
    }
}

void CProgressLine::watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!quitting) {
        if (!watching) {
            wake.wait(lock, [this] { return watching || quitting; });
            continue;
        }
        // Draws at firstDrawAfter into the phase, or from its start once a sweep
        // has run that long (never sooner than redrawInterval after the last
        // drawing), then every redrawInterval until the phase ends.
        const unsigned long phase = phaseNumber;
        auto next = phaseStart + firstDrawAfter;
        if (sweepSettings > 0 && phaseStart - sweepStart >= firstDrawAfter)
            next = std::max(phaseStart, lastDraw + redrawInterval);
        const auto phaseChanged = [&] { return quitting || !watching || phaseNumber != phase; };
        // False means the time came with the phase unchanged, so the line is due; true goes back
        // to the outer loop to look at the new state.
        while (!wake.wait_until(lock, next, phaseChanged)) {
            draw();
            // Counted from the planned time, so that the time spent drawing does not add up; after
            // a long stall the missed drawings are skipped, not made up in a burst.
            next += redrawInterval;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now + redrawInterval;
        }
    }
}

void CProgressLine::draw()
{
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - phaseStart).count();
    const auto seconds = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const std::string sweep = sweepSettings > 0 ? sweepProgressText(settingsDone, sweepSettings,
                                                                    seconds(lastDone - sweepStart), seconds(now - lastDone))
                                                : std::string();
    // Relaxed loads do, since the counts are only shown and no other data is read on the strength
    // of them.
    const std::vector<CProgressPart> parts =
        building ? progressParts(label, sweep, phaseText, "leaves", madeLeaves.load(std::memory_order_relaxed), total,
                                 total > 0, elapsed)
                 : progressParts(label, sweep, phaseText, "row", finishedRows.load(std::memory_order_relaxed), total,
                                 true, elapsed);
    // Kept within one terminal line, so that the carriage return goes back to its start.
    winsize size{};
    // One column stays free so that the cursor does not wrap; without a known width nothing is
    // cut.
    const std::size_t width =
        ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? std::size_t(size.ws_col) - 1 : std::string::npos;
    // The closing erase clears what a longer earlier line left to the right.
    std::string text = "\r" + fittedProgressLine(parts, width) + "\033[K";
    writeAll(fd, text.data(), text.size());
    drawn = true;
    lastDraw = now;
}
