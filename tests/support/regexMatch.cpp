/*
 * Compiles the pattern anchored at both ends, runs it once over the text and copies the groups out
 * as strings.
 */
#include "support/regexMatch.h"

#include <regex.h>

#include <stdexcept>

bool regexMatch(const std::string& pattern, const std::string& text, std::vector<std::string>& groups)
{
    regex_t compiled;
    if (regcomp(&compiled, ("^(" + pattern + ")$").c_str(), REG_EXTENDED) != 0)
        throw std::invalid_argument("bad regular expression: " + pattern);
    // Slot 0 is the anchored match: (a)(b) becomes ^((a)(b))$, with three groups and four slots.
    std::vector<regmatch_t> found(compiled.re_nsub + 1);
    const bool matched = regexec(&compiled, text.c_str(), found.size(), found.data(), 0) == 0;
    regfree(&compiled);
    // Emptied even without a match; a group that took no part becomes an empty string.
    groups.clear();
    if (!matched)
        return false;
    // Group 1 is the whole match added above.
    for (std::size_t i = 1; i < found.size(); ++i)
        groups.push_back(found[i].rm_so < 0 ? std::string()
                                            : text.substr(std::size_t(found[i].rm_so),
                                                          std::size_t(found[i].rm_eo - found[i].rm_so)));
    return true;
}
