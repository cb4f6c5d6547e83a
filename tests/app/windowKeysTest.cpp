/*
 * Checks the window's keys as plain functions, with no window open: keyCommand takes a key and the
 * current setting and returns an action, a setting and a message. Keys that change the tree or the
 * scene must give either a new setting to build or a refusal with its reason, while the other keys
 * must hand the setting back untouched. The last two tests hold the help to a list of line starts
 * and the README's table to keyRows(), so a new key has to be entered in each of them.
 */
#include "app/windowKeys.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each tree key from a setting: the setting it builds, or why it stays.
TEST(WindowKeysTest, TreeKeysStepOneNumberWithinTheRangeWhereTreesDiffer)
{
    // From a value beyond the useful range, a step goes to the nearest one that changes the tree.
    // Leaf size -7 rises to 0, as -7 and -1 split alike; depth -3 rises to 1, as -3 and 0 both
    // give one leaf; depth 5000 falls to 999, as it counts as 1000. The panel count doubles or
    // halves in whole numbers: 5 becomes 2, and 3000000 doubled is cut to 4194304.
    const struct {
        unsigned char key;
        CWindowSetting from;
        CWindowSetting to;  // as from when the key is refused
        const char* refusal;
    } cases[] = {
        {'+', {500, 5, 20}, {500, 6, 20}, ""},
        {'-', {500, 5, 20}, {500, 4, 20}, ""},
        {'-', {500, 0, 20}, {500, -1, 20}, ""},
        {'-', {500, -1, 20}, {500, -1, 20}, "maxNumObjInLeaf stays -1: every lower value splits every node as -1 does"},
        {'+', {500, -7, 20}, {500, 0, 20}, ""},
        {'-', {500, -7, 20}, {500, -7, 20}, "maxNumObjInLeaf stays -7: every lower value splits every node as -1 does"},
        {'+', {500, INT_MAX, 20}, {500, INT_MAX, 20}, "maxNumObjInLeaf stays 2147483647: the largest int"},
        {']', {500, 5, 20}, {500, 5, 21}, ""},
        {'[', {500, 5, 20}, {500, 5, 19}, ""},
        {'[', {500, 5, 0}, {500, 5, 0}, "maxTreeDepth stays 0: a depth of 0 already gives one leaf"},
        {']', {500, 5, -3}, {500, 5, 1}, ""},
        {']', {500, 5, 1000}, {500, 5, 1000}, "maxTreeDepth stays 1000: deeper budgets are treated as 1000"},
        {']', {500, 5, 5000}, {500, 5, 5000}, "maxTreeDepth stays 5000: deeper budgets are treated as 1000"},
        {'[', {500, 5, 5000}, {500, 5, 999}, ""},
        {'>', {500, 5, 20}, {1000, 5, 20}, ""},
        {'<', {500, 5, 20}, {250, 5, 20}, ""},
        {'<', {5, 5, 20}, {2, 5, 20}, ""},
        {'<', {1, 5, 20}, {1, 5, 20}, "numFenceElements stays 1: a fence has at least one panel"},
        {'>', {3000000, 5, 20}, {4194304, 5, 20}, ""},
        {'>', {4194304, 5, 20}, {4194304, 5, 20}, "numFenceElements stays 4194304: that is the largest fence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.key)) + " from " + settingText(c.from));
        const CKeyCommand command = keyCommand(c.key, c.from);
        // An empty refusal marks a row that rebuilds, so one column settles both the action and
        // the message expected.
        const bool refused = c.refusal[0] != '\0';
        EXPECT_EQ(command.action, refused ? CKeyAction::refused : CKeyAction::rebuild);
        EXPECT_EQ(settingText(command.setting), settingText(c.to));
        EXPECT_EQ(command.message, c.refusal);
    }
}

TEST(WindowKeysTest, OtherKeysAskForTheirActionAndUnknownKeysForNothing)
{
    // 27 is the Esc character. 'V' and '=' get no action, as case matters and '=' does not stand
    // in for '+'; 0 and 255 are the ends of the key's range.
    const struct {
        unsigned char key;
        CKeyAction action;
    } cases[] = {
        {'v', CKeyAction::nextView}, {'s', CKeyAction::save}, {'i', CKeyAction::toggleOverlay},
        {'h', CKeyAction::help},     {'q', CKeyAction::quit}, {27, CKeyAction::quit},
        {'x', CKeyAction::none},     {'V', CKeyAction::none}, {' ', CKeyAction::none},
        {'=', CKeyAction::none},     {0, CKeyAction::none},   {255, CKeyAction::none},
    };
    const CWindowSetting setting{10, 3, 8};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        const CKeyCommand command = keyCommand(c.key, setting);
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.setting, setting);
        EXPECT_EQ(command.message, "");
    }
}

