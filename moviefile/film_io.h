// FilmIO: the block-level reader and writer of movie files over the container VELDFilmC. Writing,
// it turns frame, cursor and sound records into blocks, keeps the chain of previous-block offsets,
// cuts payloads into pieces of at most 32,768 bytes and compresses them with zlib. Reading, it
// verifies the header block, hands out one logical item per call (payloads reassembled and
// uncompressed) and positions itself at frame markers and key frames by walking that chain.
//
// The reader's input is any file a stranger sends: every length, count and offset read from it is
// bounded before it is used to allocate, copy, seek or loop.
//
// No lock: callers keep calls from different threads apart. The container has its own.
#pragma once

#include "film_blocks.h"
#include "film_records.h"
#include "film_status.h"

#include <cstdint>

class VELDFilmC;
class YBufferC;

class FilmIO {
public:
  FilmIO();
  virtual ~FilmIO();
  FilmIO(const FilmIO&) = delete;
  FilmIO& operator=(const FilmIO&) = delete;

  // Writing.
  bool Create(const char* path, int compressionMode, int dontCreate, int formatVersion);
  bool WriteHeader(const FilmHeaderRecord& record);
  bool WriteFrame(FilmFrameRecord& record);
  bool WriteCursor(const FilmCursorRecord& record);
  bool WriteSound(FilmSoundRecord& record);
  bool WriteEnd();
  bool FinishHeader(int lastFrame, int endTime);

  // Reading.
  bool Open(const char* path);
  bool ReadHeader(FilmHeaderRecord* record);
  bool ReadBlock(FilmReadItem* item);
  bool GoToFrame(unsigned frame);
  bool SeekKeyFrame(int frame);
  bool SeekBlock(int offset);
  void CancelScan() { cancel = 1; }

  bool Close();
  int IsOpen() const { return open; }

  FilmStatus Status() const { return status; }
  const FilmHeaderRecord& Header() const { return header; }
  int CurrentFrame() const { return int(currentFrame); }
  int LastKeyFrame() const { return lastKeyFrame; }

  // Largest raw sound packet the reader takes: the recorder's are 200 ms, at most 35,280 bytes.
  enum : uint32_t { kMaxSoundBytes = 1u << 20 };
  // Largest raw frame payload the reader takes, whatever the header's picture says.
  enum : uint32_t { kMaxPictureBytes = 256u << 20 };

private:
  // One ReadBlock call's pending payload.
  struct ReadState;
  enum HandlerResult { kHandled, kNeedMore, kFailed };

  bool BeginWrite();
  bool WriteBlock(FilmBlock& block);
  bool WritePieces(uint8_t pieceType, const uint8_t* bytes, uint32_t length);
  bool StoredPayload(uint32_t& compression, uint8_t*& compressedData, uint32_t& compressedLength,
                     const uint8_t* data, uint32_t length, const uint8_t*& stored,
                     uint32_t& storedLength);
  bool WriteFrameData(FilmFrameRecord& record);
  bool WriteSoundData(FilmSoundRecord& record);
  bool CompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                       uint32_t* outLength);
  bool UncompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                         uint32_t* inOutLength);

  bool DecodeHeader1(const uint8_t* slot, int slotLength, FilmHeaderRecord* record);
  bool DecodeHeader2(const uint8_t* slot, int slotLength, FilmHeaderRecord* record);
  bool DecodeHeader(FilmHeaderBlock& block, const uint8_t* slot, int slotLength,
                    FilmHeaderRecord* record);
  uint64_t PictureLimit() const;

  HandlerResult ReadFrameBlock(ReadState& st, FilmReadItem* item, int& missing);
  HandlerResult ReadDataBlock(ReadState& st, FilmReadItem* item, uint8_t type, int& missing);
  HandlerResult ReadCursorBlock(ReadState& st, FilmReadItem* item, uint8_t type, int& missing);
  HandlerResult ReadEndBlock(ReadState& st, FilmReadItem* item, int& missing);
  HandlerResult ReadSoundBlock(ReadState& st, FilmReadItem* item, int& missing);
  HandlerResult DecodeFront(YMsgStructClass& block, int& missing);
  bool SetUpPayload(ReadState& st, uint32_t compression, uint32_t rawLength,
                    uint32_t storedLength, uint32_t pieceCount, uint64_t rawLimit,
                    uint8_t** data, uint32_t* length, uint8_t** compressedData,
                    uint32_t* compressedLength);
  void DropPending(ReadState& st, FilmReadItem* item);
  int ReadMore(int ask);
  void ConsumeFront(unsigned length);

  bool ScanToFrame(unsigned frame, bool forward);
  bool StepFrameMarker(unsigned* frameOut, int* keyFrameSeen, bool forward);
  bool SeekReadPosition();

  int formatVersion;
  FilmHeaderRecord header;
  uint32_t lastBlockOffset;
  int firstBlock;
  int cancel;
  int lastKeyFrame;
  uint32_t lastKeyFrameOffset;
  uint32_t currentFrame;
  uint32_t nextBlockOffset;
  int scannedBackward;
  VELDFilmC* container;
  FilmStatus status;
  int open;
  int endOfData;
  YBufferC* readBuffer;
};
