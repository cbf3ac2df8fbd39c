#include <algorithm>
#include <cctype>

#include "gfx/ImageCodecs.h"

namespace zintra {

namespace {

struct Decoder {
    const char* extension;
    std::unique_ptr<ImageData> (*read)(const std::string&);
};

// JPEG 2000 needs a codec library that is never loaded: its entries always yield none.
std::unique_ptr<ImageData> ReadJpeg2000(const std::string&) {
    return nullptr;
}

constexpr Decoder kDecoders[] = {
    {".png", ReadPng}, {".jpg", ReadJpeg},     {".gif", ReadGif},
    {".tga", ReadTga}, {".j2k", ReadJpeg2000}, {".jp2", ReadJpeg2000},
};

// Splits at the last "." of the file name (not of a folder); the extension comes back lower-cased.
void SplitExtension(const std::string& path, std::string& base, std::string& extension) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        base = path;
        extension.clear();
        return;
    }
    base = path.substr(0, dot);
    extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

std::unique_ptr<ImageData> Decode(const std::string& path) {
    std::string base;
    std::string extension;
    SplitExtension(path, base, extension);
    for (const Decoder& decoder : kDecoders) {
        if (extension.empty() || extension == decoder.extension) {
            if (auto data = decoder.read(base + decoder.extension)) {
                return data;
            }
        }
    }
    return nullptr;
}

// The alpha companion: "dir/_name.ext" first, then "dir/name_.ext" (with no extension: any).
std::unique_ptr<ImageData> FindCompanion(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (auto data = Decode(folder + "_" + file)) {
        return data;
    }
    std::string base;
    std::string extension;
    SplitExtension(path, base, extension);
    return Decode(base + "_" + extension);
}

} // namespace

std::unique_ptr<ImageData> GetImageData(const std::string& path, bool alphaFile) {
    std::unique_ptr<ImageData> picture = Decode(path);
    if (!alphaFile) {
        return picture;
    }
    std::unique_ptr<ImageData> alpha = FindCompanion(path);
    if (!alpha) {
        return picture;
    }
    if (!picture) {
        // The companion alone: a white picture shaped by its blue channel.
        for (uint32_t& p : alpha->pixels) {
            p = (p & 0xff) << 24 | 0xffffff;
        }
        return alpha;
    }
    if (picture->width == alpha->width && picture->height == alpha->height) {
        for (size_t i = 0; i < picture->pixels.size(); ++i) {
            picture->pixels[i] = (picture->pixels[i] & 0xffffff) | (alpha->pixels[i] & 0xff) << 24;
        }
    }
    return picture;
}

} // namespace zintra
