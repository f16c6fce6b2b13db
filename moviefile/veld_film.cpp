/*
 * Stores a movie as one container: a header message, tags, fixed slots, the data stream and an MD5
 * trailer over the header message and the plain data. Creating writes the prefix, appends blocks
 * under a lock, and lets Close seal the file and, if a level is set, replace it with a compressed
 * copy. Opening decodes the prefix; an enciphered film then needs AttachCipher before Read, which
 * draws on a buffer refilled by deciphering first and inflating second. While writing, position,
 * digest and cipher state advance together, so a failed block or a rollback restores them as a
 * set.
 */
#include "veld_film.h"

#include "film_file.h"
#include "format_constants.h"

#include "ylog.h"
#include "file_helpers.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

const int kHeaderSignature1 = 0xAA;
const int kHeaderSignature2 = 0xBB;
const int kContainerVersion = 3;
// Versions before 3 have neither tagB nor the user-header slot.
const int kFirstVersionWithUserSlot = 3;
const unsigned kBufferGrowth = 128;
// Longest temporary name CompressPass accepts, without the terminating zero. A longer one is
// refused and not cut short.
const int kMaxTempNameLength = 259;
// Nine members, two of them arrays of at most 255 bytes.
const int kMaxHeaderLength = 12 + 2 * 255;

// Derives the last two bytes from the first two, so a reader can recognise the right key by this
// relation alone. The sum wraps at 256: a = 0xF0 and b = 0x20 give F0 20 D0 10.
void MakeKeyCheck(uint8_t a, uint8_t b, uint8_t out[4]) {
  out[0] = a;
  out[1] = b;
  out[2] = uint8_t(a ^ b);
  out[3] = uint8_t(a + b);
}

