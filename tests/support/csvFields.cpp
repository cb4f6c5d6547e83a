/*
 * Splits a line at its commas and keeps empty fields: "a,,b" gives three, an empty line one.
 */
#include "support/csvFields.h"

std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}
