// The recorder's user settings: four plain records and SettingsStore, which keeps them in one row
// of the table sgparameters in an SQLite database ("rozideva.ini") and caches the last values set.
// Used on the GUI thread only.
#pragma once

#include "ystring.h"

struct sqlite3;

// Where and how the movie file is written.
struct FileSettings {
  YStringC filename;
  YStringC dirname;
  int autocreatefile = 1;     // 1: a date-and-time name inside dirname; 0: filename
  int enablecompression = 1;
  int enableenc = 0;          // always 0
};

// Window and start behaviour.
struct GeneralSettings {
  int minafterstart = 1;
  int minafterstartapp = 0;
  int startrec = 0;
};

// Colour and size of the recording.
struct VideoSettings {
  int usefullcolor = 1;       // 0: 256 grey levels
  int usefullresolution = 1;  // 0: reduced to resolutionvalue
  int resolutionvalue = 100;  // percent, 1..100
};

struct SoundSettings {
  int usesound = 0;
  int usestereo = 0;
  int frequency = 1;          // rate index 1..4: 8, 11, 22, 44 kHz
};

// Every operation answers 1 for success and 0 for failure.
class SettingsStore {
public:
  // The data version this program writes.
  static const int kCurrentVersion = 3;

  SettingsStore();
  virtual ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int Open(const char* path);
  int Reopen(const char* path);

  // The record goes into the cache; with cacheOnly not 0 the database is left alone.
  int SetFile(const FileSettings& record, int cacheOnly);
  int SetGeneral(const GeneralSettings& record, int cacheOnly);
  int SetVideo(const VideoSettings& record, int cacheOnly);
  int SetSound(const SoundSettings& record, int cacheOnly);

  // fromCache exactly 1 copies the cache; otherwise the row is read and the cache is untouched.
  int GetFile(FileSettings& record, int fromCache);
  // The cache while the last Set was cache-only, else the database.
  int GetFile(FileSettings& record);
  int GetGeneral(GeneralSettings& record, int fromCache);
  int GetVideo(VideoSettings& record, int fromCache);
  int GetSound(SoundSettings& record, int fromCache);

private:
  void Close();
  int CreateTable();
  int ReadVersion(int* found);
  int Migrate(int hadRow);
  int Execute(const char* statement);

  sqlite3* m_database;
  int m_version;
  int m_cacheOnly;
  FileSettings m_file;
  GeneralSettings m_general;
  VideoSettings m_video;
  SoundSettings m_sound;
};