// Holds the lock for a scope, so the early returns of the write and rollback paths release it too.
// Copying is barred because a second destructor would leave the lock twice.
class LockGuard {
public:
  explicit LockGuard(YCriticalSectionC& lock) : m_lock(lock) { m_lock.Enter(); }
  ~LockGuard() { m_lock.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

private:
  YCriticalSectionC& m_lock;
};

// Closes a stdio stream on every path out of the compress pass.
class FileCloser {
public:
  explicit FileCloser(FILE* file) : m_file(file) {}
  ~FileCloser() {
    if (m_file) fclose(m_file);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  // Closes now and answers whether everything reached the file.
  bool Close() {
    FILE* file = m_file;
    // Cleared before the close, so the destructor does not close the stream a second time, even
    // when fclose fails.
    m_file = nullptr;
    // Buffered output may reach the disk as late as fclose, so its result decides whether the file
    // is complete.
    return file && fclose(file) == 0;
  }

private:
  FILE* m_file;
};

// The stream's length, clamped into what 32-bit offsets can address; the position is kept.
int64_t FileLength(FILE* file) {
  const long here = ftell(file);
  if (fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = ftell(file);
  if (here >= 0) fseek(file, here, SEEK_SET);
  if (end < 0) return 0;
  return std::min<int64_t>(end, INT32_MAX);
}

// Negative lengths pass through: a file shorter than prefix plus digest yields a data length below
// zero, which FillBuffer and Progress treat as no data.
int32_t ClampData(int64_t bytes) {
  if (bytes > INT32_MAX) return INT32_MAX;
  if (bytes < INT32_MIN) return INT32_MIN;
  return int32_t(bytes);
}

// Gives the file offset of the first data byte, which moves with the header's length. Version 2
// adds one tag and one slot to the header, version 3 two of each.
int PrefixLengthFor(int headerLength, int version) {
  int length = headerLength + VELDFilmC::kTagSize + VELDFilmC::kSlotSize;
  if (version >= kFirstVersionWithUserSlot) length += VELDFilmC::kTagSize + VELDFilmC::kSlotSize;
  return length;
}

}  // namespace

// A constructor cannot return a failure, so callers have to look at LastError afterwards. The user
// bytes, content kind and cipher count only when creating; opening takes the first two from the
// file and the cipher through AttachCipher.
VELDFilmC::VELDFilmC(const char* path, int mode, const uint8_t* userBytes, int userLength,
                     int contentKind, const CipherBase* cipher, int compressionLevelArg,
                     const char* checkNameArg)
    : filePath(path),
      compressionLevel(compressionLevelArg),
      dataBuffer(kChunkSize, 1, kBufferGrowth, YBufferC::kQuiet),
      inflateInput(kChunkSize, 1, kBufferGrowth, YBufferC::kQuiet),
      checkName(checkNameArg) {
  if (mode == kModeCreate) {
    InitNew(path, userBytes, userLength, contentKind, cipher);
  } else if (mode == kModeOpen) {
    Open(path);
  }
}

// Close seals a film that is still being written. After an explicit Close it finds no stream and
// changes nothing in the file.
VELDFilmC::~VELDFilmC() {
  Close();
  delete inflater;
  delete markCipher;
}

// The trailer is counted too, since it must also lie within 32-bit offsets. The sum is formed in
// 64 bits, where two 32-bit sizes cannot wrap: a prefix of 1,000 bytes with 2,147,483,000 bytes of
// data is past 2,147,483,647 and refused.
bool VELDFilmC::FitsFileLimit(int64_t prefixBytes, int64_t dataBytes) {
  return prefixBytes >= 0 && dataBytes >= 0 && prefixBytes + dataBytes + kDigestSize <= INT32_MAX;
}

void VELDFilmC::DigestHeaderMessage(Md5Context* digest) {
  const uint8_t* message = headerMessage.Message();
  if (message) Md5Update(digest, message, headerMessage.GetLength());
}

// The order matters: the cipher is attached before WritePrefix, because MakeTag enciphers the tags
// with it, and the header is digested before the first block. Failures after the file was opened
// go through Discard, so later writes answer kErrNoFile.
void VELDFilmC::InitNew(const char* path, const uint8_t* userBytes, int userLength,
                        int contentKind, const CipherBase* cipher) {
  openMode = kModeCreate;
  prefixRead = 0;
  dataPosition = 0;
  if (path && !FilmPathFits(path)) {
    lastError = kErrCreate;
    return;
  }
  // Only a file this create made may be removed again: the exclusive create tells, where a
  // test for a readable file would take an unreadable one for a free name.
  fileStream = path ? FilmCreateExclusive(path) : nullptr;
  createdFile = fileStream ? 1 : 0;
  // An existing file is truncated and reused; createdFile stays 0, so Discard will not remove it.
  if (path && !fileStream) fileStream = fopen(path, "wb");
  if (!fileStream) {
    lastError = kErrCreate;
    return;
  }
  // Must precede the first output on the stream. Without a buffer, a full disk shows in the result
  // of the very fwrite that met it, which WriteData and KeepRoom need in order to undo a block.
  setvbuf(fileStream, nullptr, _IONBF, 0);

  if (cipher) {
    attachedCipher = cipher->Clone();
    if (!attachedCipher) {
      // Writing plain bytes under a header that promises a cipher would corrupt the film.
      Discard();
      lastError = kErrCreate;
      return;
    }
    attachedCipher->ResetState();
  }

  const int userCount = (userBytes && userLength > 0) ? userLength % 256 : 0;
  headerMessage.signature1.Set(kHeaderSignature1);
  headerMessage.signature2.Set(kHeaderSignature2);
  headerMessage.containerVersion.Set(kContainerVersion);
  if (userCount > 0) headerMessage.userBytes.SetData(userBytes, userCount);
  // Blocks are first stored uncompressed, whatever level was asked for; DeflateCopy puts the real
  // level into its copy. If that pass fails, this header still describes its data correctly.
  headerMessage.compressionLevel.Set(0);
  headerMessage.cipherKind.Set(uint8_t(cipher ? cipher->Kind() : 0));
  headerMessage.contentKind.Set(uint8_t(contentKind));
  headerMessage.reservedWord.Set(0);

  if (cipher) {
    // Two bytes of no particular value; only their relation is checked.
    const uintptr_t seed = uintptr_t(this) ^ uintptr_t(time(nullptr)) ^ uintptr_t(clock());
    uint8_t plainCheck[4];
    MakeKeyCheck(uint8_t(seed), uint8_t(seed >> 8), plainCheck);
    // A separate clone enciphers the check, so the stream's own cipher still stands at its start
    // when the first block arrives.
    CipherBase* fresh = cipher->Clone();
    if (fresh) {
      uint8_t enciphered[16];
      unsigned size = fresh->EncryptedSize(4);
      if (size > sizeof enciphered) size = sizeof enciphered;
      const unsigned made = fresh->Encrypt(plainCheck, 4, enciphered, size, 0);
      headerMessage.keyCheck.SetData(enciphered, int(made));
      delete fresh;
    }
  }

  Md5Init(&runningDigest);
  const uint8_t* message = headerMessage.Message();
  const int messageLength = headerMessage.GetLength();
  if (!message) {
    Discard();
    lastError = kErrCreate;
    return;
  }
  Md5Update(&runningDigest, message, unsigned(messageLength));
  if (!WritePrefix(message, messageLength)) {
    // A full disk shows here, not at the first block: the start fails and leaves no empty film.
    Discard();
    lastError = kErrShortWrite;
  }
}

// Writes tags and slots in the order ReadPrefix expects, and notes where the user slot starts so
// that WriteUserHeader can fill it later. After one failed write, ok skips the others and the
// caller discards the file.
bool VELDFilmC::WritePrefix(const uint8_t* message, int messageLength) {
  bool ok = fwrite(message, 1, size_t(messageLength), fileStream) == size_t(messageLength);
  userSlotOffset = messageLength;

  uint8_t* userBytes = nullptr;
  int userCount = 0;
  headerMessage.userBytes.GetData(&userBytes, &userCount);
  MakeTag(userBytes, userCount, tagA);
  ok = ok && fwrite(tagA, 1, kTagSize, fileStream) == size_t(kTagSize);
  userSlotOffset += kTagSize;

  // A given checkName takes the place of the path, so a film can be written under one name and
  // tagged for another. Upper case makes the tag independent of letter case: movies/abc.x is
  // tagged as ABC.X.
  YStringC name = FileNamePart(checkName.IsEmpty() ? filePath.Text() : checkName.Text());
  name.MakeUpper();
  LogPrintf(4, "VELDFilmC::InitNew  Add file name check to file name \"%s\"\n", name.Text());
  MakeTag(reinterpret_cast<const uint8_t*>(name.Text()), name.Length(), tagB);
  ok = ok && fwrite(tagB, 1, kTagSize, fileStream) == size_t(kTagSize);
  userSlotOffset += kTagSize;

  ok = ok && fwrite(userHeaderSlot, 1, kSlotSize, fileStream) == size_t(kSlotSize) &&
       fwrite(spareSlot, 1, kSlotSize, fileStream) == size_t(kSlotSize);
  // KeepRoom measures against this end, so it is set before the call below, which claims the first
  // room on disk before a block is accepted.
  allocatedEnd = ok ? WritePrefixLength() : 0;
  return ok && KeepRoom(WritePrefixLength(), kTailRoom);
}

// Leaves the stream at the first data byte. A header that CheckHeader rejects puts its code into
// lastError but the file stays open; Read then stops at CheckStreamKey, which repeats that check.
void VELDFilmC::Open(const char* path) {
  openMode = kModeOpen;
  dataPosition = 0;
  prefixRead = 0;
  fileStream = path ? fopen(path, "rb") : nullptr;
  if (!fileStream) {
    lastError = kErrOpenRead;
    return;
  }
  readOffset = 0;
  Md5Init(&runningDigest);

  const ErrorT r = ReadPrefix(fileStream, headerMessage);
  lastError = r != kOk ? kErrPrefix : CheckHeader();

  prefixLength = PrefixLengthFor(headerMessage.GetLength(), headerMessage.containerVersion.value);
  dataLength = ClampData(FileLength(fileStream) - prefixLength - kDigestSize);
  compressionLevel = headerMessage.compressionLevel.value;

  // Prepared for uncompressed films too. A failed setup is not reported here; InflateChunk answers
  // kErrInflate once compressed data is wanted.
  inflater = new (std::nothrow) z_stream;
  if (inflater) {
    memset(inflater, 0, sizeof *inflater);
    if (inflateInit(inflater) != Z_OK) {
      delete inflater;
      inflater = nullptr;
    }
  }
  inflateFlush = Z_NO_FLUSH;
  inflateEnded = 0;
}

// Runs once per object: later calls return the noted result without touching the stream or the
// passed header. For a film being created, that one run belongs to the compress pass, where it
// also reloads the slots from the file, among them what WriteUserHeader stored there.
VELDFilmC::ErrorT VELDFilmC::ReadPrefix(FILE* file, FilmContainerHeader& header) {
  if (prefixRead) return prefixResult;
  prefixRead = 1;
  ErrorT result = kOk;

  // The decoder asks for exactly the bytes it still misses; no member is longer than 256 bytes.
  uint8_t collected[kMaxHeaderLength];
  int have = 0;
  header.ResetDecode();
  if (fread(collected, 1, 4, file) != 4) {
    result = kErrPrefix;
  } else {
    have = 4;
    // A positive answer is the count of bytes still missing, zero means complete, negative
    // undecodable. With 4 bytes held and an answer of 9, the loop reads 9 and offers all 13 again;
    // the bound is tested first, so a claimed length cannot run past the array.
    int missing = header.DecodeFromBytes(collected, have);
    while (missing > 0) {
      if (missing > kMaxHeaderLength - have ||
          fread(collected + have, 1, size_t(missing), file) != size_t(missing)) {
        result = kErrPrefix;
        break;
      }
      have += missing;
      missing = header.DecodeFromBytes(collected, have);
    }
    if (missing < 0) result = kErrPrefix;
  }

  prefixResult = result;
  if (result == kOk) {
    const uint8_t* message = header.Message();
    // The reader's digest must start with the same header bytes as the writer's, or the trailer
    // could not match. The tags and slots read below are not part of it.
    if (message) Md5Update(&runningDigest, message, header.GetLength());

    const bool hasUserSlot = header.containerVersion.value >= kFirstVersionWithUserSlot;
    if (fread(tagA, 1, kTagSize, file) != size_t(kTagSize)) {
      result = kErrPrefix;
    } else if (hasUserSlot && (fread(tagB, 1, kTagSize, file) != size_t(kTagSize) ||
                               fread(userHeaderSlot, 1, kSlotSize, file) != size_t(kSlotSize))) {
      result = kErrPrefix;
    } else if (fread(spareSlot, 1, kSlotSize, file) != size_t(kSlotSize)) {
      result = kErrPrefix;
    }
  }
  if (result == kErrPrefix) lastError = kErrPrefix;
  return result;
}

// The values 10, 7 and 3 are what the accessors below return for numbers out of range, so these
// comparisons reject unknown levels and kinds. Older container versions pass, newer ones are
// refused.
VELDFilmC::ErrorT VELDFilmC::CheckHeader() const {
  if (headerMessage.signature1.value != kHeaderSignature1 ||
      headerMessage.signature2.value != kHeaderSignature2)
    return kErrSignature;
  if (headerMessage.containerVersion.value > kContainerVersion) return kErrVersion;
  if (CompressionLevel() == 10) return kErrCompression;
  if (CipherKind() == 7) return kErrCipherKind;
  if (ContentKind() == 3) return kErrContentKind;
  return kOk;
}

// Stored values of 10 and up collapse into 10, the mark for an unknown level: a stored 37 reads as
// 10.
int VELDFilmC::CompressionLevel() const {
  const int v = headerMessage.compressionLevel.value;
  return v >= 10 ? 10 : v;
}

int VELDFilmC::CipherKind() const {
  const int v = headerMessage.cipherKind.value;
  return v >= 7 ? 7 : v;
}

int VELDFilmC::ContentKind() const {
  const int v = headerMessage.contentKind.value;
  return v >= 3 ? 3 : v;
}

// Takes the level unchecked. Close acts on it for a film being created: 0 skips the compress pass,
// and CompressPass refuses what lies outside 0 to 9.
int VELDFilmC::SetCompressionLevel(int level) {
  compressionLevel = level;
  return 0;
}

// Keeps kTailRoom bytes claimed on disk behind the block, a reserve that WriteLast can draw on
// when the disk has filled up since.
int VELDFilmC::Write(const uint8_t* bytes, int n) { return WriteData(bytes, n, kTailRoom); }

// Needs just the digest's room behind the block. After a Write the file already reaches kTailRoom
// past the data, so n bytes need no further disk space as long as n plus kDigestSize stays within
// kTailRoom.
int VELDFilmC::WriteLast(const uint8_t* bytes, int n) { return WriteData(bytes, n, kDigestSize); }

// Appends the whole block or nothing: on failure position, cipher and digest stay as they were and
// the answer is 0. The room behind the block is part of success. The digest takes the plain bytes,
// and only after the write succeeded.
int VELDFilmC::WriteData(const uint8_t* bytes, int n, int room) {
  if (openMode != kModeCreate) {
    lastError = kErrNotWriting;
    return 0;
  }
  if (!fileStream) {
    lastError = kErrNoFile;
    return 0;
  }
  if (!bytes || n <= 0) return 0;
  // Offsets in the film are 32-bit signed: refuse what they could not address.
  if (!FitsFileLimit(WritePrefixLength(), int64_t(dataPosition) + n)) {
    lastError = kErrTooLarge;
    return 0;
  }

  LockGuard guard(writeLock);
  if (positionLost) {
    lastError = kErrShortWrite;
    return 0;
  }
  const int32_t start = dataPosition;
  size_t written = 0;
  bool ok = false;
  CipherBase* cipherBefore = nullptr;
  if (attachedCipher) {
    // Kept to take the cipher back with the file when the write fails: the stream goes on from
    // the running state, so a clone (at the keyed state) would encipher the rest wrongly.
    cipherBefore = attachedCipher->Snapshot();
    const unsigned size = attachedCipher->EncryptedSize(unsigned(n));
    uint8_t* enciphered = cipherBefore ? static_cast<uint8_t*>(malloc(size ? size : 1)) : nullptr;
    if (enciphered) {
      const unsigned made = attachedCipher->Encrypt(bytes, unsigned(n), enciphered, size, 0);
      written = fwrite(enciphered, 1, made, fileStream);
      LogPrintf(3, "fwrite returned %d\n", int(written));
      ok = made == size && written == size;
      free(enciphered);
    }
  } else {
    written = fwrite(bytes, 1, size_t(n), fileStream);
    ok = written == size_t(n);
  }
  ok = ok && KeepRoom(WritePrefixLength() + start + int64_t(written), room);
  if (!ok) {
    // Bytes of it that reached the file lie beyond the data: the next write and Close cover
    // them. The digest has not seen them.
    ReturnTo(start);
    if (cipherBefore) {
      delete attachedCipher;
      attachedCipher = cipherBefore;
    }
    lastError = kErrShortWrite;
    return 0;
  }
  delete cipherBefore;
  Md5Update(&runningDigest, bytes, unsigned(n));
  dataPosition += int32_t(written);
  return int(written);
}

// Keeps room bytes on disk beyond end, the file offset where the data ends; the stream stays at
// end. Padding ahead saves a write for most blocks; near a full disk only the room counts.
bool VELDFilmC::KeepRoom(int64_t end, int room) {
  // Both pads are taken from this array, so room must not exceed its size.
  static const uint8_t kZeros[kChunkSize / 2] = {};
  // allocatedEnd marks how far the file is known to reach. With allocatedEnd 5,300 and room 100,
  // an end of 5,000 writes nothing, while an end of 5,250 needs 5,350 and pads again from 5,250.
  if (end + room <= allocatedEnd) return true;
  const int pads[2] = {int(sizeof kZeros), room};
  // If the large pad does not fit, the bare room may still do so. The second try starts at end
  // again, over whatever part of the first got through.
  for (int pad : pads) {
    clearerr(fileStream);
    if (fseek(fileStream, long(end), SEEK_SET) != 0) return false;
    if (fwrite(kZeros, 1, size_t(pad), fileStream) == size_t(pad)) {
      allocatedEnd = std::max(allocatedEnd, end + pad);
      return fseek(fileStream, long(end), SEEK_SET) == 0;
    }
  }
  return false;
}

// The position counts data bytes, so the prefix is added. The error flag left by a failed write is
// cleared before the stream is used again.
bool VELDFilmC::ReturnTo(int32_t position) {
  clearerr(fileStream);
  if (fseek(fileStream, long(WritePrefixLength() + position), SEEK_SET) == 0) return true;
  // The stream may now stand anywhere, so WriteData refuses further blocks. Close seeks for itself
  // and does not depend on this flag.
  positionLost = 1;
  return false;
}

// Position, digest and cipher state must come from the same moment, or later blocks would be
// enciphered wrongly or the trailer would not match. Snapshot keeps the running state, where a
// clone would start over. A new mark replaces the former one.
void VELDFilmC::MarkRollbackPoint() {
  LockGuard guard(writeLock);
  markPosition = dataPosition;
  markDigest = runningDigest;
  delete markCipher;
  markCipher = attachedCipher ? attachedCipher->Snapshot() : nullptr;
}

// The cipher copy, which can fail, is made before the first change, so a refusal leaves the film
// as it was. Bytes beyond the mark stay in the file until later blocks overwrite them or Close
// cuts them off.
bool VELDFilmC::RollBack() {
  LockGuard guard(writeLock);
  if (openMode != kModeCreate || !fileStream || markPosition > dataPosition) return false;
  if (attachedCipher && !markCipher) return false;
  // Copies the mark instead of handing it over, so the same point can be returned to again.
  CipherBase* restored = markCipher ? markCipher->Snapshot() : nullptr;
  if (markCipher && !restored) return false;
  dataPosition = markPosition;
  runningDigest = markDigest;
  if (restored) {
    delete attachedCipher;
    attachedCipher = restored;
  }
  return ReturnTo(markPosition);
}

// Clearing fileStream also keeps Close from adding a trailer or compressing. The path is removed
// only if this object made the file.
void VELDFilmC::Discard() {
  if (openMode != kModeCreate || !fileStream) return;
  fclose(fileStream);
  fileStream = nullptr;
  if (createdFile) remove(filePath.Text());
}

// Moves the stream that WriteData uses, hence the lock and the return to the old position. A
// header shorter than the slot leaves the rest of the slot unchanged, and an empty one writes
// nothing. The slot lies outside the digest, so filling it before Close does not affect the
// trailer.
bool VELDFilmC::WriteUserHeader(const YDataC& header) {
  if (openMode != kModeCreate) {
    lastError = kErrMode;
    return false;
  }
  if (!fileStream) {
    lastError = kErrNoFile;
    return false;
  }
  // The slot is 512 bytes: a longer header would overwrite the spare slot and the data.
  const int size = header.Size();
  if (size > kSlotSize) return false;

  LockGuard guard(writeLock);
  const long here = ftell(fileStream);
  if (here < 0 || fseek(fileStream, userSlotOffset, SEEK_SET) != 0) return false;
  const bool written = size == 0 || fwrite(header.Data(), size_t(size), 1, fileStream) == 1;
  const bool back = fseek(fileStream, here, SEEK_SET) == 0;
  return written && back;
}

// Sealing has a fixed order: trailer, cut, name check while the stream is open, fclose, then the
// compress pass, which opens the finished file again by its path. If that pass fails before the
// replacement, the uncompressed film remains and the error is returned. A second call answers
// kErrNoFile.
VELDFilmC::ErrorT VELDFilmC::Close() {
  ErrorT result = kOk;
  if (!fileStream) {
    lastError = kErrNoFile;
    result = kErrNoFile;
  } else if (openMode == kModeCreate) {
    uint8_t digest[kDigestSize];
    Md5Final(digest, &runningDigest);
    // The trailer goes into the room kept on disk; the cut drops the rest of that room and what a
    // failed write left beyond the data. A lost trailer or an unflushed close is a broken file.
    const int64_t end = WritePrefixLength() + dataPosition;
    clearerr(fileStream);
    bool ok = fseek(fileStream, long(end), SEEK_SET) == 0 &&
              fwrite(digest, 1, kDigestSize, fileStream) == size_t(kDigestSize) &&
              FilmCutFile(fileStream, end + kDigestSize);
    const bool named = FilmStillNamed(fileStream, filePath.Text());
    ok = fclose(fileStream) == 0 && ok;
    fileStream = nullptr;
    if (!ok) {
      lastError = kErrShortWrite;
      result = kErrShortWrite;
    } else if (!named) {
      lastError = kErrNameGone;
      result = kErrNameGone;
    } else if (compressionLevel != 0) {
      result = CompressPass();
    }
  } else {
    if (inflater) {
      // Frees what zlib allocated inside the stream; deleting the struct alone would leak it.
      inflateEnd(inflater);
      delete inflater;
      inflater = nullptr;
    }
    fclose(fileStream);
    fileStream = nullptr;
  }
  delete attachedCipher;
  attachedCipher = nullptr;
  return result;
}

bool VELDFilmC::CipherMatches() const {
  const int kind = headerMessage.cipherKind.value;
  if (kind == 0) return true;
  return attachedCipher && attachedCipher->Kind() == kind;
}

// Tests the key on the stored check bytes before data is deciphered. A clone decrypts them, so the
// stream's cipher keeps its position, and the first two must reproduce the other two: F0 20 D0 10
// passes, F0 20 D0 11 gives kErrWrongKey.
VELDFilmC::ErrorT VELDFilmC::CheckStreamKey() {
  lastError = kOk;
  if (keyChecked) {
    lastError = keyCheckResult;
    return keyCheckResult;
  }
  const ErrorT header = CheckHeader();
  if (header != kOk) {
    lastError = header;
    return header;
  }

  ErrorT result = kOk;
  bool remember = true;
  uint8_t* check = nullptr;
  int checkLength = 0;
  headerMessage.keyCheck.GetData(&check, &checkLength);
  if (!attachedCipher) {
    result = headerMessage.cipherKind.value == 0 ? kOk : kErrNoCipher;
    // A missing cipher or a wrong key is not remembered, so AttachCipher can supply another one
    // and the check runs again.
    remember = result == kOk;
  } else if (checkLength == 0) {
    result = kErrNoKeyCheck;
  } else {
    // Four bytes carry the check; a shorter one cannot prove the key.
    result = kErrWrongKey;
    remember = false;
    CipherBase* fresh = checkLength >= 4 ? attachedCipher->Clone() : nullptr;
    if (fresh) {
      uint8_t plain[256];
      unsigned size = fresh->DecryptedSize(unsigned(checkLength));
      if (size > sizeof plain) size = sizeof plain;
      const unsigned made = fresh->Decrypt(check, unsigned(checkLength), plain, size, 0);
      uint8_t expected[4];
      MakeKeyCheck(plain[0], plain[1], expected);
      if (made >= 4 && memcmp(plain, expected, 4) == 0) {
        result = kOk;
        remember = true;
      }
      delete fresh;
    }
  }
  if (remember) {
    keyChecked = 1;
    keyCheckResult = result;
  }
  lastError = result;
  return result;
}

// Makes at most one refill, so it may deliver fewer than n bytes before the end, and callers loop
// until 0. As 0 also stands for failure, lastError has to be looked at. An enciphered film without
// check bytes is still read, which is why kErrNoKeyCheck lets the call go on.
int VELDFilmC::Read(uint8_t* out, int n) {
  if (!fileStream) {
    lastError = kErrNoFile;
    return 0;
  }
  const ErrorT key = CheckStreamKey();
  if (key != kOk && key != kErrNoKeyCheck) return 0;
  if (openMode != kModeOpen) {
    lastError = kErrNotReading;
    return 0;
  }
  if (!CipherMatches()) {
    lastError = kErrCipherKind;
    return 0;
  }
  if (!out || n <= 0) return 0;
  // A refill that fails still leaves what was read ahead before the fault: it is data, and it
  // is delivered; the failure answers the Read after it.
  if (unsigned(n) > dataBuffer.Used() && FillBuffer(unsigned(n) - dataBuffer.Used()) != kOk &&
      dataBuffer.Used() == 0)
    return 0;
  const unsigned taken = dataBuffer.Read(out, unsigned(n));
  dataPosition += int32_t(taken);
  return int(taken);
}

bool VELDFilmC::InflaterHasInput() const { return inflater && inflater->avail_in > 0; }

// Takes the next chunk of stored bytes (deciphered) into the data buffer or, for a compressed
// stream, into the inflater's input. Answers 0 also when nothing is left.
VELDFilmC::ErrorT VELDFilmC::FillBuffer(unsigned wanted) {
  if (headerMessage.compressionLevel.value != 0) return InflateChunk();

  const int64_t left = int64_t(dataLength) - readOffset;
  if (left <= 0) return kOk;
  uint8_t small[kChunkSize];
  uint8_t* chunk = small;
  int64_t size = std::min<int64_t>(left, kChunkSize);
  std::unique_ptr<uint8_t[]> large;
  // Large chunks are for films without a cipher, because deciphering goes through a buffer of
  // kChunkSize bytes. If the allocation fails, the small chunk serves and Read delivers less.
  if (!attachedCipher && wanted > unsigned(kChunkSize)) {
    const int64_t want = std::min<int64_t>(left, std::min<unsigned>(wanted, kPlainChunkSize));
    large.reset(new (std::nothrow) uint8_t[size_t(want)]);
    if (large) {
      chunk = large.get();
      size = want;
    }
  }
  const size_t got = fread(chunk, 1, size_t(size), fileStream);
  if (got == 0) return kOk;
  readOffset += int32_t(got);
  if (!CipherMatches()) {
    lastError = kErrCipherKind;
    return kErrCipherKind;
  }
  unsigned plainSize = unsigned(got);
  if (attachedCipher) {
    uint8_t plain[kChunkSize];
    plainSize = attachedCipher->Decrypt(chunk, unsigned(got), plain, sizeof plain, 0);
    memcpy(chunk, plain, plainSize);
  }
  dataBuffer.Write(chunk, plainSize, 0);
  return kOk;
}

// Inflates until up to one chunk of output came out, the stream ended, or no progress is possible
// with no input left. zlib may hold output after it has taken all its input, so an empty input
// is no reason to stop, and an inflate that yields nothing is not the end of the film.
VELDFilmC::ErrorT VELDFilmC::InflateChunk() {
  if (!inflater) {
    lastError = kErrInflate;
    return kErrInflate;
  }
  for (;;) {
    if (inflateEnded) return kOk;
    if (!InflaterHasInput() && readOffset < dataLength) {
      uint8_t chunk[kChunkSize];
      const int64_t left = int64_t(dataLength) - readOffset;
      const size_t got =
          fread(chunk, 1, size_t(std::min<int64_t>(left, kChunkSize)), fileStream);
      if (got > 0) {
        readOffset += int32_t(got);
        if (!CipherMatches()) {
          lastError = kErrCipherKind;
          return kErrCipherKind;
        }
        unsigned size = unsigned(got);
        if (attachedCipher) {
          uint8_t plain[kChunkSize];
          size = attachedCipher->Decrypt(chunk, unsigned(got), plain, sizeof plain, 0);
          memcpy(chunk, plain, size);
        }
        // The inflater's next_in points into this buffer, so it may be refilled only once zlib has
        // taken all of its input.
        inflateInput.Reset();
        inflateInput.Write(chunk, size, 0);
        inflater->next_in = const_cast<uint8_t*>(inflateInput.Data());
        inflater->avail_in = inflateInput.Used();
      } else {
        dataLength = readOffset;  // the file ended early
      }
    }

    const unsigned inputBefore = inflater->avail_in;
    uint8_t out[kChunkSize];
    inflater->next_out = out;
    inflater->avail_out = sizeof out;
    const int ret = inflate(inflater, inflateFlush);
    // Z_BUF_ERROR says that this call could make no progress; whether that is fatal is decided
    // below from the input left.
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
      lastError = kErrInflate;
      return kErrInflate;
    }
    const unsigned produced = unsigned(sizeof out) - inflater->avail_out;
    if (produced > 0) dataBuffer.Write(out, produced, 0);
    if (ret == Z_STREAM_END) inflateEnded = 1;
    // An inflate may take input and yield nothing yet, for example when it has seen just the two
    // bytes of the zlib header; the loop then goes round for more.
    if (produced > 0 || inflateEnded) return kOk;
    // Input is read above whenever the file has more, so an inflate that took nothing and gave
    // nothing has no input left: the stream was cut short.
    if (inflater->avail_in >= inputBefore) {
      lastError = kErrInflate;
      return kErrInflate;
    }
  }
}

// With digestReads set, the digest takes exactly the bytes delivered, after deciphering and
// inflating. For a target that cannot grow, n is cut to its free room first, since bytes taken by
// Read could not be put back.
int VELDFilmC::ReadInto(YBufferC& target, int n, bool reset) {
  if (reset) target.Reset();
  if (!target.IsGrowable()) {
    const unsigned room = target.Capacity() - target.Used();
    if (n > 0 && unsigned(n) > room) n = int(room);
  }
  if (n <= 0) return 0;
  // One Read brings at most one refill on top of what is buffered.
  const bool plain = headerMessage.compressionLevel.value == 0 && !attachedCipher;
  // Bounds the allocation, however large n is: with 100 bytes buffered in a compressed film, a
  // request for a million becomes 100 plus kChunkSize.
  const unsigned most = dataBuffer.Used() + (plain ? unsigned(kPlainChunkSize) : unsigned(kChunkSize));
  if (unsigned(n) > most) n = int(most);
  uint8_t* bytes = static_cast<uint8_t*>(malloc(size_t(n)));
  if (!bytes) return 0;
  const int got = Read(bytes, n);
  unsigned appended = 0;
  if (got > 0) {
    if (digestReads) Md5Update(&runningDigest, bytes, unsigned(got));
    appended = target.Write(bytes, unsigned(got), 1);
  }
  free(bytes);
  return int(appended);
}

// Stored offsets equal data offsets only without compression and cipher, so other films are
// refused. The length is measured afresh, and an offset at the very end is allowed: Read then
// answers 0. Bytes read ahead belong to the old place and are dropped.
VELDFilmC::ErrorT VELDFilmC::Seek(int64_t offset) {
  lastError = kOk;
  if (openMode != kModeOpen || CompressionLevel() != 0 || CipherKind() != 0) {
    lastError = kErrMode;
    return kErrMode;
  }
  if (!fileStream) {
    lastError = kErrNoFile;
    return kErrNoFile;
  }
  dataLength = ClampData(FileLength(fileStream) - prefixLength - kDigestSize);
  // Offsets come from file fields: one outside the data stream would land in the prefix or the
  // trailer and be read as blocks.
  if (offset < 0 || offset > dataLength ||
      fseek(fileStream, long(prefixLength + offset), SEEK_SET) != 0) {
    lastError = kErrPosition;
    return kErrPosition;
  }
  readOffset = int32_t(offset);
  dataBuffer.Reset();
  dataPosition = int32_t(offset);
  return kOk;
}

// Leaves sequential reading undisturbed. With 1,000 bytes fetched and 100 of them delivered, the
// stream goes back to 1,000, because the other 900 still wait in dataBuffer. Answers -1 for misuse
// or a failed seek, 0 for an offset at or beyond the end.
int VELDFilmC::ReadAt(int64_t offset, uint8_t* out, int n) {
  if (openMode != kModeOpen || !fileStream || CompressionLevel() != 0 || CipherKind() != 0 ||
      !out || n < 0)
    return -1;
  if (offset < 0 || offset >= dataLength) return 0;
  const size_t want = size_t(std::min<int64_t>(n, int64_t(dataLength) - offset));
  if (fseek(fileStream, long(prefixLength + offset), SEEK_SET) != 0) return -1;
  const size_t got = fread(out, 1, want, fileStream);
  // Back to where the next chunk for Read comes from.
  if (fseek(fileStream, long(prefixLength + readOffset), SEEK_SET) != 0) return -1;
  return int(got);
}

YDataC VELDFilmC::GetUserHeader() const { return YDataC(userHeaderSlot, kSlotSize); }

// Answers 0 in all cases. The film keeps its own clone, reset to the start of the stream, so the
// call belongs before the first Read. After a failed clone none is attached, which CheckStreamKey
// reports as kErrNoCipher.
int VELDFilmC::AttachCipher(const CipherBase& cipher) {
  if (CipherKind() == 0) return 0;
  if (openMode != kModeOpen && !attachedCipher) {
    lastError = kErrCipherNotAllowed;
    return 0;
  }
  delete attachedCipher;
  attachedCipher = cipher.Clone();
  if (attachedCipher) attachedCipher->ResetState();
  return 0;
}

bool VELDFilmC::GetUserBytes(uint8_t** data, int* size) {
  headerMessage.userBytes.GetData(data, size);
  return prefixRead != 0;
}

int VELDFilmC::UserBytesLength() const {
  return headerMessage.userBytes.DataSize();
}

// Digests the constant followed by the bytes, then enciphers the result with a clone of the film's
// cipher or, without one, with a stream cipher keyed by the same constant. The tag thus depends on
// the cipher, and a reader must attach it before checking. Null or empty input tags the constant
// alone.
void VELDFilmC::MakeTag(const uint8_t* bytes, int n, uint8_t out[16]) const {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, kFilmTagConstant, sizeof kFilmTagConstant);
  if (bytes && n > 0) Md5Update(&context, bytes, unsigned(n));
  uint8_t digest[16];
  Md5Final(digest, &context);

