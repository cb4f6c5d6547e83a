// Writes the parts of the man pages that come from the programs' own tables,
// as help2man include files: for `window`, RayTracer's keys (the table `h`
// prints) and the names `s` saves under; for `batch`, RayTracerBatch's
// examples, each read by the tool's own option parser, with every file it
// writes named as the run names it, and the files of each output option.
//
//   manPageParts window|batch > FILE.h2m

#include <iostream>
#include <string>
#include <vector>

#include "app/windowKeys.h"
#include "batch/options/commandLine.h"
#include "batch/options/sweep.h"
#include "batch/run/runOutputs.h"

namespace {

// Text as roff prints it: a backslash and a minus escaped, and a line that
// would start with a control character held off with \&.
std::string roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

void writeWindowPart(std::ostream& out)
{
    out << "[KEYS]\n"
           "The window takes these keys (h prints them on the console); a tree key\n"
           "prints the new tree's two lines and draws its image, which prints its report:\n";
    for (const CKeyRow& row : keyRows())
        out << ".TP\n.B " << roff(row.keys) << "\n" << roff(row.what) << "\n";

    out << "[FILES]\n.TP\n.I " << roff(savedViewPattern()) << "\n"
        << roff("what s writes in the current folder, the last image drawn without the overlay, named after "
                "the setting and the view:");
    const CWindowSetting defaults;
    CWindowView view = CWindowView::shaded;
    do {
        out << "\n" << roff(savedViewName(defaults, view)) << " (" << roff(viewTitle(view)) << ")";
        view = nextView(view);
        out << (view == CWindowView::shaded ? "." : ",");
    } while (view != CWindowView::shaded);
    out << "\nA file is written whole or not at all; one line on the error stream says where.\n";
}

// The settings a batch command line asks for; its problem, if any, goes to the error stream.
bool readCommand(const std::vector<std::string>& arguments, CBatchSettings& settings)
{
    std::vector<const char*> argv{"RayTracerBatch"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const std::string problem = parseBatchOptions(int(argv.size()), argv.data(), settings);
    if (!problem.empty())
        std::cerr << "manPageParts: " << problem << "\n";
    return problem.empty();
}

std::vector<std::string> filesOf(const CBatchSettings& settings)
{
    std::vector<std::string> files;
    CRunOutputs(settings).forEach([&](const std::string&, const std::string& path, bool) { files.push_back(path); });
    return files;
}

std::string commandText(const std::vector<std::string>& arguments)
{
    std::string text = "RayTracerBatch";
    for (const std::string& argument : arguments)
        text += " " + argument;
    return text;
}

bool writeBatchPart(std::ostream& out)
{
    const struct {
        std::vector<std::string> arguments;
        const char* what;
    } examples[] = {
        {{"-o", "frame.png"}, "The window's image (300 x 200, 500 panels, leaf 5, depth 20) as a PNG; "
                              "RayTracer's text and a timing line on standard output."},
        {{"--size", "1920x1080", "--fence", "100000", "--depth", "8", "-o", "frame.ppm"},
         "A large frame of a long fence as a binary PPM."},
        {{"--leaf", "1:20", "--depth", "10,20", "--csv", "sweep.csv", "--plot", "sweep.png"},
         "A sweep of 40 settings: a table row each, the table as CSV and its plot."},
        {{"--cost-image", "cost"}, "Leaf visits and intersection tests per pixel, as pictures and as counts."},
        {{"--leaf", "5,20", "--cost-image", "cost"}, "In a sweep each setting's pictures carry its tag."},
        {{"--leaf", "5,20", "--diff-image", "change"}, "What the second setting changes, pixel by pixel."},
        {{"--fence", "10", "--leaf", "3", "--depth", "8", "--tree-image", "tree.png"},
         "The tree's cells from above and from the side, and the cells as CSV."},
        {{"--leaf", "5,20", "--report", "report"},
         "A report page with the settings, the table, the plot and each setting's pictures, in a "
         "folder of its own."},
    };
    // Lists of file names read better unjustified and unhyphenated.
    out << "[EXAMPLES]\n.ad l\n.nh\n";
    for (const auto& example : examples) {
        CBatchSettings settings;
        if (!readCommand(example.arguments, settings))
            return false;
        out << ".TP\n.B " << roff(commandText(example.arguments)) << "\n"
            << roff(example.what) << "\nWrites: " << roff(joined(filesOf(settings))) << ".\n";
    }

    // What each option that writes several files names them, for one setting and in a sweep.
    const struct {
        std::vector<std::string> arguments;
        const char* what;
    } outputs[] = {
        {{"--cost-image", "PREFIX"}, "the cost pictures and their counts (PPM pictures for a PREFIX ending in .ppm)"},
        {{"--diff-image", "PREFIX", "--leaf", "5,20"}, "the change between two settings, and its counts"},
        {{"--tree-image", "FILE.png"}, "the tree picture and its cells"},
        {{"--report", "DIR"}, "the report page and its files; DIR is a report's alone"},
    };
    out << "[FILES]\n.ad l\n.nh\n";
    for (const auto& output : outputs) {
        CBatchSettings one;
        CBatchSettings sweep;
        std::vector<std::string> sweepArguments = output.arguments;
        if (sweepArguments.size() == 2)
            sweepArguments.insert(sweepArguments.end(), {"--leaf", "5,20"});
        if (!readCommand(output.arguments, one) || !readCommand(sweepArguments, sweep))
            return false;
        out << ".TP\n.BI " << roff(output.arguments[0]) << " \" " << roff(output.arguments[1]) << "\"\n"
            << roff(output.what) << ": " << roff(joined(filesOf(one))) << ".";
        if (output.arguments.size() == 2) {
            // A sweep's names, of its first setting.
            std::vector<std::string> first;
            const CRunOutputs runOutputs(sweep);
            const auto take = [&](const std::string&, const std::string& path, bool) { first.push_back(path); };
            runOutputs.forEachOfNoSetting(take);
            runOutputs.forEachOfSetting(sweepSettings(sweep).front(), take);
            out << "\nIn a sweep (" << roff(commandText(sweepArguments)) << "): " << roff(joined(first))
                << ", and the same for each further setting.";
        }
        out << "\n";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string part = argc == 2 ? argv[1] : "";
    if (part == "window") {
        writeWindowPart(std::cout);
        return 0;
    }
    if (part == "batch")
        return writeBatchPart(std::cout) ? 0 : 1;
    std::cerr << "Usage: manPageParts window|batch\n";
    return 2;
}
