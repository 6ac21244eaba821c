#pragma once
// Decoding the JPEG-coded pictures of clip files from memory with libjpeg (the
// version 6.2 interface): our own source manager over a byte buffer, and an
// error exit that jumps back into OBitmap::LoadJpeg instead of ending the
// program. OBitmap::LoadJpeg itself is declared with OBitmap.

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

// Bytes the memory source hands to the library per fill.
inline constexpr int kJpegSourceBufferSize = 4096;
// Largest width or height a clip picture may have. Nothing the program shows
// comes close; a stream or header claiming more is refused before anything of
// that size is allocated.
inline constexpr int kMaxClipPictureSide = 4096;

// The source record: the library's fields first, so the library's pointer to
// them is a pointer to the whole record.
struct JpegSourceRecord {
  jpeg_source_mgr manager;
  JOCTET* buffer;  // kJpegSourceBufferSize bytes
  bool startOfFile;
  int length;
  const JOCTET* stream;
  int position;
};

// The library's standard error manager followed by where JpegErrorExit jumps.
struct JpegErrorRecord {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Installs the memory source on a created decompression object; returns length.
int JpegMemorySource(j_decompress_ptr cinfo, const unsigned char* stream, int length);
void JpegSourceInit(j_decompress_ptr cinfo);
boolean JpegSourceFill(j_decompress_ptr cinfo);
void JpegSourceSkip(j_decompress_ptr cinfo, long count);
void JpegSourceTerm(j_decompress_ptr cinfo);
// The error_exit of a JpegErrorRecord: prints the library's message to the
// standard error stream, then jumps back to the record's context.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);
