// Decoding an 800 x 600 enciphered JPEG clip picture from memory (decipher,
// then OBitmap::LoadJpeg through our memory source) beside libjpeg's own
// memory source decoding the same stream into a plain buffer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/bitmap.h"
#include "engine/cipher.h"
#include "engine/settings.h"
#include "tools/clip_writer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kQuality = 90;
// 480,000 pixels per decode, the figure behind the pixels counter and the MP/s line.
constexpr double kPixels = double{kWidth} * kHeight;

// A picture like the game's backgrounds: smooth shading with some detail.
const std::vector<unsigned char>& PlainStream() {
  // The function-local static is built on the first call, before any timed loop, and is shared by
  // all three benchmarks and main. Red ramps across the width, green runs down the height plus a
  // ripple of 0 to 48 in steps of 6, and blue stays within 120 to 183.
  static const std::vector<unsigned char> stream = [] {
    std::vector<unsigned char> rgb;
    // Three bytes per pixel, 1,440,000 in all, reserved so the push_back calls never reallocate.
    rgb.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int ripple = ((x / 7 + y / 5) % 9) * 6;
        rgb.push_back(static_cast<unsigned char>(x * 255 / kWidth));
        rgb.push_back(static_cast<unsigned char>((y * 200 / kHeight + ripple) & 0xFF));
        rgb.push_back(static_cast<unsigned char>(((x ^ y) & 0x3F) + 120));
      }
    }
    return CompressJpeg(rgb.data(), kWidth, kHeight, 3, kQuality);
  }();
  return stream;
}

const std::vector<unsigned char>& CodedStream() {
  // Enciphered once with the clip-picture key. The output gets one spare block and is then cut to
  // the length EncryptBuffer returns.
  static const std::vector<unsigned char> coded = [] {
    const std::vector<unsigned char>& plain = PlainStream();
    std::vector<unsigned char> out(plain.size() + kCipherBlockSize);
    const int length = EncryptBuffer(kCipherModeDes, plain.data(), static_cast<int>(plain.size()),
                                     out.data(), static_cast<int>(out.size()), kClipPictureKey,
                                     kCipherKeyLength);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }();
  return coded;
}

void SetPixelRate(benchmark::State& state) {
  state.counters["pixels"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// What the clip reader does for one JPEG image.
void BM_ClipDecode(benchmark::State& state) {
  const std::vector<unsigned char>& coded = CodedStream();
  const int codedLength = static_cast<int>(coded.size());
  // Ten bytes more than the coded stream. LoadJpeg is given the deciphered length, not this size.
  std::vector<unsigned char> plain(coded.size() + 10);
  OBitmap picture;
  for (auto _ : state) {
    const int length =
        DecryptBuffer(kCipherModeDes, coded.data(), codedLength, plain.data(),
                      static_cast<int>(plain.size()), kClipPictureKey, kCipherKeyLength);
    // LoadJpeg reports success as 1; any other result marks the benchmark as failed.
    if (picture.LoadJpeg(plain.data(), length) != 1) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(picture.pixels->pixels);
  }
  SetPixelRate(state);
}

// The decoder alone, without deciphering.
void BM_JpegLoad(benchmark::State& state) {
  const std::vector<unsigned char>& stream = PlainStream();
  OBitmap picture;
  for (auto _ : state) {
    if (picture.LoadJpeg(stream.data(), static_cast<int>(stream.size())) != 1) {
      state.SkipWithError("decode failed");
    }
    benchmark::DoNotOptimize(picture.pixels->pixels);
  }
  SetPixelRate(state);
}

// libjpeg on its own: its memory source, default output, rows into a buffer.
void BM_LibjpegDecode(benchmark::State& state) {
  const std::vector<unsigned char>& stream = PlainStream();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    // Set up and torn down in each iteration, so the library's per-image setup is part of the
    // timed decode.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t rowBytes = std::size_t{cinfo.output_width} * cinfo.output_components;
    while (cinfo.output_scanline < cinfo.output_height) {
      // One row per call, each written at its own offset: row n starts rowBytes * n bytes into the
      // buffer, which is 2400 * n for 800 three-component pixels.
      JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
  SetPixelRate(state);
}

// None of these has repetitions, so the reporter sees only iteration runs for them.
BENCHMARK(BM_ClipDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

// Turns a reported adjusted time back into seconds: 12.5 in kMillisecond becomes 0.0125, and
// kSecond falls through to 1.
double UnitsPerSecond(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return 1e9;
    case benchmark::kMicrosecond: return 1e6;
    case benchmark::kMillisecond: return 1e3;
    case benchmark::kSecond: break;
  }
  return 1;
}

// Keeps each benchmark's seconds per decode for the ratio lines.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Runs that failed or never iterated are left out, so their entry stays missing and main
      // reads 0 for them.
      if (run.error_occurred || run.iterations <= 0) continue;
      // With repetitions the median stands for the benchmark; it comes last.
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      // For a plain run the accumulated real time is already in seconds, so dividing by the
      // iteration count gives seconds per decode.
      const double perRun = run.real_accumulated_time / static_cast<double>(run.iterations);
      seconds[run.run_name.function_name] = aggregate ? run.GetAdjustedRealTime() /
                                                            UnitsPerSecond(run.time_unit)
                                                      : perRun;
    }
    // The times are recorded first; the usual table is then printed unchanged.
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] inserts 0 for a benchmark that never recorded a time, and the check below turns
  // that into exit code 1.
  const double clip = reporter.seconds["BM_ClipDecode"];
  const double load = reporter.seconds["BM_JpegLoad"];
  const double library = reporter.seconds["BM_LibjpegDecode"];
  if (clip <= 0 || load <= 0 || library <= 0) return 1;
  std::printf("stream %zu bytes, %d x %d pixels\n", PlainStream().size(), kWidth, kHeight);
  // Pixels per second divided by a million: a 4 ms decode gives 480000 / 0.004 / 1e6 = 120 MP/s.
  std::printf("clip_decode %.1f MP/s, jpeg_load %.1f MP/s, libjpeg_decode %.1f MP/s\n",
              kPixels / clip / 1e6, kPixels / load / 1e6, kPixels / library / 1e6);
  std::printf("ratios are of times per decode: above 1 is slower than libjpeg alone\n");
  std::printf("ratio jpeg_load/libjpeg_decode = %.2f\n", load / library);
  std::printf("ratio clip_decode/libjpeg_decode = %.2f\n", clip / library);
  return 0;
}
