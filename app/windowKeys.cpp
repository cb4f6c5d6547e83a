/*
 * Turns a key press into a command without carrying it out, and words the key help, view titles
 * and file names. keyCommand hands the tree keys to stepped, which works on one number of the
 * setting through a CSteppedNumber and answers with either a changed copy to rebuild from or a
 * refusal with its reason. No state is kept here: the caller passes in the current setting or view
 * and stores the new one.
 */
#include "app/windowKeys.h"

#include <climits>

#include "scenes/fence.h"
#include "bsp/treeLimits.h"

namespace {

// A tree number that a pair of keys steps, and the range over which a step
// still changes the tree.
struct CSteppedNumber {
    const char* name;
    // Which number of a setting is stepped; through this pointer one function reads and writes any
    // of the three.
    int CWindowSetting::*member;
    int lowest;
    int highest;
    const char* lowestNote;   // why there is no step below lowest
    const char* highestNote;  // why there is none above highest
};

// A negative leaf size splits every node, empty ones too, as -1 does; a depth
// of 0 already gives one leaf, and deeper budgets than maxBuildDepth are cut to it.
const CSteppedNumber leafSize{"maxNumObjInLeaf", &CWindowSetting::maxNumObjInLeaf, -1, INT_MAX,
                              "every lower value splits every node as -1 does", "the largest int"};
const CSteppedNumber treeDepth{"maxTreeDepth", &CWindowSetting::maxTreeDepth, 0, maxBuildDepth,
                               "a depth of 0 already gives one leaf", "deeper budgets are treated as 1000"};
const CSteppedNumber fenceSize{"numFenceElements", &CWindowSetting::numFenceElements, 1, maxFenceElements,
                               "a fence has at least one panel", "that is the largest fence"};

enum class CStep { up, down, doubled, halved };

// Leaf size 5 with `up` gives a rebuild with 6. From -7 the step starts at -1, so `up` gives 0 and
// `down` is refused. The two other numbers of the setting are carried over unchanged.
CKeyCommand stepped(const CWindowSetting& current, const CSteppedNumber& number, CStep step)
{
    const int value = current.*number.member;
    // A number outside the range makes the tree its nearest end makes.
    const long long from = value < number.lowest ? number.lowest : value > number.highest ? number.highest : value;
    const bool upwards = step == CStep::up || step == CStep::doubled;
    // Only the end in the step's direction refuses. The message shows the number as it was set, -7
    // in the example, not the clamped one.
    if (upwards ? from == number.highest : from == number.lowest)
        return {CKeyAction::refused, current,
                std::string(number.name) + " stays " + std::to_string(value) + ": " +
                    (upwards ? number.highestNote : number.lowestNote)};
    // Wider than int, so that doubling cannot overflow before the result is clamped.
    long long next = from;
    switch (step) {
    case CStep::up: next = from + 1; break;
    case CStep::down: next = from - 1; break;
    case CStep::doubled: next = 2 * from; break;
    // Rounds down: a fence of 5 goes to 2, then 1, where the next halving is refused.
    case CStep::halved: next = from / 2; break;
    }
    CWindowSetting setting = current;
    // With the keys as assigned below, only doubling can overshoot: it then lands on the largest
    // fence instead of being refused.
    setting.*number.member = int(next < number.lowest ? number.lowest : next > number.highest ? number.highest : next);
    return {CKeyAction::rebuild, setting, {}};
}

// A saved view's name from its four parts.
std::string savedName(const std::string& fence, const std::string& leaf, const std::string& depth,
                      const std::string& view)
{
    // Shared by real names and the pattern in the key help, so the two keep the same form. A
    // negative leaf size keeps its sign: "corvel-500--1-20-image.png".
    return "corvel-" + fence + "-" + leaf + "-" + depth + "-" + view + ".png";
}

}  // namespace

CKeyCommand keyCommand(unsigned char key, const CWindowSetting& current)
{
    // Letters count in lower case only; 'V' does nothing. Commands other than a rebuild carry the
    // current setting unchanged.
    switch (key) {
    case '+': return stepped(current, leafSize, CStep::up);
    case '-': return stepped(current, leafSize, CStep::down);
    case ']': return stepped(current, treeDepth, CStep::up);
    case '[': return stepped(current, treeDepth, CStep::down);
    case '>': return stepped(current, fenceSize, CStep::doubled);
    case '<': return stepped(current, fenceSize, CStep::halved);
    case 'v': return {CKeyAction::nextView, current, {}};
    case 's': return {CKeyAction::save, current, {}};
    case 'i': return {CKeyAction::toggleOverlay, current, {}};
    case 'h': return {CKeyAction::help, current, {}};
    case 'q':
    case 27: return {CKeyAction::quit, current, {}};
    default: return {CKeyAction::none, current, {}};
    }
}

// Separate from the switch in keyCommand: a key added there appears in the help only once it has a
// row here too.
std::vector<CKeyRow> keyRows()
{
    return {
        {"v", "next view: shaded image, leaf visits per pixel, intersection tests per pixel"},
        {"+ -", "raise or lower maxNumObjInLeaf by one and rebuild the tree"},
        {"] [", "raise or lower maxTreeDepth by one and rebuild the tree"},
        {"> <", "double or halve numFenceElements and rebuild the scene"},
        {"s", "save the view as a PNG in the current folder (" + savedViewPattern() + ")"},
        {"i", "show or hide the setting, the view and the last frame's time"},
        {"h", "print these keys"},
        {"q Esc", "quit"},
    };
}

std::string keyHelp()
{
    std::string text = "Keys of the Corvel Ray Tracer window:\n";
    for (const CKeyRow& row : keyRows()) {
        std::string keys = row.keys;
        // Pads the keys to eight columns so that the descriptions line up; a longer entry would be
        // cut.
        keys.resize(8, ' ');
        text += "  " + keys + row.what + "\n";
    }
    return text;
}

CWindowView nextView(CWindowView view)
{
    // Without a default, a compiler that checks enum switches can point out a view that has no
    // case. The last view leaves the switch and closes the cycle at shaded.
    switch (view) {
    case CWindowView::shaded: return CWindowView::leafVisits;
    case CWindowView::leafVisits: return CWindowView::intersectionTests;
    case CWindowView::intersectionTests: break;
    }
    return CWindowView::shaded;
}

const char* viewFileWord(CWindowView view)
{
    switch (view) {
    case CWindowView::leafVisits: return "leafs";
    case CWindowView::intersectionTests: return "tests";
    case CWindowView::shaded: break;
    }
    return "image";
}

const char* viewTitle(CWindowView view)
{
    switch (view) {
    case CWindowView::leafVisits: return "leaf visits per pixel";
    case CWindowView::intersectionTests: return "tests per pixel";
    case CWindowView::shaded: break;
    }
    return "shaded";
}

std::string savedViewName(const CWindowSetting& setting, CWindowView view)
{
    return savedName(std::to_string(setting.numFenceElements), std::to_string(setting.maxNumObjInLeaf),
                     std::to_string(setting.maxTreeDepth), viewFileWord(view));
}

std::string savedViewPattern() { return savedName("FENCE", "LEAF", "DEPTH", "VIEW"); }

std::string settingText(const CWindowSetting& setting)
{
    return "numFenceElements " + std::to_string(setting.numFenceElements) + ", maxNumObjInLeaf " +
           std::to_string(setting.maxNumObjInLeaf) + ", maxTreeDepth " + std::to_string(setting.maxTreeDepth);
}
