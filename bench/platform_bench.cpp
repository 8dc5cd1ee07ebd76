// Archive throughput: one million doubles and 100,000 strings, written to and
// read back from memory. Bytes per second are reported for each direction.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/file.h"

namespace {

// Encodes one fixed stream (a count, the doubles, a count, the strings) and decodes it again from
// a raw block, a CMemFile and a disk file. WriteAll sets that order and the three readers repeat
// it by hand, so a change to the layout has to be made in all four places. The readers get their
// input from MakeStream before timing starts. What they decode is summed and handed to
// DoNotOptimize, because otherwise the compiler could drop the loops.
constexpr int kDoubles = 1000000;
constexpr int kStrings = 100000;

// The content depends on i alone, so the stream is the same in each run: i = 299 gives 299 times
// 'n' (299 % 26 = 13), and i = 300 starts again with an empty string.
std::vector<CString> MakeStrings() {
  std::vector<CString> out;
  out.reserve(kStrings);
  for (int i = 0; i < kStrings; ++i) {
    // Lengths from 0 to 299: both the one-byte and the word length prefix.
    out.emplace_back(std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26)));
  }
  return out;
}

void WriteAll(CArchive& ar, const std::vector<CString>& strings) {
  ar.WriteCount(kDoubles);
  for (int i = 0; i < kDoubles; ++i) ar << (i * 0.5);
  ar.WriteCount(kStrings);
  for (const CString& s : strings) ar << s;
}

std::vector<BYTE> MakeStream() {
  const auto strings = MakeStrings();
  CMemFile mf;
  CArchive ar(&mf, CArchive::store);
  WriteAll(ar, strings);
  // Closed before Detach, so that whatever the archive still buffers is in the file when its bytes
  // are taken.
  ar.Close();
  return mf.Detach();
}

void BM_ArchiveWrite(benchmark::State& state) {
  const auto strings = MakeStrings();
  std::size_t bytes = 0;
  CMemFile mf;  // reused, so the figure is the encoding and not fresh pages
  for (auto _ : state) {
    // Without these two calls a round would write on behind the previous one, and GetLength would
    // count both.
    mf.SetLength(0);
    mf.SeekToBegin();
    CArchive ar(&mf, CArchive::store);
    WriteAll(ar, strings);
    ar.Close();
    bytes = static_cast<std::size_t>(mf.GetLength());
    benchmark::DoNotOptimize(mf.Data().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveReadMemory(benchmark::State& state) {
  const auto stream = MakeStream();
  for (auto _ : state) {
    CArchive ar(stream.data(), stream.size());
    double sum = 0;
    const ULONGLONG nd = ar.ReadCount();
    ar.CheckCount(nd, sizeof(double));
    for (ULONGLONG i = 0; i < nd; ++i) {
      double d;
      ar >> d;
      sum += d;
    }
    const ULONGLONG ns = ar.ReadCount();
    // The second argument is the least one item can take in the stream: 8 bytes for a double, but
    // 1 for a string, as an empty one still has its length byte.
    ar.CheckCount(ns, 1);
    std::size_t chars = 0;
    for (ULONGLONG i = 0; i < ns; ++i) {
      CString s;
      ar >> s;
      chars += static_cast<std::size_t>(s.GetLength());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ArchiveReadMemory)->Unit(benchmark::kMillisecond);

// The same through a CMemFile, as the document loader reads a file.
void BM_ArchiveReadFile(benchmark::State& state) {
  const auto stream = MakeStream();
  for (auto _ : state) {
    // A round reads the file to the end of the data, so the next one needs a fresh file and
    // archive; building them is part of the measured time.
    CMemFile mf(stream);
    CArchive ar(&mf, CArchive::load);
    double sum = 0;
    const ULONGLONG nd = ar.ReadCount();
    for (ULONGLONG i = 0; i < nd; ++i) {
      double d;
      ar >> d;
      sum += d;
    }
    const ULONGLONG ns = ar.ReadCount();
    std::size_t chars = 0;
    for (ULONGLONG i = 0; i < ns; ++i) {
      CString s;
      ar >> s;
      chars += static_cast<std::size_t>(s.GetLength());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ArchiveReadFile)->Unit(benchmark::kMillisecond);

// From a file on disk (in the page cache after the first round).
void BM_ArchiveReadDiskFile(benchmark::State& state) {
  const auto stream = MakeStream();
  const auto path = std::filesystem::temp_directory_path() / "pavrino_archive_bench.bin";
  {
    // The inner block ends the writer's life before the timed loop opens the same path for
    // reading.
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.Write(stream.data(), static_cast<UINT>(stream.size()));
  }
  for (auto _ : state) {
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    double sum = 0;
    const ULONGLONG nd = ar.ReadCount();
    for (ULONGLONG i = 0; i < nd; ++i) {
      double d;
      ar >> d;
      sum += d;
    }
    const ULONGLONG ns = ar.ReadCount();
    std::size_t chars = 0;
    for (ULONGLONG i = 0; i < ns; ++i) {
      CString s;
      ar >> s;
      chars += static_cast<std::size_t>(s.GetLength());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ArchiveReadDiskFile)->Unit(benchmark::kMillisecond);

}  // namespace
