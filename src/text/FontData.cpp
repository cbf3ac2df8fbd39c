/*
 * Carries out the commands of a font descriptor, building named layers with their images, metrics,
 * tags and per-character data. Load runs a descriptor once and sees that a failure is reported.
 * HandleCommand picks the action by the command's upper-cased first word, and the Read functions
 * turn its parameters into numbers, characters, tuples or a layer. A failing step records its
 * error text and returns false, which travels back up to Load. Layers are owned here, and a map by
 * upper-cased name lends pointers to them. Glyph strips are shared through a cache guarded by its
 * own lock.
 */
#include "text/FontData.h"

#include "data/ErrorReporter.h"
#include "gfx/ImageSurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

namespace zintra {

namespace {

// Gives a computed number the text form that descriptor elements hold. "%g" keeps six significant
// digits and drops trailing zeros, so 8.0 becomes "8" and 12.5 stays "12.5"; its longest output
// fits well inside the buffer.
std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Null for a list. The static cast relies on an element that is not a list being a
// SingleDataElement.
const SingleDataElement* AsSingle(const DataElement& element) {
    return element.IsList() ? nullptr : static_cast<const SingleDataElement*>(&element);
}

} // namespace

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp to a billion either
// way keeps the cast inside int's range, infinities included; converting a larger double would be
// undefined. NaN passes through a clamp, hence its own test.
int TruncateDescriptorNumber(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// Accepts an optional minus sign, then decimal digits or "0x" and hex digits, with nothing before
// or after: "-0x10" gives -16, while "", "-", "+5" and "1.5" fail. On failure value is left at 0.
bool ParseInteger(std::string_view text, int& value) {
    value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" is therefore read as decimal and
    // fails at the 'x'.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) {
        return false;
    }
    long long result = 0;
    for (; i < text.size(); ++i) {
        int digit;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(c)) {
            digit = std::tolower(c) - 'a' + 10;
        } else {
            return false;
        }
        result = result * base + digit;
        // Tested after each digit, so the long long cannot overflow however long the text is. The
        // limit applies to the magnitude before the sign, so the lowest accepted value is
        // -2147483647.
        if (result > 0x7fffffffLL) {
            return false;
        }
    }
    value = static_cast<int>(negative ? -result : result);
    return true;
}

FontData::FontData(const FontContext& context) : context_(context) {
    // Each character starts out mapped to itself, so SETCHARMAP needs to name only those that
    // differ.
    for (int i = 0; i < 256; ++i) {
        charMap_[i] = static_cast<unsigned char>(i);
    }
    SetResourceFolders(context.resourceFolders);
}

FontData::~FontData() = default;

// Works once per object: the flag is set before the descriptor is read, so a second call returns
// false without a report even when the first one failed.
bool FontData::Load(const std::string& file) {
    if (loaded_) {
        return false;
    }
    loaded_ = true;
    file_ = file;
    errorPrefix_ = "Font Descriptor Error in " + file + "\r\n";
    reported_ = false;
    if (!LoadDescriptor(file)) {
        // An error already reported while the descriptor was being read is not reported a second
        // time.
        if (!reported_) {
            ReportError(ErrorText());
        }
        return false;
    }
    return true;
}

