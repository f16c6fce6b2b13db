// FilmIO: the block-level movie reader and writer over the container VELDFilmC. Writing, it turns
// header, frame, cursor and sound records into blocks, keeps the previous-block chain and cuts
// payloads into pieces of at most 32,768 bytes, compressed with zlib when a record asks. Reading,
// it verifies the header block, hands out one logical item per call with its payload reassembled,
// and positions itself at frame markers and key frames. Films come from strangers: every length,
// count and offset read from one is checked before it is used.
#pragma once

#include "film_blocks.h"
#include "film_records.h"
#include "film_seek_index.h"
#include "veld_film.h"

#include "ybuffer.h"

#include <cstdint>

enum FilmStatus {
  kFilmOk = 0,
  kFilmOpenError = 1,
  kFilmCreateError = 2,
  kFilmNotOpened = 3,
  kFilmWriteError = 4,
  kFilmReadError = 5,
  kFilmCorrupted = 6,
  kFilmInvalidFormat = 7,
  kFilmInvalidStreamKey = 8,
  kFilmCompressError = 9,
  kFilmInvalidFrame = 10,
};

// zlib's level for compressed frame and sound payloads: what desktop films were measured smallest
// with at a cost the recorder keeps up with (tools/bench: film_vs_tile32, writer_vs_zlib).
enum { kFilmPayloadLevel = 9 };

// Texts of codes 0..10; any other code gives the text answered last ("unknown" at first).
const char* FilmStatusText(int code);

class FilmIO {
public:
  FilmIO();
  ~FilmIO();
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
  // False, with status 4, also when records were lost on the way: the film holds what was
  // written whole, and says nothing of what is missing.
  bool Close();
  // Closes without finishing and removes the file when this writer's Create made it.
  void Discard();
  bool IsOpen() const { return open != 0; }
  // The zlib level of the payloads written from now on (kFilmPayloadLevel unless changed).
  void SetPayloadLevel(int level) { payloadLevel = level; }
  // Records that a failed write dropped since Create; none of their bytes are in the film.
  uint32_t LostRecords() const { return lostRecords; }

  // Reading.
  bool Open(const char* path);
  bool ReadHeader(FilmHeaderRecord* record);
  bool ReadBlock(FilmReadItem* item);
  bool GoToFrame(unsigned frame);
  bool SeekKeyFrame(int frame);
  bool SeekBlock(int64_t offset);
  // SeekKeyFrame, also for a frame that no marker carries (a capture that fell behind folds
  // frames away, and a film may start after frame 1). Such a frame shows what reading from the
  // start shows there: the picture of the last marker below it, so the reader goes to that
  // marker's key frame, or to the start of the stream when no marker lies below. Reading on to
  // the first marker above the frame then shows it.
  bool SeekKeyFrameUpTo(int frame);
  // Reading resumes at the stream's first block, as after Open.
  bool AtStreamStart() const { return open && place.nextBlockOffset == 0; }
  void CancelScan() { cancel = 1; }
  // Gathers where the film's frame markers and key frames lie, so that seeks need not scan the
  // file; the first seek that scans does it when this was not called. False when the film cannot
  // be indexed (not open, or its data stream is compressed or enciphered as a whole).
  bool IndexForSeeking();
  // Off: every seek scans the file, the reference the index agrees with. On by default.
  void SetSeekIndexing(bool on);
  // The cursor shape in force where reading resumes, as the cursor samples before it set it;
  // false when none did or the film cannot be indexed. A seek lands on a key frame, which
  // carries no shape of its own.
  bool CursorShapeInForce(uint32_t* shape);

