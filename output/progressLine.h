#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// How far the frame being traced has come, as one line on a terminal: redrawn
// in place by a thread of its own (started with the first frame, kept for the
// next ones) at most five times a second once a frame has run for a while,
// and erased when the frame ends. Disabled, it draws nothing and the renderer
// counts nothing.
class CProgressLine {
public:
    static constexpr std::chrono::milliseconds redrawInterval{200};

    // Draws on fd when enabled, the first time firstDrawAfter into a frame.
    CProgressLine(int fd, bool enabled, std::chrono::milliseconds firstDrawAfter = std::chrono::milliseconds(500));
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // What the line starts with, such as "[2/9] fence 500 leaf 5 depth 20".
    void setLabel(const std::string& text);

    // Starts watching frame `frame` (from 1) of `frames`, of `rows` rows.
    void beginFrame(int frame, int frames, int rows);

    // Where the renderer counts finished rows during a frame; nullptr when disabled.
    std::atomic<int>* rowsDone() { return enabled ? &finishedRows : nullptr; }

    // Stops watching and erases the line if it was drawn; nothing is drawn
    // after it returns.
    void endFrame();

private:
    void watch();
    void draw();  // with mutex held

    int fd;
    bool enabled;
    std::chrono::milliseconds firstDrawAfter;
    std::atomic<int> finishedRows{0};

    // Shared with the watcher, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::string label;
    std::string frameText;
    int rows = 0;
    std::chrono::steady_clock::time_point frameStart;
    unsigned long frameNumber = 0;  // tells the watcher a new frame began
    bool watching = false;          // a frame is under way
    bool drawn = false;             // the line is on the terminal
    bool quitting = false;
    std::thread watcher;
};

// The line's text: "LABEL  frame F/K  row D/R  P%  elapsed E  left L", without
// the frame part for a single frame and the label part when it is empty.
std::string progressText(const std::string& label, const std::string& frameText, int done, int rows,
                         double elapsedSeconds);

// "4.2s" below a minute, "3:07" below an hour, then "1:02:03".
std::string shortDuration(double seconds);
