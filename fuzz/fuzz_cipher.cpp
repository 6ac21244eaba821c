// Enciphered bytes from outside: decipher them as a buffer and load them as a
// file. Enciphering the input and deciphering it again must give it back.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"

namespace {

// One scratch file for the whole run, removed at exit.
struct ScratchFile {
  // mkstemp overwrites the trailing XXXXXX of this buffer in place with a unique name, so the
  // string must keep that pattern and stay writable.
  std::string path = "/tmp/plk_fuzz_cipher_XXXXXX";
  ScratchFile() {
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~ScratchFile() { std::remove(path.c_str()); }
};

// The function-local static creates the scratch file on the first call only; its destructor
// deletes the file when the program exits.
const std::string& ScratchPath() {
  static const ScratchFile file;
  return file.path;
}

void CheckRoundTrip(const std::uint8_t* data, int size) {
  std::vector<unsigned char> cipher(size + kCipherBlockSize);
  const int cipherLength = EncryptBuffer(kCipherModeDes, data, size, cipher.data(),
                                         static_cast<int>(cipher.size()), kSaveFileKey,
                                         kCipherKeyLength);
  // The plain buffer holds cipherLength bytes, as many as were enciphered.
  std::vector<unsigned char> plain(cipherLength);
  const int plainLength = DecryptBuffer(kCipherModeDes, cipher.data(), cipherLength, plain.data(),
                                        cipherLength, kSaveFileKey, kCipherKeyLength);
  // The deciphered text must have exactly the input's length and bytes; any difference aborts,
  // which the fuzzer reports as a crash.
  if (plainLength != size || !std::equal(data, data + size, plain.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int length = static_cast<int>(size);
  std::vector<unsigned char> out(size + kCipherBlockSize);
  // Arbitrary bytes are deciphered with the clip picture key; the result is ignored, and the call
  // only has to finish without fault.
  DecryptBuffer(kCipherModeDes, data, length, out.data(), static_cast<int>(out.size()),
                kClipPictureKey, kCipherKeyLength);
  CheckRoundTrip(data, length);

  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file) std::abort();
  // Empty input writes nothing, and the file, truncated by "wb", stays empty.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  // The marker text tests a rule: a load that fails must leave the text unchanged, so a failure
  // that changed it aborts.
  std::string text = "unchanged";
  if (!LoadEncryptedFile(ScratchPath(), text, kResourceConfigKey, kCipherKeyLength) &&
      text != "unchanged")
    std::abort();
  return 0;
}
