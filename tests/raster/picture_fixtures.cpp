/*
 * Builds picture files in memory as byte vectors for tests to read back. The little-endian formats
 * go through CByteWriter, whose appending calls return the writer so that fields chain in file
 * order, while PNG goes through libpng with a callback that appends to the output vector. A
 * layered picture is a header followed by its records in the order given. WritePictureArchive
 * packs finished byte vectors into an archive file in a temporary folder.
 */
#include "picture_fixtures.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

#include "foundation/pack_archive.h"
#include "tools/pack_writer/pack_writer.h"

namespace picture_fixtures {

// The cast keeps the low eight bits, so 0x1FF is written as 0xFF.
CByteWriter& CByteWriter::U8(unsigned value) {
  m_bytes.push_back(static_cast<unsigned char>(value));
  return *this;
}

CByteWriter& CByteWriter::U16(unsigned value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }

CByteWriter& CByteWriter::U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }

CByteWriter& CByteWriter::Text(const std::string& text) {
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  return *this;
}

CByteWriter& CByteWriter::Raw(const Bytes& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

CByteWriter& CByteWriter::Zeros(std::size_t count) {
  m_bytes.insert(m_bytes.end(), count, 0);
  return *this;
}

// Replaces four bytes in place without growing the buffer; at() throws std::out_of_range if the
// field runs past the end.
void CByteWriter::PatchU32(std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

namespace {

// libpng hands over the output in pieces; the io pointer is the vector given to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void FlushNothing(png_structp) {}

void PutBigEndian(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

}  // namespace

Bytes MakePng(const SPngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  for (const Bytes& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // libpng reports errors by jumping back here with a non-zero value, so the structs are freed
  // before the failure becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Only whole triples are taken: 7 palette bytes give 2 entries and the last byte is dropped.
  for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
    palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.transparency.empty()) {
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                 nullptr);
  }
  png_write_info(png, info);
  if (spec.interlaced) png_set_interlace_handling(png);
  // Reads spec.height row pointers, so spec.rows needs at least that many rows, each long enough
  // for the width and bit depth.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void PatchPngSize(Bytes& png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), IHDR length (4), "IHDR" (4), then width and height; the CRC covers the type
  // and the 13 data bytes.
  PutBigEndian(png.data() + 16, width);
  PutBigEndian(png.data() + 20, height);
  // The 17 bytes are the type (4) and the data (13) from offset 12, which puts the CRC at 12 + 17
  // = 29. The pixel data keeps its old size.
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  PutBigEndian(png.data() + 29, static_cast<std::uint32_t>(crc));
}

Bytes TooLargePicture(const std::string& extension) {
  // The square is 2^28 pixels, 1 GiB at four bytes each, and the side still fits TGA's 16-bit size
  // fields.
  constexpr unsigned kSide = 16384;
  if (extension == "png") {
    Bytes png = MakePng({1, 1, 2, 8, false, {Bytes(3, 0x40)}, {}, {}});
    PatchPngSize(png, kSide, kSide);
    return png;
  }
  CByteWriter out;
  if (extension == "bmp") {
    // A 24-bit bitmap's file and info headers, then one row of pixels.
    out.U16(0x4D42).U32(62).U32(0).U32(54).U32(40).I32(kSide).I32(kSide).U16(1).U16(24);
    // The headers take 14 + 40 = 54 bytes, the pixel offset given above; 8 more for two 3-byte
    // pixels padded to a multiple of four make the file size of 62.
    out.U32(0).U32(8).U32(0).U32(0).U32(0).U32(0).Raw({1, 2, 3, 4, 5, 6, 0, 0});
  } else if (extension == "tga") {
    // An uncompressed 32-bit TGA's header alone.
    out.U8(0).U8(0).U8(2).Zeros(9).U16(kSide).U16(kSide).U8(32).U8(0);
  } else {
    throw std::invalid_argument("no too-large picture of the format " + extension);
  }
  return out.Get();
}

std::string WritePictureArchive(const test_support::CTemporaryFolder& folder,
                                const std::string& archive, const std::vector<SMember>& members) {
  CPackWriter writer(5);
  for (const SMember& member : members) {
    const std::string bytes(member.bytes.begin(), member.bytes.end());
    // The last argument asks for compression, hence the negation for streamed members.
    writer.AddMember(member.name, bytes, !IsStreamedMember(member.name, bytes));
  }
  const std::string built = writer.Build(archive + ".dat");
  folder.Write(archive + ".dat", built);
  // Done after the write, so that an archive rebuilt under the same name is not looked up through
  // an index of its earlier contents.
  CPackArchive::ForgetIndexes();
  return (folder.Path() / archive).string();
}

// layerCount is written as given, so a test can announce more or fewer records than it appends.
CByteWriter PsxHeader(std::uint32_t layerCount, const std::string& magic, std::uint32_t version) {
  CByteWriter out;
  out.Text(magic).U32(version).U32(0x11).U32(0x22).U32(layerCount);
  return out;
}

void AppendLayer(CByteWriter& out, const SLayerSpec& layer) {
  out.U32(layer.kind).Text(layer.name).U8(0);
  out.I32(layer.rect.left).I32(layer.rect.top).I32(layer.rect.right).I32(layer.rect.bottom);
  out.Text("RESERVED").U8(layer.visible).U8(layer.opacity).U32(layer.blendMode);
  // Other kinds end here and carry no size, alpha flag or pixels.
  if (layer.kind != kPsxPictureLayer) return;
  out.U32(layer.width).U32(layer.height).U8(layer.hasAlpha);
  // The pixel count comes from the vector, not from width x height, so the two can be made to
  // disagree.
  for (std::uint32_t pixel : layer.pixels) out.U32(pixel);
}

Bytes MakePsx(const std::vector<SLayerSpec>& layers) {
  CByteWriter out = PsxHeader(static_cast<std::uint32_t>(layers.size()));
  for (const SLayerSpec& layer : layers) AppendLayer(out, layer);
  return out.Get();
}

}  // namespace picture_fixtures
