#include "cards/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, which by default ends the program. Here
// it jumps back to the function that called into the library instead, and that function
// returns false. Everything between a setjmp and the library is plain C data: the frames that
// call setjmp hold no objects with destructors, keep nothing in local variables they need
// after a jump, and the callbacks libjpeg may jump out of do not allocate.
//
// Warnings are never printed. A premature end of the data counts as an error: the library
// would otherwise fill the missing part of the picture with grey and carry on, and a cut-off
// card image must not be shown or stored as if it were whole. Other warnings (damaged data the
// library can step over) leave the picture as decoded.
//
// Many writers leave out the end marker. Data without one is decoded with the marker put back:
// when every pixel was there it decodes whole; when the data stops short, the library meets the
// added marker inside the picture's data (or, for a progressive picture, has not received all
// of its detail), and that is an error as before.

namespace vlm {

namespace {

// Keeps decoding within what the program can sensibly hold (about 400 MB as a bitmap).
constexpr unsigned long long kMaxPixels = 1ull << 27;

struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endAdded; // the end marker was put back: meeting it inside the picture means cut off
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

void filterMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace output
    const auto* trap = reinterpret_cast<const ErrorTrap*>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF || (trap->endAdded && info->err->msg_code == JWRN_HIT_MARKER))
        jumpOnError(info);
    ++info->err->num_warnings;
}

void discardMessage(j_common_ptr) { }

jpeg_error_mgr* installTrap(ErrorTrap& trap)
{
    jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = jumpOnError;
    trap.mgr.emit_message = filterMessage;
    trap.mgr.output_message = discardMessage;
    trap.message[0] = '\0';
    return &trap.mgr;
}

QString trapMessage(const ErrorTrap& trap)
{
    return QString::fromLocal8Bit(trap.message);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// ---------------------------------------------------------------------------------------------
// Decoding

struct DecodeJob {
    jpeg_decompress_struct info;
    ErrorTrap trap;
    const unsigned char* data;
    unsigned long size;
    bool cmyk;           // the library delivers CMYK (four bytes a pixel) that we turn into RGB
    bool invertedCmyk;   // Adobe's convention: the bytes hold 255 - ink
    std::uint8_t* pixels; // target rows, packed RGB
};

// Reads the header and settles the output: RGB for grey, YCbCr and RGB pictures (the library
// expands grey), CMYK for CMYK and YCCK pictures.
bool readHeader(DecodeJob* job)
{
    if (setjmp(job->trap.jump))
        return false;
    jpeg_create_decompress(&job->info);
    jpeg_mem_src(&job->info, job->data, job->size);
    jpeg_read_header(&job->info, TRUE);
    const J_COLOR_SPACE space = job->info.jpeg_color_space;
    job->cmyk = space == JCS_CMYK || space == JCS_YCCK;
    job->invertedCmyk = job->cmyk && job->info.saw_Adobe_marker;
    job->info.out_color_space = job->cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&job->info);
    return true;
}

void cmykRowToRgb(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, bool inverted)
{
    const unsigned flip = inverted ? 0 : 255;
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        // With the bytes as 255 - ink, each colour is the product of the two remaining shares.
        const unsigned k = in[3] ^ flip;
        out[0] = std::uint8_t(((in[0] ^ flip) * k + 127) / 255);
        out[1] = std::uint8_t(((in[1] ^ flip) * k + 127) / 255);
        out[2] = std::uint8_t(((in[2] ^ flip) * k + 127) / 255);
    }
}

// A progressive picture is read whole by jpeg_start_decompress; it is complete when every
// coefficient of every component has all its bits.
bool progressiveComplete(const jpeg_decompress_struct* info)
{
    if (!info->progressive_mode || !info->coef_bits)
        return true;
    for (int c = 0; c < info->num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info->coef_bits[c][k] != 0)
                return false;
    return true;
}

