#include "output/progressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "output/writeAll.h"

std::string shortDuration(double seconds)
{
    char text[32];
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

std::string progressText(const std::string& label, const std::string& frameText, int done, int rows,
                         double elapsedSeconds)
{
    std::string text = label;
    if (!frameText.empty())
        text += (text.empty() ? "" : "  ") + frameText;
    const int percent = rows > 0 ? int(100LL * done / rows) : 100;
    text += (text.empty() ? "" : "  ") + std::string("row ") + std::to_string(done) + "/" + std::to_string(rows) +
            "  " + std::to_string(percent) + "%  elapsed " + shortDuration(elapsedSeconds) + "  left ";
    text += done > 0 ? shortDuration(elapsedSeconds * double(rows - done) / double(done)) : std::string("?");
    return text;
}

CProgressLine::CProgressLine(int fileDescriptor, bool enable, std::chrono::milliseconds delay)
    : fd(fileDescriptor), enabled(enable), firstDrawAfter(delay)
{
}

CProgressLine::~CProgressLine()
{
    endFrame();
    if (!watcher.joinable())
        return;
    {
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

void CProgressLine::beginFrame(int frame, int frames, int frameRows)
{
    endFrame();
    if (!enabled)
        return;
    finishedRows = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        frameText = frames > 1 ? "frame " + std::to_string(frame) + "/" + std::to_string(frames) : std::string();
        rows = frameRows;
        frameStart = std::chrono::steady_clock::now();
        ++frameNumber;
        watching = true;
    }
    if (!watcher.joinable()) {
        try {
            watcher = std::thread(&CProgressLine::watch, this);
        } catch (const std::system_error&) {
            // Without a thread to spare the frames simply run without a progress line.
            enabled = false;
            return;
        }
    }
    wake.notify_one();
}

void CProgressLine::endFrame()
{
    std::lock_guard<std::mutex> lock(mutex);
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
        // Draws at firstDrawAfter and every redrawInterval after it, until the frame ends.
        const unsigned long frame = frameNumber;
        auto next = frameStart + firstDrawAfter;
        const auto frameChanged = [&] { return quitting || !watching || frameNumber != frame; };
        while (!wake.wait_until(lock, next, frameChanged)) {
            draw();
            next += redrawInterval;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now + redrawInterval;
        }
    }
}

void CProgressLine::draw()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    std::string text = progressText(label, frameText, finishedRows.load(std::memory_order_relaxed), rows, elapsed);
    // Kept within one terminal line, so that the carriage return goes back to its start.
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
        text.resize(std::size_t(size.ws_col) - 1);
    text = "\r" + text + "\033[K";
    writeAll(fd, text.data(), text.size());
    drawn = true;
}
