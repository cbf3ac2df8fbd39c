#pragma once

#include <string>
#include <vector>

namespace zintra {

struct PakFile;

// The character source of the XML and descriptor readers: opens a file through the archive
// layer, picks the decoder from its byte-order mark (none: 8-bit Latin-1; EF BB BF: UTF-8;
// FF FE / FE FF: UTF-16), delivers 16-bit characters with a push-back stack and counts lines.
class EncodingParser {
public:
    EncodingParser();
    virtual ~EncodingParser();
    EncodingParser(const EncodingParser&) = delete;
    EncodingParser& operator=(const EncodingParser&) = delete;

    // Opens `path` for reading; on failure the line is 0 and the error text says so.
    bool OpenSource(const std::string& path);

    // Line 1, no error, decoder state back at the start of the file.
    virtual void Reset();

    // The next character; false at the end of the input or after an illegal sequence.
    bool ReadChar(char16_t& c);
    // Returns a character to the input; it is read again before anything from the file.
    void PushBack(char16_t c) { pushBack_.push_back(c); }

    void SetError(const std::string& text);
    bool Failed() const { return failed_; }
    const std::string& ErrorText() const { return errorText_; }
    int LineNumber() const { return line_; }
    const std::string& SourceName() const { return sourceName_; }

private:
    enum class Decoder { Byte, Utf8, Utf16 };
    enum class Decoded { Char, End, Illegal };

    int ReadByte();
    Decoded DecodeUtf8(char16_t& c);
    Decoded DecodeUtf16(char16_t& c);
    void CloseFile();

    std::string sourceName_;
    std::string errorText_;
    int line_ = 1;
    PakFile* file_ = nullptr;
    bool failed_ = false;
    std::vector<char16_t> pushBack_;
    Decoder decoder_ = Decoder::Byte;
    bool atStart_ = true;
    bool bigEndian_ = false;
};

// The message a failed table load reports: `text`, then " on Line %d" when a line is known and
// " in File '%s'" when a file was opened.
std::string ComposeSourceError(const std::string& text, const EncodingParser& source);

} // namespace zintra