  FilmStatus Status() const { return status; }
  int CurrentFrame() const { return int(place.currentFrame); }
  const FilmHeaderRecord& Header() const { return header; }

private:
  // Writing.
  bool EnterWrite();
  bool WriteBlockStep(FilmBlock& block, bool chainsStream, bool last = false);
  void BeginRecord();
  void LoseRecord();
  bool WritePieces(const uint8_t* bytes, uint32_t length, bool sound);
  bool CompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                       uint32_t* outLength);

  // Reading.
  struct Pending;
  struct Blocks;
  bool DecodeHeader1(const uint8_t* slot, int slotLength, FilmHeaderRecord* record);
  bool DecodeHeader2(const uint8_t* slot, int slotLength, FilmHeaderRecord* record);
  bool DecodeHeader(FilmHeaderBlock& block, const uint8_t* slot, int slotLength,
                    FilmHeaderRecord* record);
  bool FillReadBuffer(int readSize);
  int DecodeFront(YMsgStructClass& block);
  void ConsumeFront(int length);
  void LogBlock(uint8_t type, const FilmBlock& base, int length, bool completed) const;
  bool ReadFrameBlock(FilmFrameBlock& block, FilmReadItem* item, Pending& pending);
  bool SetUpPayload(uint32_t compression, uint32_t rawLength, uint32_t storedLength,
                    uint32_t pieceCount, uint32_t rawLimit, uint8_t** data, uint32_t* length,
                    uint8_t** compressedData, uint32_t* compressedLength, Pending& pending);
  bool AppendPiece(FilmDataBlock& block, FilmReadItem* item, Pending& pending);
  void DropPending(FilmReadItem* item, Pending& pending);
  bool UncompressPayload(int method, const uint8_t* bytes, uint32_t length, uint8_t** out,
                         uint32_t* inOutLength);
  bool ScanToFrame(uint32_t frame, bool forward);
  bool LastMarkerUpTo(uint32_t frame, uint32_t* marker);
  // The key frame a frame step met last, in the step's direction; number -1 when none.
  struct KeyFrameMet {
    int32_t number = -1;
    uint32_t offset = 0;
  };
  bool StepFrameMarker(uint32_t* frameOut, KeyFrameMet* met, bool forward);
  bool StepFrameMarkerInFile(uint32_t* frameOut, KeyFrameMet* met, bool forward);
  bool SettleIndexedPosition();
  void DropSeekIndex();
  bool SeekReadPosition();
  struct Place;
  void GiveBackPlace(const Place& before);
  void ClearReadBuffer();
  uint32_t FrameRawLimit() const;
  void DropContainer();
  void DeleteBlocks();

  // Where the reader stands in the data stream and what it knows of the key frames before that:
  // Open starts it afresh, and a seek that fails gives it back as it was.
  struct Place {
    uint32_t currentFrame = 0;     // the frame being read, or the marker a scan stopped at
    uint32_t nextBlockOffset = 0;  // data-stream offset of the next block to decode
    // The last key frame met at or before nextBlockOffset; -1 none, or none known since a
    // backward scan passed it.
    int32_t lastKeyFrame = -1;
    uint32_t lastKeyFrameOffset = 0;  // where reading resumes for it
    uint32_t scannedBackward = 0;  // the last scan that found its frame went backwards
    // The last GoToFrame's backward scan passed the key frame of the frame it stopped at.
    bool scanPassedOwnKeyFrame = false;
    // The block that ends at nextBlockOffset, known when reading put the reader there: where
    // reading stopped (at the end, or at a block cut short) no block may begin.
    bool blockBeforeKnown = false;
    uint32_t blockBeforeOffset = 0;

    void StandAt(uint32_t offset) {
      nextBlockOffset = offset;
      blockBeforeKnown = false;
    }
  };

  uint32_t formatVersion = 0;
  int payloadLevel = kFilmPayloadLevel;
  FilmHeaderRecord header;
  uint32_t lastBlockOffset = 0;
  uint32_t firstBlock = 0;
  uint32_t cancel = 0;
  Place place;
  VELDFilmC* container = nullptr;
  FilmStatus status = kFilmNotOpened;
  uint32_t open = 0;
  uint32_t endOfData = 0;
  YBufferC* readBuffer = nullptr;
  // Block objects the reader decodes into, made once: building one costs more than decoding it.
  Blocks* blocks = nullptr;
  // Whether ReadHeader read this film's header, whose picture size bounds frame payloads.
  uint8_t headerRead = 0;

  // Seeking through the index: steps taken in memory leave the container's position to be
  // settled at place.nextBlockOffset before anything reads.
  enum { kIndexNotBuilt, kIndexReady, kIndexUnavailable };
  FilmSeekIndex seekIndex;
  uint8_t indexState = kIndexNotBuilt;
  uint8_t seekIndexing = 1;
  uint8_t indexedPositionPending = 0;
  // Writer: what a failed record goes back to, and what was lost.
  uint32_t recordChainOffset = 0;
  uint32_t recordFirstBlock = 0;
  uint32_t lostRecords = 0;
  uint32_t headerLost = 0;
};
