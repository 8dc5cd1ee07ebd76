/*
 * Keeps one packed 8-bit pixel buffer and turns it into a PNG through libpng. SetImage fills the
 * buffer with three channels, SetAlpha may then rebuild it with four, and Encode reads size,
 * channel count and texts to produce the bytes in memory. WriteFile encodes first and only then
 * touches the disk, so an encoding failure leaves the target path alone.
 */
#include "raster/png_writer.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/strings.h"
#include "raster/raster_strings.h"

namespace {

void WriteBytes(png_structp png, png_bytep data, png_size_t n)
{
    // The io pointer is the output vector that Encode registers with png_set_write_fn.
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void FlushBytes(png_structp) {}
void Warning(png_structp, png_const_charp) {}
// libpng requires that an error handler never returns; this one jumps back to the setjmp in
// Encode, and the message is dropped.
[[noreturn]] void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

void PngWriter::SetImage(const BYTE* rows, int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 24) throw CString("Image 24 bits couleur seulement pour le PNG");
    if (!rows || width <= 0 || height <= 0) throw CString("Image vide. Aucun PNG de créer");
    try {
        // The cast comes first so that the product is formed in size_t: 30000 x 30000 x 3 is 2.7
        // billion, too large for a 32-bit int.
        m_pixels.assign(rows, rows + static_cast<std::size_t>(width) * height * 3);
    } catch (const std::bad_alloc&) {
        throw CString("Erreur de memoire pour l'image");
    }
    m_width = width;
    m_height = height;
    m_channels = 3;
}

void PngWriter::SetAlpha(const BYTE* alpha, int width, int height, int depth)
{
    // The channel test covers two cases: 0 means no image yet, 4 means alpha is already merged, so
    // a second plane is ignored until SetImage runs again.
    if (!alpha || m_channels != 3 || width != m_width || height != m_height || depth != 8) return;
    // Built apart from m_pixels, so a failed allocation leaves the three-channel image intact.
    std::vector<BYTE> merged;
    try {
        merged.resize(static_cast<std::size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        throw CString("Erreur de memoire pour l'image apres le alpha");
    }
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < n; ++i) {
        // Pixel 2, for example, is read from bytes 6 to 8 and written to bytes 8 to 11, the last
        // being its alpha.
        merged[4 * i] = m_pixels[3 * i];
        merged[4 * i + 1] = m_pixels[3 * i + 1];
        merged[4 * i + 2] = m_pixels[3 * i + 2];
        merged[4 * i + 3] = alpha[i];
    }
    m_pixels = std::move(merged);
    m_channels = 4;
}

std::vector<BYTE> PngWriter::Encode() const
{
    if (m_channels == 0) throw CString("Image vide. Aucun PNG de créer");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (!png) throw CString("Erreur de memoire pour le PNG");
    png_infop info = png_create_info_struct(png);
    // Both vectors are declared before setjmp, so they still exist after a jump and the throw
    // below destroys them.
    std::vector<BYTE> out;
    std::vector<png_text> texts;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        throw CString("Erreur lors de l'ecriture du PNG");
    }
    png_set_write_fn(png, &out, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                 m_channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const std::pair<const char*, const CString*> keyed[] = {
        {"Title", &m_title},         {"Author", &m_author},         {"Description", &m_description},
        {"Copyright", &m_copyright}, {"Software", &m_software},     {"Disclaimer", &m_disclaimer},
        {"Warning", &m_warning},     {"Source", &m_source},         {"Comment", &m_comment}};
    for (const auto& [key, value] : keyed) {
        if (value->IsEmpty()) continue;
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<png_charp>(key);
        // Only the pointer is stored, so the member strings must stay unchanged until png_set_text
        // has run.
        t.text = const_cast<png_charp>(value->GetString());
        t.text_length = static_cast<std::size_t>(value->GetLength());
        texts.push_back(t);
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // Rows are packed without padding: 101 pixels with alpha take 404 bytes.
    const std::size_t stride = static_cast<std::size_t>(m_width) * m_channels;
    for (int y = 0; y < m_height; ++y)
        png_write_row(png, const_cast<png_bytep>(m_pixels.data() + stride * static_cast<std::size_t>(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PngWriter::WriteFile(const CString& path)
{
    const std::vector<BYTE> bytes = Encode();
    try {
        WriteFileAtomically(PathFromCString(path), [&](CFile& f) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                // Pieces of at most 1 GiB keep the length within UINT; 2.5 GiB goes out as 1, 1
                // and 0.5.
                const UINT chunk = static_cast<UINT>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
                f.Write(bytes.data() + done, chunk);
                done += chunk;
            }
        });
    } catch (const CException&) {
        CString msg;
        msg.Format(LoadStringId(IDS_PNG_WRITE_FAILED).GetString(), path.GetString());
        throw msg;
    }
}
