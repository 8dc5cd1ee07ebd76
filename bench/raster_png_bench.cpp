// Writing a 2000 x 2000 photo-like picture (smooth shading with sensor-like
// noise) as a PNG file with the program's own encoder, and, for scale,
// libpng writing the same rows at its default settings. Each run reports the
// file size (file_KB) and its share of the raw pixels (ratio_pct).

#include <benchmark/benchmark.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file.h"
#include "platform/strings.h"
#include "raster/png/png_writer.h"

namespace {

// Times two PNG writers on one shared picture, which is built on first use and then only read.
// Each case fetches the pixels, rewrites the same temporary file in every iteration, and after the
// loop hands its size to the reporting function. The file is deleted only after that, since its
// size is read from disk.
constexpr int kSide = 2000;

// Rows lie top to bottom without padding, 2000 * 2000 * 3 = 12,000,000 bytes. The fixed seed gives
// both cases the same bytes in every run.
const std::vector<BYTE>& Photo()
{
    static const std::vector<BYTE> pixels = [] {
        std::vector<BYTE> p(static_cast<std::size_t>(kSide) * kSide * 3);
        std::uint32_t x = 12345;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                for (int ch = 0; ch < 3; ++ch) {
                    // A xorshift step: the state must start nonzero, because zero would stay zero.
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    const double shade = 128 + 60 * std::sin(c * 0.004 * (ch + 1)) * std::cos(r * 0.003 + ch) +
                                         40 * std::sin((c + r) * 0.01);
                    // The shade lies within 128 ± 100 and the top three bits add -4 to 3, so v
                    // stays within 24 to 231 and the clamp below is only a guard.
                    const int v = static_cast<int>(shade) + static_cast<int>(x >> 29) - 4;
                    p[(static_cast<std::size_t>(r) * kSide + c) * 3 + ch] = static_cast<BYTE>(std::clamp(v, 0, 255));
                }
        return p;
    }();
    return pixels;
}

std::filesystem::path Target(const char* name) { return std::filesystem::temp_directory_path() / name; }

void Report(benchmark::State& state, std::uintmax_t size)
{
    const double raw = static_cast<double>(Photo().size());
    state.counters["file_KB"] = static_cast<double>(size) / 1024.0;
    state.counters["ratio_pct"] = 100.0 * static_cast<double>(size) / raw;
    // Throughput counts raw pixel bytes, not file bytes, so a better ratio does not lower it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(raw));
}

void BM_OwnEncoderWritesPhoto(benchmark::State& state)
{
    // Fetched before the loop to keep building the picture out of the timing.
    const auto& px = Photo();
    const auto path = Target("pavrino_bench_own.png");
    for (auto _ : state) {
        PngWriter writer;
        writer.SetImage(px.data(), kSide, kSide, 24);
        writer.m_software = "Pavrino";
        if (!writer.Write(CStringFromPath(path))) state.SkipWithError("not written");
    }
    Report(state, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_OwnEncoderWritesPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibpngWritesPhoto(benchmark::State& state)
{
    const auto& px = Photo();
    const auto path = Target("pavrino_bench_libpng.png");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Row r starts at byte r * 6000.
        for (int r = 0; r < kSide; ++r)
            png_write_row(png, const_cast<png_bytep>(px.data() + static_cast<std::size_t>(r) * kSide * 3));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        // Closing flushes the buffered bytes within the timed work, so the size read later is
        // complete.
        std::fclose(f);
    }
    Report(state, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LibpngWritesPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