bool readPixels(DecodeJob* job)
{
    if (setjmp(job->trap.jump))
        return false;
    jpeg_decompress_struct* info = &job->info;
    jpeg_start_decompress(info);
    if (job->trap.endAdded && !progressiveComplete(info)) {
        std::strcpy(job->trap.message, "Premature end of JPEG file");
        return false;
    }
    const size_t stride = size_t(info->output_width) * 3;
    if (job->cmyk) {
        JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                     info->output_width * 4, 1);
        while (info->output_scanline < info->output_height) {
            std::uint8_t* out = job->pixels + info->output_scanline * stride;
            if (jpeg_read_scanlines(info, line, 1) == 1)
                cmykRowToRgb(line[0], out, info->output_width, job->invertedCmyk);
        }
        return true;
    }
    // RGB rows go straight into the bitmap.
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (info->output_scanline < info->output_height) {
        const JDIMENSION count = std::min(kBatch, info->output_height - info->output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = job->pixels + (info->output_scanline + i) * stride;
        jpeg_read_scanlines(info, rows, count);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Encoding

struct EncodeJob {
    jpeg_compress_struct info;
    ErrorTrap trap;
    jpeg_destination_mgr destination;
    QByteArray* out; // owned by the caller's frame, which holds no jump target
    size_t size;
    const std::uint8_t* pixels;
    int width;
    int height;
    int quality;
};

EncodeJob* jobOf(j_compress_ptr info) { return static_cast<EncodeJob*>(info->client_data); }

// Makes room for at least bytes in the output and points the library behind the used part.
// An allocation failure is caught here, so that no exception passes through the library, and
// then reported the library's way.
void reserveOutput(j_compress_ptr info, size_t used, size_t bytes)
{
    EncodeJob* job = jobOf(info);
    bool failed = false;
    try {
        job->out->resize(qsizetype(bytes));
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    job->destination.next_output_byte = reinterpret_cast<JOCTET*>(job->out->data()) + used;
    job->destination.free_in_buffer = bytes - used;
}

// A first guess that holds most photographs at high quality without growing.
void startOutput(j_compress_ptr info)
{
    const EncodeJob* job = jobOf(info);
    reserveOutput(info, 0, std::max<size_t>(size_t(job->width) * size_t(job->height) * 3 / 8, 64 * 1024));
}

// Called when the output is full: double it and go on behind what is there.
boolean growOutput(j_compress_ptr info)
{
    const size_t used = size_t(jobOf(info)->out->size());
    reserveOutput(info, used, used * 2);
    return TRUE;
}

void finishOutput(j_compress_ptr info)
{
    EncodeJob* job = jobOf(info);
    job->size = size_t(job->out->size()) - job->destination.free_in_buffer;
}

bool compress(EncodeJob* job)
{
    if (setjmp(job->trap.jump))
        return false;
    jpeg_compress_struct* info = &job->info;
    jpeg_create_compress(info);
    info->client_data = job;
    job->destination.init_destination = startOutput;
    job->destination.empty_output_buffer = growOutput;
    job->destination.term_destination = finishOutput;
    info->dest = &job->destination;
    info->image_width = JDIMENSION(job->width);
    info->image_height = JDIMENSION(job->height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, job->quality, TRUE);
    jpeg_start_compress(info, TRUE);
    const size_t stride = size_t(job->width) * 3;
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (info->next_scanline < info->image_height) {
        const JDIMENSION count = std::min(kBatch, info->image_height - info->next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(job->pixels + (info->next_scanline + i) * stride);
        jpeg_write_scanlines(info, rows, count);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

std::optional<Bitmap24> decodeJpeg(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("The picture data is empty."));
        return std::nullopt;
    }
    // Data without its end marker gets one (see the top of this file).
    const bool endMissing = data.size() < 2 || !data.endsWith(QByteArrayView("\xFF\xD9", 2));
    const QByteArray withEnd = endMissing ? data + QByteArray("\xFF\xD9", 2) : QByteArray();
    const QByteArray& input = endMissing ? withEnd : data;
    DecodeJob job;
    std::memset(&job, 0, sizeof job);
    job.info.err = installTrap(job.trap);
    job.trap.endAdded = endMissing;
    job.data = reinterpret_cast<const unsigned char*>(input.constData());
    job.size = static_cast<unsigned long>(input.size());

    std::optional<Bitmap24> picture;
    bool ok = readHeader(&job);
    QString problem = ok ? QString() : trapMessage(job.trap);
    if (ok) {
        const unsigned long long pixels
            = static_cast<unsigned long long>(job.info.output_width) * job.info.output_height;
        if (pixels == 0 || pixels > kMaxPixels) {
            ok = false;
            problem = QStringLiteral("The picture is too large (%1 x %2 pixels).")
                          .arg(job.info.output_width)
                          .arg(job.info.output_height);
        }
    }
    if (ok) {
        try {
            picture.emplace(int(job.info.output_width), int(job.info.output_height));
        } catch (const std::bad_alloc&) {
            ok = false;
            problem = QStringLiteral("Not enough memory for the picture.");
        }
    }
    if (ok) {
        job.pixels = picture->pixels.data();
        ok = readPixels(&job);
        if (!ok)
            problem = trapMessage(job.trap);
    }
    jpeg_destroy_decompress(&job.info);
    if (!ok) {
        setError(error, problem);
        return std::nullopt;
    }
    return picture;
}

QByteArray encodeJpeg(const Bitmap24& bitmap, int quality, QString* error)
{
    if (bitmap.isEmpty() || bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height) * 3) {
        setError(error, QStringLiteral("There is no picture to save."));
        return QByteArray();
    }
    QByteArray out;
    EncodeJob job;
    std::memset(&job, 0, sizeof job);
    job.info.err = installTrap(job.trap);
    job.out = &out;
    job.pixels = bitmap.pixels.data();
    job.width = bitmap.width;
    job.height = bitmap.height;
    job.quality = std::clamp(quality, 1, 100);

    const bool ok = compress(&job);
    jpeg_destroy_compress(&job.info);
    if (!ok) {
        setError(error, trapMessage(job.trap));
        return QByteArray();
    }
    out.resize(qsizetype(job.size)); // shrinking keeps the block: no copy
    return out;
}

} // namespace vlm
