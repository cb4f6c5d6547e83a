#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How far the work under way has come, as one line on a terminal: redrawn in
// place by a thread of its own (started with the first phase, kept for the
// next ones) at most five times a second once a phase has run for a while,
// and erased when the phase ends. A phase is a frame (its rows done) or a
// tree's build (its leaves made). In a sweep the line also says how many
// settings are done and how long the rest will take, and once the sweep has
// run for a while every phase is drawn from its start. Disabled, it draws
// nothing and the renderer and the build count nothing.
class CProgressLine {
public:
    static constexpr std::chrono::milliseconds redrawInterval{200};

    // Draws on fd when enabled, the first time firstDrawAfter into a phase
    // (or into the sweep).
    CProgressLine(int fd, bool enabled, std::chrono::milliseconds firstDrawAfter = std::chrono::milliseconds(500));
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // What the line starts with, such as "[2/9] fence 500 leaf 5 depth 20".
    void setLabel(const std::string& text);

    // A sweep of `settings` settings starts now; settingDone counts one more done.
    void beginSweep(int settings);
    void settingDone();

    // Starts watching frame `frame` (from 1) of `frames`, of `rows` rows.
    void beginFrame(int frame, int frames, int rows);

    // Where the renderer counts finished rows during a frame; nullptr when disabled.
    std::atomic<int>* rowsDone() { return enabled ? &finishedRows : nullptr; }

    // Starts watching build `build` (from 1) of `builds`, which is expected
    // to make `expectedLeaves` leaves (0 when that is not known yet).
    void beginBuild(int build, int builds, long long expectedLeaves);

    // Where a build counts the leaves it made; nullptr when disabled.
    std::atomic<long long>* leavesMade() { return enabled ? &madeLeaves : nullptr; }

    // Stops watching the frame or build and erases the line if it was drawn;
    // nothing is drawn after it returns.
    void endPhase();
    void endFrame() { endPhase(); }

private:
    void begin(const std::string& phaseText, bool building, long long total);
    void watch();
    void draw();  // with mutex held

    int fd;
    bool enabled;
    std::chrono::milliseconds firstDrawAfter;
    std::atomic<int> finishedRows{0};
    std::atomic<long long> madeLeaves{0};

    // Shared with the watcher, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::string label;
    std::string phaseText;  // "frame 2/3", "build 1/3"
    bool building = false;  // the phase is a build, counted in leaves
    long long total = 0;    // rows, or leaves expected (0: not known)
    std::chrono::steady_clock::time_point phaseStart;
    int sweepSettings = 0;  // 0 outside a sweep
    int settingsDone = 0;
    std::chrono::steady_clock::time_point sweepStart;
    std::chrono::steady_clock::time_point lastDone;  // when the last setting was done
    std::chrono::steady_clock::time_point lastDraw;
    unsigned long phaseNumber = 0;  // tells the watcher a new phase began
    bool watching = false;          // a phase is under way
    bool drawn = false;             // the line is on the terminal
    bool quitting = false;
    std::thread watcher;
};

// The line's text: "LABEL  frame F/K  row D/R  P%  elapsed E  left L", without
// the frame part for a single frame and the label part when it is empty.
std::string progressText(const std::string& label, const std::string& frameText, int done, int rows,
                         double elapsedSeconds);

// A build's: "LABEL  build B/K  leaves D/E  P%  elapsed E  left L", or
// without the expected leaves and the share "leaves D  elapsed E  left ?".
std::string buildProgressText(const std::string& label, const std::string& buildText, long long leaves,
                              long long expectedLeaves, double elapsedSeconds);

// A sweep's part, after the label: "done 2/9  sweep left 1:20": the time
// the settings done took each, for the rest, less the time since the last of
// them ("left ?" while none is done).
std::string sweepProgressText(int done, int settings, double doneSeconds, double sinceDoneSeconds);

// A part of the line and how soon it goes when the line is too long for the
// terminal (the highest first; the label, 0, never).
struct CProgressPart {
    std::string text;
    int priority;
};

// The line's parts in their order: the label, the sweep's part (its settings
// done, its time left), the phase's name, its count of `unit` ("row D/R",
// "leaves D" without a known total), its share, its time elapsed and left.
std::vector<CProgressPart> progressParts(const std::string& label, const std::string& sweep,
                                         const std::string& phase, const char* unit, long long done,
                                         long long total, bool totalKnown, double elapsedSeconds);

// The parts that fit in width characters, joined by two spaces: the parts of
// the highest priority go first, whole, then the rest is cut at width.
std::string fittedProgressLine(std::vector<CProgressPart> parts, std::size_t width);

// "4.2s" below a minute, "3:07" below an hour, then "1:02:03".
std::string shortDuration(double seconds);
