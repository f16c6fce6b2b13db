// VELDFilmC: the ".sgm" movie file container, one object per open file. Writing, it lays down
// the prefix (header message, two tags, two 512-byte slots), passes every data byte through a
// running MD5 and an optional cipher, lets its user rewrite the user-header slot, and ends the
// file with the digest; when asked it then rewrites the file with its data stream deflated.
// Reading, it checks the prefix and delivers the plain data stream, deciphering and inflating as
// needed, and seeks within plain files. Users see data-stream offsets only.
#pragma once

#include "film_container_header.h"
#include "md5.h"
#include "stream_cipher.h"

#include "ybuffer.h"
#include "ydata.h"
#include "ystring.h"
#include "ycriticalsection.h"

#include <cstdint>
#include <cstdio>

struct z_stream_s;

class VELDFilmC {
public:
  // Status codes. 4, 5, 7 (mostly), 23, 26 and the level case of 14 come only from the compress
  // pass and reach the caller as Close's answer. 18 is not used.
  enum ErrorT : int32_t {
    kOk = 0,
    kErrOpenRead = 1,        // the file cannot be opened for reading
    kErrCreate = 2,          // the file cannot be created
    kErrNoFile = 3,          // no open file
    kErrReopen = 4,          // compress pass: the closed file cannot be reopened
    kErrTempCreate = 5,      // compress pass: the temporary file cannot be created
    kErrCipherNotAllowed = 6,  // cipher attached to a file created without one
    kErrDeflate = 7,
    kErrInflate = 8,
    kErrPrefix = 9,          // the prefix cannot be read in full
    kErrNotReading = 10,     // Read on a container being written
    kErrNotWriting = 11,     // Write on a container opened for reading
    kErrShortWrite = 12,
    kErrVersion = 13,
    kErrCompression = 14,
    kErrCipherKind = 15,
    kErrSignature = 16,
    kErrContentKind = 17,
    kErrNoCipher = 19,       // enciphered data and no cipher attached
    kErrWrongKey = 20,
    kErrNoKeyCheck = 21,     // enciphered file without a key check; reading goes on
    kErrDigest = 22,
    kErrTempName = 23,
    kErrMode = 24,           // not allowed in this mode
    kErrPosition = 25,       // positioning failed, or an offset outside the data stream
    kErrReplace = 26,        // compress pass: the compressed file could not replace the movie
    kErrTooLarge = 27,       // the file would pass the 2 GB that its 32-bit offsets can address
    kErrNameGone = 28,       // Close: the file being written no longer has its name on disk
  };

  enum { kModeCreate = 0, kModeOpen = 1 };
  // Reads take the file in chunks of kChunkSize, or up to kPlainChunkSize at once from a plain
  // data stream when more is asked for: fewer calls for the large pieces of a film.
  enum { kSlotSize = 512, kTagSize = 16, kDigestSize = 16, kChunkSize = 1024 };
  enum { kPlainChunkSize = 65536 };
  // Room the file being written keeps beyond its data, already on disk, so that a full disk still
  // takes the trailer and a last block of up to kTailRoom - kDigestSize bytes.
  enum { kTailRoom = 64 };

  VELDFilmC(const char* path, int mode, const uint8_t* userBytes, int userLength, int contentKind,
            const CipherBase* cipher, int compressionLevel, const char* checkName);
  ~VELDFilmC();
  VELDFilmC(const VELDFilmC&) = delete;
  VELDFilmC& operator=(const VELDFilmC&) = delete;

  ErrorT LastError() const { return lastError; }

  // Writing. A write that fails leaves nothing of itself in the stream: the file position, the
  // digest and the cipher stay where the last whole write left them, and later writes go on
  // from there.
  int Write(const uint8_t* bytes, int n);
  // The stream's last bytes before Close: they may take the room kept for the ending.
  int WriteLast(const uint8_t* bytes, int n);
  int Tell() const { return dataPosition; }
  // A point that the user can bring the stream back to when a record of several writes cannot
  // be completed; RollBack drops everything written after it.
  void MarkRollbackPoint();
  bool RollBack();
  // Closes a file being written without finishing it and removes it when this container made it.
  void Discard();
  bool WriteUserHeader(const YDataC& header);
  int SetCompressionLevel(int level);
  ErrorT Close();

