// Drives the container from the command line for the reference check (film_reference_check.py):
// writes a film from given settings and data, or reads one back and prints what the container
// answers, so that a reader and writer that share no code with it can be compared both ways.
//
//   film_probe write OUT LEVEL KEY CONTENT USERHEX DATAFILE CHUNK SLOTHEX
//   film_probe read IN KEY CHUNK DATAOUT
//   film_probe seek IN OFFSET COUNT
//   film_probe batch     lines on stdin, one answer line each:
//     md5 HEX CUTS | enc KEY HEX CUTS | dec KEY HEX CUTS | clone KEY HEX | snapshot KEY HEX |
//     state HEX16 HEX
//     read ... | seek ... (as above, the answer lines followed by "end")
//   (CUTS: comma-separated piece lengths, "-" for one piece; the rest goes in a last piece)
// KEY, USERHEX and SLOTHEX are hexadecimal, "-" for none. Results are "name=value" lines.
#include "md5.h"
#include "stream_cipher.h"
#include "veld_film.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const char* text) {
  Bytes bytes;
  if (strcmp(text, "-") == 0) return bytes;
  for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
    const char pair[3] = {text[i], text[i + 1], 0};
    bytes.push_back(uint8_t(strtoul(pair, nullptr, 16)));
  }
  return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

Bytes ReadAll(const char* path) {
  Bytes bytes;
  FILE* file = fopen(path, "rb");
  if (!file) return bytes;
  uint8_t chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(file);
  return bytes;
}

std::unique_ptr<StreamCipher> CipherFor(const char* keyHex) {
  const Bytes key = FromHex(keyHex);
  if (strcmp(keyHex, "-") == 0) return nullptr;
  return std::unique_ptr<StreamCipher>(new StreamCipher(key.data(), unsigned(key.size())));
}

int Write(char** argv) {
  const int level = atoi(argv[3]);
  const std::unique_ptr<StreamCipher> cipher = CipherFor(argv[4]);
  const int content = atoi(argv[5]);
  const Bytes user = FromHex(argv[6]);
  const Bytes data = ReadAll(argv[7]);
  // "rN": pieces of N, with a record of junk rolled back halfway and the last piece written
  // as the stream's last bytes.
  const bool rollback = argv[8][0] == 'r';
  const int chunk = atoi(argv[8] + (rollback ? 1 : 0));
  const Bytes slot = FromHex(argv[9]);

  VELDFilmC film(argv[2], VELDFilmC::kModeCreate, user.empty() ? nullptr : user.data(),
                 int(user.size()), content, cipher.get(), level, nullptr);
  printf("create=%d\n", int(film.LastError()));
  size_t at = 0;
  int written = 0;
  bool rolled = false;
  while (at < data.size()) {
    const int n = int(std::min<size_t>(size_t(chunk), data.size() - at));
    if (rollback && !rolled && at >= data.size() / 2) {
      film.MarkRollbackPoint();
      const Bytes junk(700, 0xEE);
      film.Write(junk.data(), int(junk.size()));
      printf("rollback=%d\n", film.RollBack() ? 1 : 0);
      rolled = true;
    }
    const bool last = rollback && at + size_t(n) == data.size();
    written += last ? film.WriteLast(data.data() + at, n) : film.Write(data.data() + at, n);
    at += size_t(n);
  }
  if (!slot.empty()) printf("slot=%d\n", film.WriteUserHeader(YDataC(slot.data(), int(slot.size()))) ? 1 : 0);
  printf("written=%d\ntell=%d\n", written, film.Tell());
  printf("close=%d\n", int(film.Close()));
  return 0;
}

