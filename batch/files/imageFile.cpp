/*
 * Chooses an image or plot format by a path's extension, whatever its case, and passes an image to
 * the writer for its format. An unknown extension gives no format.
 */
#include "batch/files/imageFile.h"

#include <cctype>

#include "output/pngWriter.h"
#include "batch/files/ppmWriter.h"

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The last dot may belong to a folder: in "out.d/img" it is at 3, before nameStart at 6, so
    // there is no extension.
    const std::size_t dot = path.rfind('.');
    // A name that starts with its only dot (".hidden") has no extension.
    if (dot == std::string::npos || dot <= nameStart)
        return {};
    return path.substr(dot);
}

namespace {

std::string lowerExtension(const std::string& path)
{
    std::string extension = extensionOf(path);
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

std::optional<CImageFormat> imageFormatOf(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".png")
        return CImageFormat::png;
    if (extension == ".ppm")
        return CImageFormat::ppm;
    return std::nullopt;
}

std::optional<CPlotFormat> plotFormatOf(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".png")
        return CPlotFormat::png;
    if (extension == ".svg")
        return CPlotFormat::svg;
    if (extension == ".pdf")
        return CPlotFormat::pdf;
    return std::nullopt;
}

std::string writeImageFile(const std::string& path, CImageFormat format, const CImage& image)
{
    // Any format but png goes to the PPM writer.
    return format == CImageFormat::png ? writePng(path, image) : writePpm(path, image);
}