  if (attachedCipher) {
    CipherBase* fresh = attachedCipher->Clone();
    if (fresh) {
      fresh->Encrypt(digest, 16, out, 16, 0);
      delete fresh;
      return;
    }
  }
  StreamCipher tagCipher(kFilmTagConstant, sizeof kFilmTagConstant);
  tagCipher.Encrypt(digest, 16, out, 16, 0);
}

bool VELDFilmC::CheckTag(const uint8_t* bytes, int n, const uint8_t tag[16]) const {
  uint8_t made[16];
  MakeTag(bytes, n, made);
  return memcmp(made, tag, 16) == 0;
}

bool VELDFilmC::CheckHeaderTag() {
  uint8_t* data = nullptr;
  int size = 0;
  if (!GetUserBytes(&data, &size)) return false;
  return CheckTag(data, size, tagA);
}

bool VELDFilmC::CheckFileName(const char* name) {
  // Creation tags the file-name part; a full path must be reduced the same way to match.
  YStringC test = FileNamePart(name && *name ? name : filePath.Text());
  test.MakeUpper();
  LogPrintf(0, "VELDFilmC::CheckFileName Check film file name %s\n", test.Text());
  // Versions before 3 carry no name tag, so there is nothing to compare and the name is accepted.
  if (headerMessage.containerVersion.value < kFirstVersionWithUserSlot) return true;
  return CheckTag(reinterpret_cast<const uint8_t*>(test.Text()), test.Length(), tagB);
}