int Read(char** argv) {
  const std::unique_ptr<StreamCipher> cipher = CipherFor(argv[3]);
  const int chunk = atoi(argv[4]);
  VELDFilmC film(argv[2], VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  printf("open=%d\ncheck=%d\n", int(film.LastError()), int(film.CheckHeader()));
  printf("level=%d\ncipher=%d\ncontent=%d\n", film.CompressionLevel(), film.CipherKind(),
         film.ContentKind());
  if (cipher) film.AttachCipher(*cipher);
  uint8_t* user = nullptr;
  int userSize = 0;
  film.GetUserBytes(&user, &userSize);
  printf("user=%s\n", userSize > 0 ? ToHex(user, size_t(userSize)).c_str() : "-");
  printf("tagA=%d\n", film.CheckHeaderTag() ? 1 : 0);
  printf("name=%d\n", film.CheckFileName(nullptr) ? 1 : 0);
  const YDataC slot = film.GetUserHeader();
  printf("slot=%s\n", ToHex(reinterpret_cast<const uint8_t*>(slot.Data()), size_t(slot.Size())).c_str());
  printf("verify=%d\n", int(film.VerifyDigest()));

  Bytes data;
  std::vector<uint8_t> piece(size_t(chunk > 0 ? chunk : 1));
  int got;
  int firstError = -1;
  // A bounded loop: a reader that never ends its stream is a fault too.
  for (int calls = 0; calls < 1 << 20 && (got = film.Read(piece.data(), chunk)) > 0; ++calls) {
    data.insert(data.end(), piece.begin(), piece.begin() + got);
  }
  firstError = int(film.LastError());
  // A second read at the end repeats the answer.
  const int again = film.Read(piece.data(), chunk);
  printf("read=%zu\nreadError=%d\nagain=%d\nagainError=%d\n", data.size(), firstError, again,
         int(film.LastError()));
  printf("tellAtEnd=%d\nprogress=%d\nversion=%d\n", film.Tell(), film.Progress(),
         VELDFilmC::FileVersion(argv[2]));
  printf("seek=%d\n", int(film.Seek(0)));
  FILE* out = fopen(argv[5], "wb");
  if (out) {
    if (!data.empty()) fwrite(data.data(), 1, data.size(), out);
    fclose(out);
  }
  printf("close=%d\n", int(film.Close()));
  return 0;
}

int Seek(char** argv) {
  VELDFilmC film(argv[2], VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  const int count = atoi(argv[4]);
  const int sought = int(film.Seek(atoll(argv[3])));
  printf("seek=%d\ntell=%d\n", sought, film.Tell());
  std::vector<uint8_t> bytes(size_t(count > 0 ? count : 1));
  int got = 0;
  while (got < count) {
    const int n = film.Read(bytes.data() + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  printf("bytes=%s\n", got > 0 ? ToHex(bytes.data(), size_t(got)).c_str() : "-");
  return 0;
}

std::vector<unsigned> Cuts(const char* text, size_t total) {
  std::vector<unsigned> pieces;
  size_t used = 0;
  if (strcmp(text, "-") != 0) {
    for (const char* p = text; *p;) {
      const unsigned n = unsigned(strtoul(p, nullptr, 10));
      if (used + n > total) break;
      pieces.push_back(n);
      used += n;
      p = strchr(p, ',');
      if (!p) break;
      ++p;
    }
  }
  pieces.push_back(unsigned(total - used));
  return pieces;
}

std::string CipherRun(bool encipher, const Bytes& key, const Bytes& in, const char* cuts) {
  StreamCipher cipher(key.data(), unsigned(key.size()));
  Bytes out(in.size() + 1);
  size_t at = 0;
  for (unsigned n : Cuts(cuts, in.size())) {
    if (encipher) cipher.Encrypt(in.data() + at, n, out.data() + at, n, 0);
    else cipher.Decrypt(in.data() + at, n, out.data() + at, n, 0);
    at += n;
  }
  return ToHex(out.data(), in.size());
}

int Batch() {
  char line[65536];
  while (fgets(line, sizeof line, stdin)) {
    char* words[6] = {};
    int count = 0;
    for (char* word = strtok(line, " \n"); word && count < 6; word = strtok(nullptr, " \n"))
      words[count++] = word;
    if (count < 2) continue;
    std::string answer = "?";
    if ((strcmp(words[0], "read") == 0 && count == 5) || (strcmp(words[0], "seek") == 0 && count == 4)) {
      char* argv[6] = {nullptr, words[0], words[1], words[2], words[3], words[4]};
      if (words[0][0] == 'r') Read(argv);
      else Seek(argv);
      answer = "end";
    } else if (strcmp(words[0], "md5") == 0 && count == 3) {
      const Bytes in = FromHex(words[1]);
      Md5Context context;
      Md5Init(&context);
      size_t at = 0;
      for (unsigned n : Cuts(words[2], in.size())) {
        Md5Update(&context, in.data() + at, n);
        at += n;
      }
      uint8_t digest[16];
      Md5Final(digest, &context);
      answer = ToHex(digest, 16);
    } else if ((strcmp(words[0], "enc") == 0 || strcmp(words[0], "dec") == 0) && count == 4) {
      answer = CipherRun(words[0][0] == 'e', FromHex(words[1]), FromHex(words[2]), words[3]);
    } else if ((strcmp(words[0], "clone") == 0 || strcmp(words[0], "snapshot") == 0) &&
               count == 3) {
      // The data enciphered, then the same data again by a clone (from the key) or a snapshot
      // (from where the stream stands) taken after it.
      const Bytes key = FromHex(words[1]);
      Bytes in = FromHex(words[2]);
      StreamCipher cipher(key.data(), unsigned(key.size()));
      Bytes first(in.size() + 1), second(in.size() + 1);
      cipher.Encrypt(in.data(), unsigned(in.size()), first.data(), unsigned(in.size()), 0);
      std::unique_ptr<CipherBase> copy(words[0][0] == 'c' ? cipher.Clone() : cipher.Snapshot());
      copy->Encrypt(in.data(), unsigned(in.size()), second.data(), unsigned(in.size()), 0);
      answer = ToHex(first.data(), in.size()) + " " + ToHex(second.data(), in.size());
    } else if (strcmp(words[0], "state") == 0 && count == 3) {
      const Bytes state = FromHex(words[1]);
      Bytes in = FromHex(words[2]);
      StreamCipher cipher;
      const bool set = cipher.SetState(state.data(), int(state.size()));
      Bytes out(in.size() + 1);
      cipher.Encrypt(in.data(), unsigned(in.size()), out.data(), unsigned(in.size()), 0);
      answer = std::string(set ? "1 " : "0 ") + ToHex(out.data(), in.size());
    }
    printf("%s\n", answer.c_str());
    fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 10 && strcmp(argv[1], "write") == 0) return Write(argv);
  if (argc == 6 && strcmp(argv[1], "read") == 0) return Read(argv);
  if (argc == 5 && strcmp(argv[1], "seek") == 0) return Seek(argv);
  if (argc == 2 && strcmp(argv[1], "batch") == 0) return Batch();
  fprintf(stderr, "usage: film_probe write|read|seek ...\n");
  return 2;
}