TEST(WindowKeysTest, ViewsCycleAndNameTheirFiles)
{
    // Three steps lead back to the first view.
    EXPECT_EQ(nextView(CWindowView::shaded), CWindowView::leafVisits);
    EXPECT_EQ(nextView(CWindowView::leafVisits), CWindowView::intersectionTests);
    EXPECT_EQ(nextView(CWindowView::intersectionTests), CWindowView::shaded);
    EXPECT_EQ(savedViewName({500, 5, 20}, CWindowView::intersectionTests), "corvel-500-5-20-tests.png");
    EXPECT_EQ(savedViewName({500, 5, 20}, CWindowView::leafVisits), "corvel-500-5-20-leafs.png");
    // A negative leaf size keeps its sign after the separator, hence the two dashes before the 1.
    EXPECT_EQ(savedViewName({4194304, -1, 0}, CWindowView::shaded), "corvel-4194304--1-0-image.png");
}

TEST(WindowKeysTest, HelpListsEveryKeyOnALineOfItsOwn)
{
    // Each text begins with a line break, so the keys must open their line and something must
    // stand above the first of them. The keys are padded to eight columns.
    const std::string help = keyHelp();
    for (const char* line : {"\n  v       ", "\n  + -     ", "\n  ] [     ", "\n  > <     ", "\n  s       ",
                             "\n  i       ", "\n  h       ", "\n  q Esc   "})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_EQ(help.back(), '\n');
}

// The README's table of the keys names every key the window knows, each once, in the same order.
TEST(WindowKeysTest, TheReadmeTableNamesEveryKey)
{
    // The source path is compiled in, so the source tree must still be there when the test runs.
    std::ifstream readme(CORVEL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "cannot read README.md";
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::size_t start = text.find("| key | what it does |\n|---|---|\n");
    ASSERT_NE(start, std::string::npos) << "README.md has no table of the keys";
    std::vector<std::string> listed;
    // The 10 is the length of the separator row with its line break. Rows are read until a line
    // does not start with a bar and a space, which ends the table.
    std::istringstream rows(text.substr(text.find("|---|---|\n", start) + 10));
    for (std::string row; std::getline(rows, row) && row.rfind("| ", 0) == 0;) {
        const std::string keys = row.substr(2, row.find(" |", 2) - 2);
        // Steps from one opening backtick over its closing one to the next opening: in "`+` `-`"
        // from 0, past 2, to 4. This relies on the backticks coming in pairs.
        for (std::size_t at = keys.find('`'); at != std::string::npos; at = keys.find('`', keys.find('`', at + 1) + 1))
            listed.push_back(keys.substr(at + 1, keys.find('`', at + 1) - at - 1));
        // Esc stands in the table without backticks, so the loop above misses it; it is added
        // after the row's quoted keys.
        if (keys.find("Esc") != std::string::npos)
            listed.push_back("Esc");
    }
    std::vector<std::string> known;
    // A row may hold several keys parted by spaces. Comparing the whole lists then catches a
    // missing, repeated or misplaced key.
    for (const CKeyRow& row : keyRows()) {
        std::istringstream names(row.keys);
        for (std::string name; names >> name;)
            known.push_back(name);
    }
    EXPECT_EQ(listed, known);
}

}  // namespace
