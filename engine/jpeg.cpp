/*
 * Decodes a JPEG held in memory into an OBitmap through libjpeg. JpegMemorySource installs a
 * source manager whose callbacks copy the stream into a fixed buffer one chunk at a time.
 * JpegErrorExit turns the library's fatal errors into a longjmp back to LoadJpeg's setjmp, where
 * the decompressor is destroyed and 0 is returned. LoadJpeg asks for RGB output, refuses pictures
 * over kMaxClipPictureSide, and copies each scanline into the bitmap with red and blue swapped.
 */
#include "engine/jpeg.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

#include "engine/bitmap.h"

namespace {
constexpr int kRgbComponents = 3;

JpegSourceRecord* SourceOf(j_decompress_ptr cinfo) {
  return reinterpret_cast<JpegSourceRecord*>(cinfo->src);
}

// libjpeg gives red, green, blue; our pictures hold blue, green, red.
void CopySwappingRedBlue(unsigned char* to, const JSAMPLE* from, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    to += kRgbComponents;
    from += kRgbComponents;
  }
}
}  // namespace

int JpegMemorySource(j_decompress_ptr cinfo, const unsigned char* stream, int length) {
  // The record and its buffer come from the permanent pool, so they are allocated once per
  // decompressor and freed with it; a second call reuses them and only resets the stream.
  if (cinfo->src == nullptr) {
    auto* record = static_cast<JpegSourceRecord*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSourceRecord)));
    record->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegSourceBufferSize));
    cinfo->src = &record->manager;
  }
  JpegSourceRecord* record = SourceOf(cinfo);
  record->manager.init_source = JpegSourceInit;
  record->manager.fill_input_buffer = JpegSourceFill;
  record->manager.skip_input_data = JpegSourceSkip;
  record->manager.resync_to_restart = jpeg_resync_to_restart;
  record->manager.term_source = JpegSourceTerm;
  record->manager.bytes_in_buffer = 0;
  record->manager.next_input_byte = nullptr;
  record->stream = stream;
  record->length = length;
  record->position = 0;
  return length;
}

void JpegSourceInit(j_decompress_ptr cinfo) { SourceOf(cinfo)->startOfFile = true; }

boolean JpegSourceFill(j_decompress_ptr cinfo) {
  JpegSourceRecord* record = SourceOf(cinfo);
  int count = std::min(kJpegSourceBufferSize, record->length - record->position);
  if (count > 0) {
    std::memcpy(record->buffer, record->stream + record->position, count);
    record->position += count;
  } else {
    // An empty stream is a hard error: the first fill that finds nothing raises JERR_INPUT_EMPTY,
    // which ends in JpegErrorExit's jump.
    if (record->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A stream that ends early is closed with an end-of-image marker so the
    // library finishes with what it has.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    record->buffer[0] = 0xFF;
    record->buffer[1] = JPEG_EOI;
    count = 2;
  }
  record->manager.next_input_byte = record->buffer;
  record->manager.bytes_in_buffer = static_cast<std::size_t>(count);
  record->startOfFile = false;
  return TRUE;
}

void JpegSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  JpegSourceRecord* record = SourceOf(cinfo);
  // A skip past the buffered bytes drains the buffer and refills it; past the stream's end each
  // fill yields the two-byte end marker, so the loop still ends.
  while (count > static_cast<long>(record->manager.bytes_in_buffer)) {
    count -= static_cast<long>(record->manager.bytes_in_buffer);
    JpegSourceFill(cinfo);
  }
  record->manager.next_input_byte += count;
  record->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegSourceTerm(j_decompress_ptr /*cinfo*/) {}

void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  // The message is written out before the jump, because LoadJpeg only sees a return of 0.
  std::longjmp(reinterpret_cast<JpegErrorRecord*>(cinfo->err)->jump, 1);
}

// Nothing with a destructor may live in this frame: JpegErrorExit jumps back
// into it with longjmp.
int OBitmap::LoadJpeg(const unsigned char* stream, int length) {
  jpeg_decompress_struct cinfo;
  // Zeroing leaves cinfo.src null, which JpegMemorySource takes as its sign to allocate a fresh
  // record.
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrorRecord error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  JpegMemorySource(&cinfo, stream, length);
  jpeg_read_header(&cinfo, TRUE);
  // Grey streams are expanded to RGB by the library; what it cannot turn into
  // three components (CMYK) fails in jpeg_start_decompress or the test below.
  cinfo.out_color_space = JCS_RGB;
  // The size comes from the header, so an oversized picture is refused before any pixel memory is
  // allocated.
  if (cinfo.image_width > kMaxClipPictureSide || cinfo.image_height > kMaxClipPictureSide) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_start_decompress(&cinfo);
  // Anything other than three output components is refused, because CopySwappingRedBlue reads
  // exactly three bytes per pixel.
  if (cinfo.output_components != kRgbComponents ||
      !Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), -1)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // One row buffer in the image pool, freed by jpeg_finish_decompress or jpeg_destroy_decompress.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                              JPOOL_IMAGE,
                                              cinfo.output_width * kRgbComponents, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    // Our source never suspends, so every call delivers its row.
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return 0;
    }
    CopySwappingRedBlue(Row(y), row[0], cinfo.output_width);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 1;
}