bool VELDFilmC::ReadStoredDigest(uint8_t out[16]) const {
  FILE* file = fopen(filePath.Text(), "rb");
  if (!file) return false;
  FileCloser closer(file);
  return fseek(file, -kDigestSize, SEEK_END) == 0 &&
         fread(out, 1, kDigestSize, file) == size_t(kDigestSize);
}

// Reads the film through a second object, so this one's digest, buffer and cipher stay where they
// are. The key is tested first, so a wrong one is reported as such and not as a digest mismatch.
// The second object digests the header while opening; digestReads adds the data.
VELDFilmC::ErrorT VELDFilmC::VerifyDigest() {
  const long noted = fileStream ? ftell(fileStream) : 0;
  ErrorT r = CheckHeader();
  if (r == kOk) r = CheckStreamKey();
  if (r == kOk) {
    VELDFilmC second(filePath.Text(), kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
    second.digestReads = 1;
    if (attachedCipher) second.AttachCipher(*attachedCipher);
    if (second.LastError() != kOk) {
      r = second.LastError();
    } else {
      YBufferC step(kChunkSize, 1, kBufferGrowth, YBufferC::kQuiet);
      while (second.ReadInto(step, kChunkSize, true) > 0) {
      }
      uint8_t stored[16];
      if (ReadStoredDigest(stored)) {
        uint8_t computed[16];
        Md5Final(computed, &second.runningDigest);
        if (memcmp(computed, stored, 16) != 0) r = kErrDigest;
      }
    }
    second.Close();
  }
  if (fileStream) {
    const long now = ftell(fileStream);
    LogPrintf(0, "NOW POS = %d delta = %d\n", int(now), int(now - noted));
    fseek(fileStream, noted, SEEK_SET);
  }
  return r;
}

// Counts stored bytes fetched, including those still buffered. The product is formed in 64 bits:
// 30,000,000 of 40,000,000 gives 75, though 30,000,000 times 100 is beyond 32 bits.
int VELDFilmC::Progress() const {
  if (openMode != kModeOpen || !fileStream || dataLength <= 0) return 0;
  return int(int64_t(readOffset) * 100 / dataLength);
}

// Looks at the first three bytes alone, without decoding the header. A version 3 film answers 3; a
// null path, a short file or other signatures answer -1.
int VELDFilmC::FileVersion(const char* path) {
  FILE* file = path ? fopen(path, "rb") : nullptr;
  if (!file) return -1;
  FileCloser closer(file);
  uint8_t start[3];
  if (fread(start, 1, 3, file) != 3) return -1;
  if (start[0] != kHeaderSignature1 || start[1] != kHeaderSignature2) return -1;
  return int(int8_t(start[2]));
}

// Failures before the temporary file exists are thrown; later ones travel in result, so that the
// removal at the end is reached.
VELDFilmC::ErrorT VELDFilmC::CompressPass() {
  ErrorT result = kOk;
  try {
    if (compressionLevel < 0 || compressionLevel >= 10) throw kErrCompression;
    FILE* inFile = fopen(filePath.Text(), "rb");
    if (!inFile) throw kErrReopen;
    FileCloser inCloser(inFile);

    char tempName[kMaxTempNameLength + 1];
    // Appends the object's address in hex to the film's path, as in a.vf_tmp1234, so the copy lies
    // in the same directory and a rename can put it in the film's place.
    const int nameLength = snprintf(tempName, sizeof tempName, "%s_tmp%lx", filePath.Text(),
                                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    if (nameLength < 0 || nameLength > kMaxTempNameLength) throw kErrTempName;

    // Created exclusively: an existing file of that name is never truncated.
    FILE* outFile = FilmCreateExclusive(tempName);
    if (!outFile) throw kErrTempCreate;
    FileCloser outCloser(outFile);
    result = DeflateCopy(inFile, outFile);
    if (!outCloser.Close() && result == kOk) result = kErrShortWrite;
    // Both streams are closed before the replacement, since some platforms refuse to replace a
    // file that is open.
    inCloser.Close();

    // One replacing rename: the movie is either the original or the compressed copy, never gone.
    if (result == kOk && !FilmReplaceFile(tempName, filePath.Text())) result = kErrReplace;
    // A half-written copy would only keep a full disk full.
    if (result != kOk) remove(tempName);
  } catch (ErrorT error) {
    result = error;
  }
  return result;
}

// Writes the prefix with the new level, then passes the data through decipher, digest, deflate and
// encipher in that order. The digest covers the uncompressed plain bytes, the same ones
// VerifyDigest sees after inflating, and is started anew because the changed level alters the
// header message.
VELDFilmC::ErrorT VELDFilmC::DeflateCopy(FILE* in, FILE* out) {
  FilmContainerHeader header;
  ErrorT r = ReadPrefix(in, header);

  Md5Context digest;
  Md5Init(&digest);
  CipherBase* encipher = nullptr;
  if (attachedCipher) {
    // Two cipher states are needed: attachedCipher, reset to the start, deciphers the stored
    // stream while the clone enciphers the packed one, which advances at a different pace.
    encipher = attachedCipher->Clone();
    attachedCipher->ResetState();
    if (!encipher) r = kErrDeflate;
  }

  const int version = header.containerVersion.value;
  if (r == kOk) {
    header.compressionLevel.Set(uint8_t(compressionLevel));
    const uint8_t* message = header.Message();
    const int length = header.GetLength();
    bool ok = message && fwrite(message, 1, size_t(length), out) == size_t(length) &&
              fwrite(tagA, 1, kTagSize, out) == size_t(kTagSize);
    if (ok && version >= kFirstVersionWithUserSlot) {
      ok = fwrite(tagB, 1, kTagSize, out) == size_t(kTagSize) &&
           fwrite(userHeaderSlot, 1, kSlotSize, out) == size_t(kSlotSize);
    }
    ok = ok && fwrite(spareSlot, 1, kSlotSize, out) == size_t(kSlotSize);
    if (!ok) {
      lastError = r = kErrShortWrite;
    } else {
      Md5Update(&digest, message, unsigned(length));
    }
  }
  prefixLength = PrefixLengthFor(header.GetLength(), version);
  dataLength = ClampData(FileLength(in) - prefixLength - kDigestSize);

  if (r == kOk) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    int ret = deflateInit(&stream, compressionLevel);
    if (ret == Z_OK) {
      int64_t remaining = dataLength > 0 ? dataLength : 0;
      int flush = Z_NO_FLUSH;
      uint8_t stored[kChunkSize];
      uint8_t plain[kChunkSize];
      uint8_t packed[kChunkSize];
      do {
        if (stream.avail_in == 0 && flush != Z_FINISH) {
          const size_t want = size_t(std::min<int64_t>(remaining, kChunkSize));
          const size_t got = want ? fread(stored, 1, want, in) : 0;
          remaining -= int64_t(got);
          // Tells zlib that this is the last input. An empty film arrives here with got 0 and
          // still gets a valid zlib stream that inflates to nothing.
          if (got < size_t(kChunkSize) || remaining == 0) flush = Z_FINISH;
          unsigned size = unsigned(got);
          if (attachedCipher && got > 0) {
            size = attachedCipher->Decrypt(stored, unsigned(got), plain, sizeof plain, 0);
          } else if (got > 0) {
            memcpy(plain, stored, got);
          }
          if (size > 0) Md5Update(&digest, plain, size);
          stream.next_in = plain;
          stream.avail_in = size;
        }
        // A completely filled output block may mean that zlib holds more, so the drain goes on
        // until a call leaves space.
        do {
          stream.next_out = packed;
          stream.avail_out = sizeof packed;
          ret = deflate(&stream, flush);
          if (ret == Z_STREAM_ERROR) break;
          const unsigned produced = unsigned(sizeof packed) - stream.avail_out;
          if (produced > 0) {
            if (encipher) encipher->Encrypt(packed, produced, packed, produced, 0);
            if (fwrite(packed, 1, produced, out) != produced) lastError = r = kErrShortWrite;
          }
        } while (stream.avail_out == 0);
      } while (ret != Z_STREAM_END && ret != Z_STREAM_ERROR);
    }
    if (ret != Z_STREAM_END) {
      lastError = r = kErrDeflate;
    } else {
      uint8_t trailer[kDigestSize];
      Md5Final(trailer, &digest);
      if (fwrite(trailer, 1, kDigestSize, out) != size_t(kDigestSize)) lastError = r = kErrShortWrite;
    }
    // Also reached after a failed deflateInit; the stream then holds no state and zlib just
    // answers with an error code.
    deflateEnd(&stream);
  }
  delete encipher;
  return r;
}