bool FontData::ReportError(const std::string& text) {
    std::string message = errorPrefix_ + text;
    // A recorded failing line wins over the current one. With neither a failing line nor a current
    // command the number is 0, and the line part is left out.
    int line = FailedLine() > 0 ? FailedLine() : (CommandText().empty() ? 0 : LineNumber());
    const std::string& command = FailedLine() > 0 ? FailedCommandText() : CommandText();
    if (line > 0) {
        char number[32];
        std::snprintf(number, sizeof(number), "%d:\r\n\r\n", line);
        message += " on Line " + std::string(number) + command;
    }
    lastReport_ = message;
    reported_ = true;
    if (context_.reporter != nullptr) {
        context_.reporter->FatalError(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return false;
}

// Names match without regard to case, because CREATELAYER stores them upper-cased too. The pointer
// is borrowed from layers_; null when there is no such layer.
FontLayer* FontData::FindLayer(const std::string& name) const {
    auto it = layerMap_.find(UpperCased(name));
    return it == layerMap_.end() ? nullptr : it->second;
}

// Returns false so that a check can end in "|| Fail(...)" and both record the error and stop the
// command.
bool FontData::Fail(const std::string& text) {
    SetError(text);
    return false;
}

bool FontData::FailOnce(const std::string& text) {
    // A getter may have recorded the more precise error already.
    if (!Failed()) {
        SetError(text);
    }
    return false;
}

// Adds no error text of its own when the text is not a number; the callers do that.
bool FontData::ReadNumber(const DataElement& element, double& value) {
    std::string text;
    return GetString(element, text) && ParseNumber(text, value);
}

bool FontData::ReadInteger(const DataElement& element, int& value) {
    std::string text;
    return GetString(element, text) && ParseInteger(text, value);
}

// On success layer is never null, so the commands use it without a further test.
bool FontData::ReadLayer(const DataElement& element, FontLayer*& layer) {
    std::string name;
    if (!GetString(element, name)) {
        return Fail("Invalid Parameter Type");
    }
    layer = FindLayer(name);
    return layer != nullptr || Fail("Undefined Layer");
}

// Flattens a list of strings, each exactly length bytes long, into one run of bytes: "AV" and "To"
// with length 2 give A, V, T, o. Length counts bytes, so a character encoded in several bytes does
// not pass as one.
bool FontData::ReadChars(const DataElement& element, std::vector<unsigned char>& chars, size_t length) {
    std::vector<std::string> strings;
    if (!GetStringList(element, strings)) {
        return FailOnce("Invalid Parameter Type");
    }
    chars.clear();
    for (const std::string& text : strings) {
        if (text.size() != length) {
            return Fail("Invalid Parameter Type");
        }
        for (char c : text) {
            chars.push_back(static_cast<unsigned char>(c));
        }
    }
    return true;
}

// Reads a list of lists, each inner one holding exactly size numbers. A plain value in place of an
// inner list is refused, even when size is 1.
bool FontData::ReadNumberTuples(const DataElement& element, size_t size,
                                std::vector<std::vector<double>>& out) {
    ListDataElement list;
    if (!GetList(element, list)) {
        return FailOnce("Invalid Parameter Type");
    }
    out.clear();
    for (const auto& child : list.children) {
        std::vector<double> numbers;
        if (!child->IsList() || !GetNumberList(*child, numbers) || numbers.size() != size) {
            return FailOnce("Invalid Parameter Type");
        }
        out.push_back(std::move(numbers));
    }
    return true;
}

// Gives each listed character its rectangle in the layer's image. The image has to be set first,
// since the rectangles are checked against its size.
bool FontData::SetImageMap(FontLayer& layer, const ListDataElement& command) {
    std::vector<unsigned char> chars;
    std::vector<std::vector<double>> rects;
    if (!ReadChars(command[2], chars) || !ReadNumberTuples(command[3], 4, rects)) {
        return false;
    }
    if (chars.size() != rects.size()) {
        return Fail("List Size Mismatch");
    }
    if (layer.image == nullptr) {
        return Fail("Layer image not set");
    }
    for (size_t i = 0; i < chars.size(); ++i) {
        // Truncated to whole pixels, which must lie inside the image.
        double x = TruncateDescriptorNumber(rects[i][0]);
        double y = TruncateDescriptorNumber(rects[i][1]);
        double w = TruncateDescriptorNumber(rects[i][2]);
        double h = TruncateDescriptorNumber(rects[i][3]);
        // The values are whole numbers held as doubles, so x + w cannot overflow as two large ints
        // could. The edges are inclusive: in an image 100 wide, x 90 with w 10 passes and w 11
        // fails.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > layer.image->Width() ||
            y + h > layer.image->Height()) {
            return Fail("ImageSurface rectangle out of bounds");
        }
        layer.Char(chars[i]).rect =
            FRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    }
    // Computed afresh over all the layer's characters, not just those listed here, as the lowest
    // edge any of them reaches. An offsetY of 3 with a rectangle 12 high reaches 15. Characters
    // without data have a null entry.
    layer.imageHeight = 0;
    for (const auto& entry : layer.chars) {
        if (entry) {
            layer.imageHeight = std::max(layer.imageHeight, entry->offsetY + entry->rect.height);
        }
    }
    return true;
}

// Expects at least the command word in the list. Every branch checks the parameter count before it
// indexes a parameter, so the order of the tests joined by || matters.
bool FontData::HandleCommand(const ListDataElement& command) {
    std::string word = UpperCased(ToText(command[0]));
    size_t parameters = command.Size() - 1;
    // The count leaves out the command word but includes the layer name, so a layer command with
    // one value expects 2.
    auto expect = [&](size_t count) { return parameters == count || Fail("Invalid Number of Parameters"); };
    FontLayer* layer = nullptr;
    // The layer commands share their first parameter.
    auto layerCommand = [&](size_t count) { return expect(count) && ReadLayer(command[1], layer); };
    // Sets one float field, chosen by member pointer, once the count, the layer and the number
    // have all proved valid.
    auto layerNumber = [&](float FontLayer::*field) {
        double value;
        if (!layerCommand(2)) {
            return false;
        }
        if (!ReadNumber(command[2], value)) {
            return Fail("Invalid Parameter Type");
        }
        layer->*field = static_cast<float>(value);
        return true;
    };
    // Tags are added to those the layer already has, so repeating the command extends the list.
    // They are upper-cased like the other names.
    auto layerTags = [&](std::vector<std::string> FontLayer::*field) {
        std::vector<std::string> tags;
        if (!layerCommand(2)) {
            return false;
        }
        if (!GetStringList(command[2], tags)) {
            return FailOnce("Invalid Parameter Type");
        }
        for (const std::string& tag : tags) {
            (layer->*field).push_back(UpperCased(tag));
        }
        return true;
    };
    // Paired lists: characters and one number each.
    auto charNumbers = [&](const std::function<void(unsigned char, double)>& apply) {
        std::vector<unsigned char> chars;
        std::vector<double> numbers;
        if (!layerCommand(3) || !ReadChars(command[2], chars)) {
            return false;
        }
        if (!GetNumberList(command[3], numbers)) {
            return FailOnce("Invalid Parameter Type");
        }
        if (chars.size() != numbers.size()) {
            return Fail("List Size Mismatch");
        }
        // Both lists have been read and their sizes matched by now, so a bad list changes no
        // character.
        for (size_t i = 0; i < chars.size(); ++i) {
            apply(chars[i], numbers[i]);
        }
        return true;
    };

    if (word == "DEFINE") {
        return HandleDefine(command);
    }
    // Defines a name as a row of rectangles laid side by side. A start of (0, 0) with height 16
    // and widths 8 and 10 gives (0, 0, 8, 16) and (8, 0, 10, 16).
    if (word == "CREATEHORZSPANRECTLIST") {
        std::vector<double> rect;
        std::vector<double> widths;
        if (!expect(3)) {
            return false;
        }
        const SingleDataElement* name = AsSingle(command[1]);
        // The name must be a bare word, not a literal. The rectangle needs four numbers, though
        // each cell takes its width from the widths list.
        if (name == nullptr || IsLiteral(name->text) || !GetNumberList(command[2], rect) ||
            rect.size() != 4 || !GetNumberList(command[3], widths)) {
            return FailOnce("Invalid Parameter Type");
        }
        auto list = std::make_unique<ListDataElement>();
        double x = rect[0];
        for (double width : widths) {
            auto entry = std::make_unique<ListDataElement>();
            for (double value : {x, rect[1], width, rect[3]}) {
                entry->Add(std::make_unique<SingleDataElement>(FormatNumber(value)));
            }
            list->Add(std::move(entry));
            x += width;
        }
        // The result goes through HandleDefine as if the descriptor had spelled out the Define
        // command itself.
        ListDataElement define;
        define.Add(std::make_unique<SingleDataElement>("Define"));
        define.Add(std::make_unique<SingleDataElement>(name->text));
        define.Add(std::move(list));
        return HandleDefine(define);
    }
    if (word == "SETDEFAULTPOINTSIZE") {
        double value;
        if (!expect(1)) {
            return false;
        }
        if (!ReadNumber(command[1], value)) {
            return Fail("Invalid Parameter Type");
        }
        defaultPointSize_ = static_cast<float>(value);
        return true;
    }
    if (word == "SETCHARMAP") {
        std::vector<unsigned char> from;
        std::vector<unsigned char> to;
        if (!expect(2) || !ReadChars(command[1], from) || !ReadChars(command[2], to)) {
            return false;
        }
        if (from.size() != to.size()) {
            return Fail("List Size Mismatch");
        }
        // Entries not named keep their mapping. When a character is listed twice, the later pair
        // wins.
        for (size_t i = 0; i < from.size(); ++i) {
            charMap_[from[i]] = to[i];
        }
        return true;
    }
    if (word == "CREATELAYER" || word == "CREATELAYERFROM") {
        bool copy = word == "CREATELAYERFROM";
        std::string name;
        if (!expect(copy ? 2 : 1)) {
            return false;
        }
        if (!GetString(command[1], name)) {
            return Fail("Invalid Parameter Type");
        }
        name = UpperCased(name);
        FontLayer* source = nullptr;
        if (copy && !ReadLayer(command[2], source)) {
            return false;
        }
        if (layerMap_.count(name) != 0) {
            return Fail("Layer Already Exists");
        }
        auto created =
            source != nullptr ? std::make_unique<FontLayer>(*source) : std::make_unique<FontLayer>();
        // A copied layer arrives with its source's name, so owner and name are set for both kinds
        // of layer.
        created->owner = this;
        created->name = name;
        // The map takes the plain pointer before the move empties created. The layer itself stays
        // at the same address when layers_ grows, which keeps the map's pointers valid.
        layerMap_[name] = created.get();
        layers_.push_back(std::move(created));
        return true;
    }
    if (word == "LAYERREQUIRETAGS") {
        return layerTags(&FontLayer::requiredTags);
    }
    if (word == "LAYEREXCLUDETAGS") {
        return layerTags(&FontLayer::excludedTags);
    }
    if (word == "LAYERPOINTRANGE") {
        double low;
        double high;
        if (!layerCommand(3)) {
            return false;
        }
        // Both numbers are read before either is stored, so a bad second number leaves the range
        // as it was.
        if (!ReadNumber(command[2], low) || !ReadNumber(command[3], high)) {
            return Fail("Invalid Parameter Type");
        }
        layer->minPointSize = static_cast<float>(low);
        layer->maxPointSize = static_cast<float>(high);
        return true;
    }
    if (word == "LAYERSETPOINTSIZE") {
        return layerNumber(&FontLayer::pointSize);
    }
    if (word == "LAYERSETHEIGHT") {
        return layerNumber(&FontLayer::height);
    }
    if (word == "LAYERSETASCENT") {
        return layerNumber(&FontLayer::ascent);
    }
    if (word == "LAYERSETASCENTPADDING") {
        return layerNumber(&FontLayer::ascentPadding);
    }
    if (word == "LAYERSETLINESPACINGOFFSET") {
        return layerNumber(&FontLayer::lineSpacingOffset);
    }
    if (word == "LAYERSETSPACING") {
        return layerNumber(&FontLayer::spacing);
    }
    if (word == "LAYERSETIMAGE") {
        std::string name;
        if (!layerCommand(2)) {
            return false;
        }
        if (!GetString(command[2], name)) {
            return Fail("Invalid Parameter Type");
        }
        // Relative to the descriptor's folder.
        size_t slash = file_.find_last_of("/\\");
        // With the descriptor "fonts/main.txt", the name "a.png" becomes "fonts/a.png". A
        // descriptor path without a folder leaves the name unchanged.
        std::string path = slash == std::string::npos ? name : file_.substr(0, slash + 1) + name;
        // The joined path names the image, so that two descriptor folders may both hold a "font.png".
        layer->image = context_.images != nullptr ? context_.images->GetOrLoadImage(path, path) : nullptr;
        // A missing image does not fail this command; LAYERSETIMAGEMAP is the one that refuses a
        // layer without an image.
        if (layer->image != nullptr && batched_) {
            // Batched glyphs come from whole textures, never split per cell.
            layer->image->SetFlags(layer->image->Flags() | 1);
        }
        return true;
    }
    if (word == "LAYERSETDRAWMODE") {
        int mode;
        if (!layerCommand(2)) {
            return false;
        }
        // The read comes first because mode has no value until it succeeds. 0 and 10 are both
        // accepted.
        if (!ReadInteger(command[2], mode) || mode < 0 || mode > 10) {
            return Fail("Invalid Parameter Type");
        }
        layer->drawMode = mode;
        return true;
    }
    if (word == "LAYERSETBASEORDER") {
        int order;
        if (!layerCommand(2)) {
            return false;
        }
        if (!ReadInteger(command[2], order)) {
            return Fail("Invalid Parameter Type");
        }
        layer->baseOrder = order;
        return true;
    }
    if (word == "LAYERSETOFFSET") {
        std::vector<double> offset;
        if (!layerCommand(2)) {
            return false;
        }
        if (!GetNumberList(command[2], offset) || offset.size() != 2) {
            return FailOnce("Invalid Parameter Type");
        }
        // Layer offsets are cut to whole numbers, whereas LAYERSETCHAROFFSETS keeps the fractions
        // of its character offsets.
        layer->offsetX = TruncateDescriptorNumber(offset[0]);
        layer->offsetY = TruncateDescriptorNumber(offset[1]);
        return true;
    }
    if (word == "LAYERSETCHARWIDTHS") {
        // The lambda captures layer by reference: it is still null here, and charNumbers sets it
        // before the first call.
        return charNumbers(
            [&](unsigned char c, double value) { layer->Char(c).width = static_cast<float>(value); });
    }
    if (word == "LAYERSETCHARORDERS") {
        return charNumbers(
            [&](unsigned char c, double value) { layer->Char(c).order = static_cast<float>(value); });
    }
    if (word == "LAYERSETIMAGEMAP") {
        return layerCommand(3) && SetImageMap(*layer, command);
    }
    if (word == "LAYERSETCHAROFFSETS") {
        std::vector<unsigned char> chars;
        std::vector<std::vector<double>> offsets;
        if (!layerCommand(3) || !ReadChars(command[2], chars) || !ReadNumberTuples(command[3], 2, offsets)) {
            return false;
        }
        if (chars.size() != offsets.size()) {
            return Fail("List Size Mismatch");
        }
        for (size_t i = 0; i < chars.size(); ++i) {
            CharData& data = layer->Char(chars[i]);
            data.offsetX = static_cast<float>(offsets[i][0]);
            data.offsetY = static_cast<float>(offsets[i][1]);
        }
        return true;
    }
    if (word == "LAYERSETKERNINGPAIRS") {
        std::vector<unsigned char> pairs;
        std::vector<double> amounts;
        if (!layerCommand(3) || !ReadChars(command[2], pairs, 2)) {
            return false;
        }
        if (!GetNumberList(command[3], amounts)) {
            return FailOnce("Invalid Parameter Type");
        }
        // ReadChars has flattened the pairs, so each amount answers to two characters.
        if (pairs.size() != amounts.size() * 2) {
            return Fail("List Size Mismatch");
        }
        for (size_t i = 0; i < amounts.size(); ++i) {
            // The amount is stored with the first character of the pair, under the second. For
            // "AV" with -1, A's kerning entry for V becomes -1.
            layer->Char(pairs[2 * i]).kerning[pairs[2 * i + 1]] = static_cast<float>(amounts[i]);
        }
        return true;
    }
    return Fail("Unknown Command");
}

// Null when no strip was kept for this layer and factor, or when its last user has let it go; the
// cache holds weak references. The factor has to match exactly. The returned pointer keeps the
// strip alive after the lock is released.
std::shared_ptr<ImageSurface> FontData::FindStrip(const FontLayer* layer, float factor) {
    std::lock_guard<std::mutex> lock(stripLock_);
    auto found = strips_.find({layer, factor});
    return found != strips_.end() ? found->second.lock() : nullptr;
}

// Replaces an earlier entry for the same layer and factor, expired or not. The caller must hold on
// to the strip, since keeping it here does not extend its life.
void FontData::KeepStrip(const FontLayer* layer, float factor, const std::shared_ptr<ImageSurface>& strip) {
    std::lock_guard<std::mutex> lock(stripLock_);
    strips_[{layer, factor}] = strip;
}

} // namespace zintra
