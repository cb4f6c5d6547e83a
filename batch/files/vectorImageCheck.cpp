/*
 * Judges from its start and end whether a plot file is complete, without parsing what lies
 * between. Both checks read the whole file and ignore white space after the closing mark; the PDF
 * check also follows the final cross-reference offset back into the file.
 */
#include "batch/files/vectorImageCheck.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

bool readFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The text without the white space at its end.
std::string trimmedEnd(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

bool endsWith(const std::string& text, const std::string& ending)
{
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::string svgFileProblem(const std::string& path)
{
    std::string data;
    if (!readFile(path, data))
        return "cannot read the image";
    const std::size_t start = data.find_first_not_of(" \t\r\n");
    // compare throws for a position past the end, so the npos test must stay first. A root after
    // an XML declaration is found by the search for "<svg".
    if (start == std::string::npos || (data.compare(start, 5, "<?xml") != 0 && data.compare(start, 4, "<svg") != 0) ||
        data.find("<svg") == std::string::npos)
        return "not an SVG document";
    if (!endsWith(trimmedEnd(data), "</svg>"))
        return "the image is cut short";
    return {};
}

std::string pdfFileProblem(const std::string& path)
{
    std::string data;
    if (!readFile(path, data))
        return "cannot read the image";
    if (data.compare(0, 5, "%PDF-") != 0)
        return "not a PDF document";
    const std::string body = trimmedEnd(data);
    if (!endsWith(body, "%%EOF"))
        return "the image is cut short";
    // The last cross-reference offset must point into the file, at its table or stream.
    const std::size_t startxref = body.rfind("startxref");
    if (startxref == std::string::npos)
        return "the image has no cross-reference";
    // Skips the 9 letters of "startxref"; strtoull then passes over the line break before the
    // digits.
    const char* number = body.c_str() + startxref + 9;
    char* end = nullptr;
    const unsigned long long offset = std::strtoull(number, &end, 10);
    // No digits leave end at number. An offset below startxref also keeps the index below inside
    // body, and a number too large for the type becomes its maximum and is refused here.
    if (end == number || offset >= startxref)
        return "the image's cross-reference points outside it";
    const char first = body[std::size_t(offset)];
    // A table begins with "xref"; a cross-reference stream is an object, so it begins with its
    // number, as in "12 0 obj".
    if (body.compare(std::size_t(offset), 4, "xref") != 0 && !(first >= '0' && first <= '9'))
        return "the image's cross-reference points outside it";
    return {};
}
