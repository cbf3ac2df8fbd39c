/*
 * Turns the bytes of one open file into 16-bit characters, handed out one at a time by ReadChar.
 * OpenSource comes first: it drops the state of an earlier file, picks a decoder from the leading
 * bytes and calls Reset, after which ReadChar dispatches to that decoder. The decoders for marked
 * files share atStart_ to swallow the mark, while pushed-back characters bypass decoding
 * altogether. A failure sets failed_ until the next Reset, and ComposeSourceError joins its text
 * with the line and the file name.
 */
#include "data/EncodingParser.h"

#include "pak/PakFiles.h"

namespace zintra {

EncodingParser::EncodingParser() = default;

EncodingParser::~EncodingParser() {
    CloseFile();
}

void EncodingParser::CloseFile() {
    if (file_ != nullptr) {
        FClose(file_);
        file_ = nullptr;
    }
}

bool EncodingParser::OpenSource(const std::string& path) {
    CloseFile();
    // Characters pushed back from an earlier file would otherwise be read before the first byte of
    // the new one.
    pushBack_.clear();
    sourceName_.clear();
    file_ = FOpen(path, "rb");
    if (file_ == nullptr) {
        line_ = 0;
        SetError("Unable to open file " + path);
        return false;
    }
    FSeek(file_, 0, SEEK_END);
    long size = FTell(file_);
    FSeek(file_, 0, SEEK_SET);

    // The mark stays in the stream (the decoders skip it): peek, then go back to the start.
    decoder_ = Decoder::Byte;
    unsigned char head[3] = {0, 0, 0};
    // The size check keeps the peek from running into the end of a file of 0 or 1 bytes. Both
    // peeks seek back, so the decoder starts at byte 0.
    if (size >= 2 && FRead(head, 1, 2, file_) == 2) {
        if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)) {
            decoder_ = Decoder::Utf16;
        }
        FSeek(file_, 0, SEEK_SET);
    }
    if (decoder_ == Decoder::Byte && size >= 3 && FRead(head, 1, 3, file_) == 3) {
        if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
            decoder_ = Decoder::Utf8;
        }
        FSeek(file_, 0, SEEK_SET);
    }
    sourceName_ = path;
    // Virtual, so a derived reader clears its own state for the new file as well. It leaves
    // decoder_ alone, which was chosen just above.
    Reset();
    return true;
}

void EncodingParser::Reset() {
    line_ = 1;
    failed_ = false;
    errorText_.clear();
    atStart_ = true;
    bigEndian_ = false;
}

void EncodingParser::SetError(const std::string& text) {
    errorText_ = text;
    failed_ = true;
}

int EncodingParser::ReadByte() {
    unsigned char byte;
    return FRead(&byte, 1, 1, file_) == 1 ? byte : -1;
}

EncodingParser::Decoded EncodingParser::DecodeUtf16(char16_t& c) {
    for (;;) {
        unsigned char bytes[2];
        if (FRead(bytes, 1, 2, file_) != 2) {
            return Decoded::End;
        }
        // Units are assembled low byte first. A file starting FE FF therefore yields 0xFFFE here,
        // which reveals the swapped order; later units such as 00 41 arrive as 0x4100 and are
        // swapped to 0x0041.
        char16_t unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
        if (atStart_) {
            atStart_ = false;
            if (unit == 0xFEFF) {
                bigEndian_ = false;
                continue;
            }
            if (unit == 0xFFFE) {
                bigEndian_ = true;
                continue;
            }
        }
        c = bigEndian_ ? static_cast<char16_t>((unit >> 8) | (unit << 8)) : unit;
        return Decoded::Char;
    }
}

EncodingParser::Decoded EncodingParser::DecodeUtf8(char16_t& c) {
    for (;;) {
        int lead = ReadByte();
        if (lead < 0) {
            return Decoded::End;
        }
        if (lead < 0x80) {
            c = static_cast<char16_t>(lead);
            return Decoded::Char;
        }
        if ((lead & 0xC0) == 0x80) {
            return Decoded::Illegal;
        }
        // 110xxxxx, 1110xxxx, 11110xxx, 111110xx, 1111110x lead 2 to 6 byte sequences.
        static const int kMasks[] = {0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
        int length = 0;
        int mask = 0;
        for (int i = 0; i < 5; ++i) {
            // Each mask covers the length bits and the zero after them. Lead E2 fails the first
            // test (E2 & E0 = E0, not C0) and passes the second (E2 & F0 = E0), giving length 3
            // and mask F0.
            if ((lead & kMasks[i]) == ((kMasks[i] << 1) & 0xFF)) {
                length = i + 2;
                mask = kMasks[i];
                break;
            }
        }
        if (length == 0) {
            return Decoded::Illegal;
        }
        // The bits outside the mask are the top of the value, and each following byte adds six
        // more. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        uint32_t value = static_cast<uint32_t>(lead & ~mask & 0xFF);
        int second = 0;
        for (int i = 1; i < length; ++i) {
            int next = ReadByte();
            if (next < 0 || (next & 0xC0) != 0x80) {
                return Decoded::Illegal;
            }
            if (i == 1) {
                second = next;
            }
            value = (value << 6) | static_cast<uint32_t>(next & 0x3F);
        }
        // Overlong forms: the value would have fit a shorter sequence.
        bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                        (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                        (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                        (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0) ||
                        (length == 6 && (lead & 0x03) == 0 && (second & 0x3C) == 0);
        // Surrogate values are rejected too, since UTF-8 does not encode them.
        if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) {
            return Decoded::Illegal;
        }
        if (value == 0xFEFF && atStart_) {
            atStart_ = false;
            continue; // only the first mark of a file is dropped
        }
        c = static_cast<char16_t>(value & 0xFFFF);
        return Decoded::Char;
    }
}

bool EncodingParser::ReadChar(char16_t& c) {
    // The last character pushed back comes out first, so a string has to be pushed in reverse.
    // These characters do not touch line_: a line feed taken from the file was counted when it was
    // first read.
    if (!pushBack_.empty()) {
        c = pushBack_.back();
        pushBack_.pop_back();
        return true;
    }
    if (file_ == nullptr) {
        return false;
    }
    Decoded result;
    switch (decoder_) {
        case Decoder::Utf8:
            result = DecodeUtf8(c);
            break;
        case Decoder::Utf16:
            result = DecodeUtf16(c);
            break;
        default: {
            int byte = ReadByte();
            result = byte < 0 ? Decoded::End : Decoded::Char;
            c = static_cast<char16_t>(byte < 0 ? 0 : byte);
            break;
        }
    }
    // Both outcomes return false; only the illegal sequence sets the error, so callers tell it
    // from a normal end with Failed().
    if (result == Decoded::Illegal) {
        SetError("Illegal Character");
        return false;
    }
    if (result == Decoded::End) {
        return false;
    }
    if (c == u'\n') {
        ++line_;
    }
    return true;
}

std::string ComposeSourceError(const std::string& text, const EncodingParser& source) {
    std::string message = text;
    if (source.LineNumber() > 0) {
        message += " on Line " + std::to_string(source.LineNumber());
    }
    if (!source.SourceName().empty()) {
        message += " in File '" + source.SourceName() + "'";
    }
    return message;
}

} // namespace zintra
