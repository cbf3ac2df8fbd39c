// The one source file that wraps libjpeg: JPEG reading through the archive layer and JPEG writing.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// The library's message codes, for the premature-end warning.
#include <jerror.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "gfx/ImageCodecs.h"
#include "pak/PakFiles.h"

namespace zintra {

namespace {

constexpr size_t kBlockSize = 4096;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // The compressed data stopped before the picture did (the file is cut short or damaged).
    bool dataMissing = false;
};

void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void SilentMessage(j_common_ptr) {}

void NoteWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && errors->base.msg_code == JWRN_HIT_MARKER) {
        errors->dataMissing = true;
    }
}

// Feeds the decompressor from an archive-layer file in blocks. At the end of the file it hands over
// an end-of-image marker, so that a file cut short still ends the picture instead of stalling.
struct PakSource {
    jpeg_source_mgr base;
    PakFile* file;
    JOCTET buffer[kBlockSize];
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    size_t count = FRead(source->buffer, 1, kBlockSize, source->file);
    if (count == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xff;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    if (count <= 0) {
        return;
    }
    while (count > static_cast<long>(source->base.bytes_in_buffer)) {
        count -= static_cast<long>(source->base.bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

} // namespace

std::unique_ptr<ImageData> ReadJpeg(const std::string& path) {
    PakFileHandle file(FOpen(path, "rb"));
    if (!file) {
        return nullptr;
    }
    // Everything the long jump may come back to is made before setjmp and reached through pointers.
    auto result = std::make_unique<ImageData>();
    auto source = std::make_unique<PakSource>();
    auto row = std::make_unique<std::vector<JSAMPLE>>();
    auto info = std::make_unique<jpeg_decompress_struct>();
    ErrorManager errors;
    info->err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = SilentMessage;
    errors.base.emit_message = NoteWarning;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(info.get());
        return nullptr;
    }
    jpeg_create_decompress(info.get());
    source->file = file.get();
    source->base.init_source = InitSource;
    source->base.fill_input_buffer = FillInputBuffer;
    source->base.skip_input_data = SkipInputData;
    source->base.resync_to_restart = jpeg_resync_to_restart;
    source->base.term_source = TermSource;
    source->base.bytes_in_buffer = 0;
    source->base.next_input_byte = nullptr;
    info->src = &source->base;
    jpeg_read_header(info.get(), TRUE);
    // Progressive files hold the whole picture's coefficients while decoding: refuse huge ones first.
    if (static_cast<int64_t>(info->image_width) * info->image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(info.get());
        return nullptr;
    }
    jpeg_start_decompress(info.get());
    int width = static_cast<int>(info->output_width);
    int height = static_cast<int>(info->output_height);
    int components = info->output_components;
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxImagePixels ||
        (components != 1 && components != 3)) {
        jpeg_destroy_decompress(info.get());
        return nullptr;
    }
    result->width = width;
    result->height = height;
    result->pixels.assign(static_cast<size_t>(width) * height, 0);
    row->resize(static_cast<size_t>(width) * components);
    while (info->output_scanline < info->output_height) {
        int y = static_cast<int>(info->output_scanline);
        JSAMPROW rows[1] = {row->data()};
        if (jpeg_read_scanlines(info.get(), rows, 1) != 1) {
            break;
        }
        uint32_t* out = result->pixels.data() + static_cast<size_t>(y) * width;
        const JSAMPLE* in = row->data();
        if (components == 3) {
            for (int x = 0; x < width; ++x, in += 3) {
                out[x] = 0xff000000u | static_cast<uint32_t>(in[0]) << 16 |
                         static_cast<uint32_t>(in[1]) << 8 | in[2];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                uint32_t grey = in[x];
                out[x] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
        }
    }
    jpeg_finish_decompress(info.get());
    jpeg_destroy_decompress(info.get());
    // A file that only lacks its end marker still gives its picture; one whose data stops before the
    // picture is complete gives none rather than a picture with a grey rest.
    if (errors.dataMissing) {
        return nullptr;
    }
    return result;
}

bool WriteJpeg(const std::string& path, const ImageData& data) {
    if (data.width <= 0 || data.height <= 0 ||
        data.pixels.size() != static_cast<size_t>(data.width) * data.height) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    auto row = std::make_unique<std::vector<JSAMPLE>>(static_cast<size_t>(data.width) * 3);
    auto info = std::make_unique<jpeg_compress_struct>();
    ErrorManager errors;
    info->err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = SilentMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(info.get());
        return false;
    }
    jpeg_create_compress(info.get());
    jpeg_stdio_dest(info.get(), file.get());
    info->image_width = static_cast<JDIMENSION>(data.width);
    info->image_height = static_cast<JDIMENSION>(data.height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info.get());
    jpeg_set_quality(info.get(), 80, TRUE);
    jpeg_start_compress(info.get(), TRUE);
    while (info->next_scanline < info->image_height) {
        const uint32_t* in = data.pixels.data() + static_cast<size_t>(info->next_scanline) * data.width;
        JSAMPLE* out = row->data();
        for (int x = 0; x < data.width; ++x) {
            out[x * 3 + 0] = static_cast<JSAMPLE>(in[x] >> 16);
            out[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            out[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rows[1] = {out};
        jpeg_write_scanlines(info.get(), rows, 1);
    }
    jpeg_finish_compress(info.get());
    jpeg_destroy_compress(info.get());
    return std::fflush(file.get()) == 0;
}

} // namespace zintra
