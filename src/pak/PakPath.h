#pragma once

#include <string>

namespace zintra {

// The byte-wise upper case of the C locale (only a-z change): the case of archive keys.
std::string PakUpperCase(const std::string& text);

// Turns a path as the data names it into the form of an archive key: an absolute path inside
// the working folder becomes relative to it, runs of "/" and "\" become one "\", a ".." component
// removes the component before it, "." components vanish and letters are upper-cased.
// "images/../Fonts//big.txt" -> "FONTS\BIG.TXT".
std::string NormalizePakPath(const std::string& path);

// The path with every "\" turned into "/", for opening a loose file on disk.
std::string DiskPath(const std::string& path);

} // namespace zintra
