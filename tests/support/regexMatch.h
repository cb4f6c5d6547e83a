#pragma once

#include <string>
#include <vector>

// Whether all of text matches the POSIX extended regular expression pattern;
// groups gets the whole match and then each parenthesised group. (The C
// library's regex, since g++ warns about code inside std::regex.)
bool regexMatch(const std::string& pattern, const std::string& text, std::vector<std::string>& groups);