  // Reading.
  ErrorT CheckHeader() const;
  int Read(uint8_t* out, int n);
  int ReadInto(YBufferC& target, int n, bool reset);
  ErrorT Seek(int64_t offset);
  // Plain files only (those Seek accepts): up to n bytes of the data stream from offset, taken
  // from the file in one read, past the digest and the read-ahead; what Read delivers next stays
  // as it was. Answers the count (0 at the end of the data), -1 when the file cannot be read so.
  int ReadAt(int64_t offset, uint8_t* out, int n);
  int64_t DataLength() const { return dataLength; }
  YDataC GetUserHeader() const;
  int AttachCipher(const CipherBase& cipher);

  // Header access and checks.
  int CompressionLevel() const;
  int CipherKind() const;
  int ContentKind() const;
  bool GetUserBytes(uint8_t** data, int* size);
  int UserBytesLength() const;
  void MakeTag(const uint8_t* bytes, int n, uint8_t out[16]) const;
  bool CheckTag(const uint8_t* bytes, int n, const uint8_t tag[16]) const;
  bool CheckHeaderTag();
  bool CheckFileName(const char* name);
  bool ReadStoredDigest(uint8_t out[16]) const;
  ErrorT VerifyDigest();
  int Progress() const;
  static int FileVersion(const char* path);

  // Whether a file holding prefixBytes, dataBytes and the trailer stays addressable by 32-bit
  // signed offsets.
  static bool FitsFileLimit(int64_t prefixBytes, int64_t dataBytes);

private:
  void InitNew(const char* path, const uint8_t* userBytes, int userLength, int contentKind,
               const CipherBase* cipher);
  void Open(const char* path);
  ErrorT ReadPrefix(FILE* file, FilmContainerHeader& header);
  ErrorT FillBuffer(unsigned wanted);
  ErrorT InflateChunk();
  ErrorT CheckStreamKey();
  ErrorT CompressPass();
  ErrorT DeflateCopy(FILE* in, FILE* out);
  bool CipherMatches() const;
  bool InflaterHasInput() const;
  void DigestHeaderMessage(Md5Context* digest);
  bool WritePrefix(const uint8_t* message, int messageLength);
  int WriteData(const uint8_t* bytes, int n, int room);
  bool KeepRoom(int64_t end, int room);
  bool ReturnTo(int32_t position);
  int64_t WritePrefixLength() const { return int64_t(userSlotOffset) + 2 * kSlotSize; }

  YStringC filePath;
  int32_t compressionLevel = 0;
  int32_t openMode = -1;
  FILE* fileStream = nullptr;
  ErrorT lastError = kOk;
  ErrorT prefixResult = kOk;
  uint8_t prefixRead = 0;
  CipherBase* attachedCipher = nullptr;
  ErrorT keyCheckResult = kOk;
  uint8_t keyChecked = 0;
  FilmContainerHeader headerMessage;
  uint8_t tagA[kTagSize] = {};
  uint8_t tagB[kTagSize] = {};
  uint8_t spareSlot[kSlotSize] = {};
  uint8_t userHeaderSlot[kSlotSize] = {};
  int32_t prefixLength = 0;
  int32_t userSlotOffset = 0;
  int32_t dataPosition = 0;
  Md5Context runningDigest = {};
  YBufferC dataBuffer;
  YBufferC inflateInput;
  int32_t dataLength = 0;
  int32_t readOffset = 0;
  z_stream_s* inflater = nullptr;
  int32_t inflateFlush = 0;
  uint8_t inflateEnded = 0;  // the zlib stream reached its end; what follows is not data
  // Only the digest check reads the running digest back: other readers skip the MD5 work.
  uint8_t digestReads = 0;
  YCriticalSectionC writeLock;
  YStringC checkName;
  // Write mode: the file length known to be on disk, data and room together.
  int64_t allocatedEnd = 0;
  // Write mode: the stream position is unknown after a failed seek; nothing more is written.
  uint8_t positionLost = 0;
  // Write mode: this container made the file, rather than truncating one that was there.
  uint8_t createdFile = 0;
  int32_t markPosition = 0;
  Md5Context markDigest = {};
  CipherBase* markCipher = nullptr;
};
