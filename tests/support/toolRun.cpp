/*
 * Runs a child process within a time limit and packs its exit code and output into one value, with
 * a line splitter for text.
 */
#include "support/toolRun.h"

#include <gtest/gtest.h>

#include <sstream>

CToolRun runToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const CChildOptions& options, CTimeout limit)
{
    CChildProcess tool(program, arguments, options);
    CToolRun result;
    if (!tool.waitForExit(limit)) {
        ADD_FAILURE() << program << " is still running";
        return result;
    }
    result.status = tool.status().exited ? tool.status().code : -1;
    result.out = tool.output();
    result.err = tool.errors();
    return result;
}

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\n\nb\n" gives a, an empty line and b.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}
