/*
 * Formats values by cutting the pattern at its percent signs into pieces, each holding one
 * conversion and the plain text behind it. Every conversion is rebuilt from the parts that are
 * understood and given to snprintf with one argument of the matching C type. Arguments are used up
 * in order, and a piece that cannot be converted is copied and uses none.
 */
#include "expr/ExpressionFormat.h"

#include <cstdio>
#include <string_view>

namespace zintra {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatValues(const std::string& pattern, const Value* args, size_t count) {
    size_t percent = pattern.find('%');
    std::string out = pattern.substr(0, percent);
    size_t next = 0;
    while (percent != std::string::npos) {
        // The search starts two characters on, so the second sign of "%%" does not open a piece:
        // "50%% of %d" splits into "50", "%% of " and "%d".
        size_t following = percent + 2 <= pattern.size() ? pattern.find('%', percent + 2) : std::string::npos;
        std::string_view piece = std::string_view(pattern).substr(
            percent, following == std::string::npos ? std::string::npos : following - percent);
        percent = following;
        if (piece.size() >= 2 && piece[1] == '%') {
            out.append(piece.substr(1));
            continue;
        }
        // Take the conversion apart: flags, width, precision, length (dropped), conversion letter.
        size_t i = 1;
        std::string conversionText = "%";
        while (i < piece.size() && std::string_view("-+ #0").find(piece[i]) != std::string_view::npos) {
            conversionText += piece[i++];
        }
        auto copyNumber = [&]() {
            int digits = 0;
            while (i < piece.size() && IsDigit(piece[i])) {
                // Further digits are consumed but not copied, so "%12345d" is formatted as
                // "%123d".
                if (digits++ < 3) { // widths and precisions stay below 1000
                    conversionText += piece[i];
                }
                ++i;
            }
        };
        copyNumber();
        if (i < piece.size() && piece[i] == '.') {
            conversionText += piece[i++];
            copyNumber();
        }
        // Length modifiers must go because the arguments are passed as plain int and double: "%ld"
        // becomes "%d", and "%I64d" does too.
        while (i < piece.size() &&
               std::string_view("hlLqjztI0123456789").find(piece[i]) != std::string_view::npos) {
            ++i;
        }
        char conversion = i < piece.size() ? piece[i] : '\0';
        bool known = conversion != '\0' &&
                     std::string_view("diouxXcseEfFgGaA").find(conversion) != std::string_view::npos;
        // A literal percent sign is written "%%": in "100% sure" the blank counts as a flag and
        // the s as the conversion.
        if (!known || next >= count) {
            out.append(piece); // a broken conversion, or no argument left for it, is kept as text
            continue;
        }
        const Value& arg = args[next++];
        conversionText += conversion;
        // Large enough for the widest number: a float has up to 39 digits before the point, which
        // with a sign, the point and 999 decimals makes 1040 characters.
        char buffer[1100];
        switch (conversion) {
            case 's': {
                // A string can have any length, so the first call only measures and the second
                // writes; the extra byte is the terminator.
                std::string text = arg.ToString();
                int n = std::snprintf(nullptr, 0, conversionText.c_str(), text.c_str());
                std::string formatted(n > 0 ? static_cast<size_t>(n) : 0, '\0');
                std::snprintf(formatted.data(), formatted.size() + 1, conversionText.c_str(), text.c_str());
                out += formatted;
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                std::snprintf(buffer, sizeof buffer, conversionText.c_str(),
                              static_cast<double>(arg.ToReal()));
                out += buffer;
                break;
            case 'c':
                std::snprintf(buffer, sizeof buffer, conversionText.c_str(),
                              static_cast<unsigned char>(arg.ToInt()));
                // Added as a C string, so with a plain "%c" the code 0 adds nothing. Codes wrap at
                // 256: 321 prints as 65, "A".
                out += buffer;
                break;
            default:
                std::snprintf(buffer, sizeof buffer, conversionText.c_str(), arg.ToInt());
                out += buffer;
                break;
        }
        out.append(piece.substr(i + 1));
    }
    return out;
}

} // namespace zintra
