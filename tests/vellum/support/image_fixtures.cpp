/*
 * Builds PNG bytes for decoder tests and keeps them on disk for the length of a test. EncodePng
 * filters each row against its predictor and deflates the rows with zlib. It then writes the
 * signature, the header, any extra chunks, the image data split into IDAT chunks and an optional
 * end chunk, each ending in its CRC. The file classes write the bytes when built and delete the
 * file when destroyed.
 */
#include "tests/vellum/support/image_fixtures.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// Most significant byte first, as PNG stores lengths and sizes: 13 gives 00 00 00 0D.
void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, but the CRC covers type and data together, hence body; only
// the first four characters of type are read.
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The predictor of a filter type, from the unfiltered bytes left (a), above (b) and above-left (c).
int Predict(uint8_t filter, int a, int b, int c) {
  // Filter 0 and any unknown type predict 0, so the row goes out unchanged under whatever type
  // byte was asked for. Paeth example: a=10, b=20, c=15 gives p=15 and distances 5, 5 and 0, so c
  // wins.
  switch (filter) {
    case 1:
      return a;
    case 2:
      return b;
    case 3:
      return (a + b) / 2;
    case 4: {
      const int p = a + b - c;
      const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default:
      return 0;
  }
}

// Grey (0), palette (3) and unknown types count one sample per pixel.
size_t ChannelsOf(uint8_t colour_type) {
  switch (colour_type) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

std::string EncodePng(const PngFile& file) {
  // Sub-byte pixels still step one whole byte back for the left neighbour. Grey at depth 1 and
  // width 10 gives bpp 1 and row_bytes 2; RGBA at 8 bits and width 3 gives bpp 4 and row_bytes 12.
  const size_t bits = ChannelsOf(file.colour_type) * file.bit_depth;
  const size_t bpp = bits < 8 ? 1 : bits / 8;
  const size_t row_bytes = (file.width * bits + 7) / 8;
  std::string raw;
  for (size_t y = 0; y < file.height; ++y) {
    // Filters repeat over the rows: {1, 4} puts 1 on rows 0, 2 and 4 and puts 4 on rows 1 and 3.
    const uint8_t filter = file.filters.empty() ? 0 : file.filters[y % file.filters.size()];
    raw += static_cast<char>(filter);
    for (size_t i = 0; i < row_bytes; ++i) {
      // Neighbours come from the unfiltered samples, which must hold height times row_bytes bytes.
      auto sample = [&](size_t row, size_t at) { return static_cast<uint8_t>(file.samples[row * row_bytes + at]); };
      const int a = i >= bpp ? sample(y, i - bpp) : 0;
      const int b = y > 0 ? sample(y - 1, i) : 0;
      const int c = i >= bpp && y > 0 ? sample(y - 1, i - bpp) : 0;
      // The difference is kept modulo 256 by the cast: sample 5 predicted as 10 writes 0xFB.
      raw += static_cast<char>(sample(y, i) - Predict(filter, a, b, c));
    }
  }
  // compress shrinks packed_size from this bound to the bytes it wrote, and the resize trims the
  // buffer to that size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packed_size);

  std::string header;
  PutBig32(header, file.width);
  PutBig32(header, file.height);
  header += static_cast<char>(file.bit_depth);
  header += static_cast<char>(file.colour_type);
  header += std::string(2, '\0');  // deflate, adaptive filtering
  header += static_cast<char>(file.interlace);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  for (const auto& extra : file.extra_chunks) Chunk(png, extra.first.c_str(), extra.second);
  // With 100 packed bytes and a limit of 30, this writes four IDAT chunks of 30, 30, 30 and 10
  // bytes.
  const size_t step = file.data_chunk_bytes == 0 ? packed.size() : file.data_chunk_bytes;
  for (size_t at = 0; at < packed.size(); at += step) Chunk(png, "IDAT", packed.substr(at, step));
  if (file.end_chunk) Chunk(png, "IEND", "");
  return png;
}

std::string EncodePng(int width, int height, const std::vector<Rgba>& pixels) {
  PngFile file;
  file.width = static_cast<uint32_t>(width);
  file.height = static_cast<uint32_t>(height);
  for (const Rgba& p : pixels) file.samples += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
  return EncodePng(file);
}

namespace {

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
}

std::vector<Rgba> PixelsOf(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(colour(x, y));
  }
  return pixels;
}

}  // namespace

SolidPng::SolidPng(const wchar_t* name, int width, int height, Rgba colour) : name_(name) {
  WriteBytes(name_,
             EncodePng(width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, colour)));
}

SolidPng::~SolidPng() { DeleteFileW(name_.c_str()); }

// For process 1234 and the name a.png, the path is the temp folder followed by lumavex_1234_a.png.
TempFile::TempFile(const wchar_t* name, const std::string& bytes) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  path_ = std::wstring(folder) + L"lumavex_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
  WriteBytes(path_, bytes);
}

TempFile::~TempFile() { ::DeleteFileW(path_.c_str()); }

TempPng::TempPng(const wchar_t* name, int width, int height, const std::vector<Rgba>& pixels)
    : file_(name, EncodePng(width, height, pixels)) {}

TempPng::TempPng(const wchar_t* name, int width, int height,
                 const std::function<Rgba(int x, int y)>& colour)
    : TempPng(name, width, height, PixelsOf(width, height, colour)) {}

}  // namespace testing_support
