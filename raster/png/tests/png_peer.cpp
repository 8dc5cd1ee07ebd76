/*
 * Takes PNG bytes apart by two independent routes, so that a test can compare them with what it
 * put in. One route walks the chunks, joins the IDAT data and inflates it to the filtered rows;
 * the other hands the whole file to libpng and returns pixels and texts. Failures come back as
 * values: a short chunk list, false, or ok left false with a message. The rest supplies repeatable
 * input bytes and empty output folders.
 */
#include "png_peer.h"

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>
#include <zlib.h>

std::vector<PngChunk> ReadChunks(const std::vector<unsigned char>& file)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<PngChunk> out;
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return out;
    std::size_t at = 8;
    // 12 bytes is the smallest chunk: length, type and CRC without data. A chunk that runs past
    // the end stops the walk and the ones before it are still returned, so callers have to check
    // the count.
    while (at + 12 <= file.size()) {
        const std::uint32_t len = (std::uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (at + 12 + len > file.size()) break;
        PngChunk c;
        c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        c.data.assign(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + len));
        const std::size_t end = at + 8 + len;
        const std::uint32_t stored =
            (std::uint32_t(file[end]) << 24) | (file[end + 1] << 16) | (file[end + 2] << 8) | file[end + 3];
        // The CRC covers type and data but not the length field, hence the start at + 4 and the
        // size 4 + len.
        c.crcOk = ::crc32(0, &file[at + 4], 4 + len) == stored;
        out.push_back(std::move(c));
        at = end + 4;
    }
    return out;
}

std::vector<unsigned char> JoinedIdat(const std::vector<PngChunk>& chunks)
{
    std::vector<unsigned char> out;
    for (const PngChunk& c : chunks)
        if (c.type == "IDAT") out.insert(out.end(), c.data.begin(), c.data.end());
    return out;
}

bool Inflate(const std::vector<unsigned char>& stream, std::vector<unsigned char>& out, std::string* error)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    unsigned char buffer[65536];
    int rc;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (rc == Z_OK);
    // Bytes left over behind the end of the stream count as a failure too, as does a truncated
    // stream, where inflate stops with Z_BUF_ERROR.
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0;
    if (!ok && error) *error = z.msg ? z.msg : "inflate stopped with " + std::to_string(rc);
    inflateEnd(&z);
    return ok;
}

namespace {

struct Reader {
    const std::vector<unsigned char>* file;
    std::size_t at;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->at + n > r->file->size()) png_error(png, "read past the end");
    std::memcpy(data, r->file->data() + r->at, n);
    r->at += n;
}

// Carries the message over the longjmp to the setjmp branch of DecodeWithLibpng; libpng requires
// that its error handler does not return.
std::string g_lastError;
void OnError(png_structp png, png_const_charp message)
{
    g_lastError = message;
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

DecodedPng DecodeWithLibpng(const std::vector<unsigned char>& file)
{
    DecodedPng d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        d.ok = false;
        d.error = g_lastError;
        png_destroy_read_struct(&png, &info, nullptr);
        return d;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.colourType = png_get_color_type(png, info);
    d.bitDepth = png_get_bit_depth(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    d.pixels.assign(stride * static_cast<std::size_t>(d.height), 0);
    rows.resize(static_cast<std::size_t>(d.height));
    for (int y = 0; y < d.height; ++y) rows[static_cast<std::size_t>(y)] = d.pixels.data() + stride * static_cast<std::size_t>(y);
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_textp texts = nullptr;
    // The text pointers belong to info, so the strings are copied before png_destroy_read_struct
    // frees them.
    const int n = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < n; ++i) d.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = true;
    return d;
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path ScratchDir(const std::string& name)
{
    const auto dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<unsigned char> NoiseBytes(std::size_t n, std::uint32_t seed)
{
    std::vector<unsigned char> out(n);
    // A xorshift state of 0 would stay 0 for ever, so seed 0 gives the same bytes as seed 1.
    std::uint32_t x = seed ? seed : 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}
