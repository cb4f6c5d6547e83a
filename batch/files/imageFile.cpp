#include "batch/files/imageFile.h"

#include <cctype>

#include "app/pngWriter.h"
#include "batch/files/ppmWriter.h"

std::optional<CImageFormat> imageFormatOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png")
        return CImageFormat::png;
    if (extension == "ppm")
        return CImageFormat::ppm;
    return std::nullopt;
}

std::string writeImageFile(const std::string& path, CImageFormat format, const CImage& image)
{
    return format == CImageFormat::png ? writePng(path, image) : writePpm(path, image);
}
