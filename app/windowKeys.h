#pragma once

#include <string>
#include <vector>

// What the window shows: the traced image, or one of each pixel's two costs.
enum class CWindowView { shaded, leafVisits, intersectionTests };

// The three numbers the window's tree is built from.
struct CWindowSetting {
    int numFenceElements = 500;
    int maxNumObjInLeaf = 5;
    int maxTreeDepth = 20;

    bool operator==(const CWindowSetting& other) const
    {
        return numFenceElements == other.numFenceElements && maxNumObjInLeaf == other.maxNumObjInLeaf &&
               maxTreeDepth == other.maxTreeDepth;
    }
};

// What a key press asks of the window.
enum class CKeyAction { none, rebuild, refused, nextView, save, toggleOverlay, help, quit };

struct CKeyCommand {
    CKeyAction action = CKeyAction::none;
    CWindowSetting setting;  // for rebuild: the setting to build
    std::string message;     // for refused: why the setting stays
};

// The command of a key (as GLUT reports it: Esc is 27) pressed while the
// window shows a tree of `current`. The tree keys step one number within the
// range where a step still makes another tree; at the end of it they are refused.
CKeyCommand keyCommand(unsigned char key, const CWindowSetting& current);

// One row of the key table: the keys as `h` names them ("+ -", "q Esc") and what they do.
struct CKeyRow {
    std::string keys;
    std::string what;
};

// Every key the window knows, in the order `h` lists them; the man page's
// table of keys is made from it too.
std::vector<CKeyRow> keyRows();

// The key table, one line per key, as `h` prints it.
std::string keyHelp();

// The view after `view` when `v` is pressed: shaded, leaf visits, tests, shaded...
CWindowView nextView(CWindowView view);

// "image", "leafs" or "tests": the view in file names.
const char* viewFileWord(CWindowView view);

// "shaded", "leaf visits per pixel", "tests per pixel": the view as the overlay names it.
const char* viewTitle(CWindowView view);

// "corvel-500-5-20-tests.png": where `s` saves a view of a setting.
std::string savedViewName(const CWindowSetting& setting, CWindowView view);

// "corvel-FENCE-LEAF-DEPTH-VIEW.png": the names `s` gives, as a pattern.
std::string savedViewPattern();

// "numFenceElements 500, maxNumObjInLeaf 5, maxTreeDepth 20".
std::string settingText(const CWindowSetting& setting);
