// Reading back what the PNG writer produced with the real peers: libpng for
// whole files, zlib for the compressed stream, and a plain walk over the
// chunks to see their order and sizes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct PngChunk {
    std::string type;
    std::vector<unsigned char> data;
    bool crcOk = false;
};

// The chunks after the signature; empty when the signature is wrong.
std::vector<PngChunk> ReadChunks(const std::vector<unsigned char>& file);
// The IDAT chunks' data joined: the zlib stream.
std::vector<unsigned char> JoinedIdat(const std::vector<PngChunk>& chunks);
// zlib's inflate of a whole zlib stream (header and Adler-32 checked); false
// when zlib refuses it.
bool Inflate(const std::vector<unsigned char>& stream, std::vector<unsigned char>& out, std::string* error = nullptr);

struct DecodedPng {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, colourType = -1, bitDepth = 0;
    std::vector<unsigned char> pixels;  // rows top first, 3 or 4 bytes a pixel
    std::vector<std::pair<std::string, std::string>> texts;
};
// libpng's reading of a PNG file held in memory.
DecodedPng DecodeWithLibpng(const std::vector<unsigned char>& file);

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path);
std::filesystem::path ScratchDir(const std::string& name);

// Deterministic pseudo-random bytes.
std::vector<unsigned char> NoiseBytes(std::size_t n, std::uint32_t seed);
