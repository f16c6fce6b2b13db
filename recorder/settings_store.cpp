#include "settings_store.h"

#include "settings_files.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>

// The table sgparameters, one row. Columns in file order:
//   version_id integer primary key   data version of the row (3 now; 1 and 2 are migrated)
//   filename varchar(256), dirname varchar(256)
//   autocreatefile, minafterstart, startrec, minafterstartapp, enablecompression, enableenc,
//   usefullcolor, usefullresolution, resolutionvalue, usesound, usestereo, frequency   number
// Values that a write stores are bound to its statement, never spliced into its text; the reads
// carry only the row's version, a number of this program's own.

namespace {

const char kCreateTable[] =
    "CREATE TABLE sgparameters ("
    "version_id integer primary key, filename varchar(256), dirname varchar(256), "
    "autocreatefile number, minafterstart number, startrec number, minafterstartapp number, "
    "enablecompression number, enableenc number, usefullcolor number, usefullresolution number, "
    "resolutionvalue number, usesound number, usestereo number, frequency number)";

const int kBusyWaitMs = 1000;
const char kMoviesFolder[] = "Brivola Movies";
const char kDefaultMovie[] = "session.sgm";

// A text from sqlite3_mprintf, freed on every path.
class SqlText {
public:
  explicit SqlText(char* text) : m_text(text) {}
  ~SqlText() { sqlite3_free(m_text); }
  SqlText(const SqlText&) = delete;
  SqlText& operator=(const SqlText&) = delete;
  const char* Get() const { return m_text; }

private:
  char* m_text;
};

// A write whose values are bound in order: texts as given, numbers as integers.
class BoundWrite {
public:
  BoundWrite(sqlite3* database, const char* sql) {
    m_ok = database && sqlite3_prepare_v2(database, sql, -1, &m_statement, nullptr) == SQLITE_OK;
  }
  ~BoundWrite() { sqlite3_finalize(m_statement); }
  BoundWrite(const BoundWrite&) = delete;
  BoundWrite& operator=(const BoundWrite&) = delete;

  BoundWrite& Text(const char* value) {
    m_ok = m_ok && sqlite3_bind_text(m_statement, ++m_index, value ? value : "", -1,
                                     SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  BoundWrite& Number(int value) {
    m_ok = m_ok && sqlite3_bind_int(m_statement, ++m_index, value) == SQLITE_OK;
    return *this;
  }
  bool Run() { return m_ok && sqlite3_step(m_statement) == SQLITE_DONE; }
  // An UPDATE that matched no row is a failure, not a silent success.
  int UpdateRow(sqlite3* database) { return Run() && sqlite3_changes(database) > 0 ? 1 : 0; }

private:
  sqlite3_stmt* m_statement = nullptr;
  bool m_ok = false;
  int m_index = 0;
};

// The first row of a query's answer; a null value is SQL NULL.
class QueryRow {
public:
  QueryRow() = default;
  ~QueryRow() {
    if (m_table) sqlite3_free_table(m_table);
  }
  QueryRow(const QueryRow&) = delete;
  QueryRow& operator=(const QueryRow&) = delete;

  // False when the query fails, finds no row, or answers other than `columns` columns.
  bool Run(sqlite3* database, const char* sql, int columns) {
    if (!sql) return false;
    int rows = 0;
    int cols = 0;
    if (sqlite3_get_table(database, sql, &m_table, &rows, &cols, nullptr) != SQLITE_OK) return false;
    if (rows < 1 || cols != columns) return false;
    m_columns = cols;
    return true;
  }

  // The table starts with the column names.
  const char* Value(int column) const { return m_table[m_columns + column]; }

private:
  char** m_table = nullptr;
  int m_columns = 0;
};

// A stored number as an int: the leading integer of its text, held to the int range, so that
// whatever the file holds gives a defined value.
int StoredNumber(const char* text) {
  const long long n = strtoll(text, nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

// A NULL value leaves the field as it was.
void TakeNumber(const char* value, int* field) {
  if (value) *field = StoredNumber(value);
}

void TakeFlag(const char* value, int* field) {
  if (value) *field = StoredNumber(value) != 0 ? 1 : 0;
}

void TakeText(const char* value, YStringC* field) {
  if (value) *field = value;
}

int AsFlag(int value) { return value != 0 ? 1 : 0; }

}  // namespace

SettingsStore::SettingsStore() : m_database(nullptr), m_version(0), m_cacheOnly(0) {}

SettingsStore::~SettingsStore() { Close(); }

void SettingsStore::Close() {
  if (!m_database) return;
  sqlite3_close(m_database);
  m_database = nullptr;
}

int SettingsStore::Open(const char* path) {
  Close();  // a second Open must not leak the first handle
  m_version = 0;
  if (!path || !*path) return 0;  // SQLite would open a private temporary database for ""
  const YStringC name = SettingsDatabaseName(path);
  if (name.IsEmpty()) return 0;
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(name.Text(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(database);  // a failed open may still hand out a handle
    return 0;
  }
  m_database = database;
  // Another connection that reads the file holds its lock for a moment; without a wait, a change
  // made on the pages in that moment would be lost.
  sqlite3_busy_timeout(m_database, kBusyWaitMs);

  int64_t size = 0;
  if (!SettingsFileSize(path, &size)) return 0;
  if (size == 0) return CreateTable();

  // Only a version that was really read may lead to a migration, which drops the table: a busy,
  // locked or foreign file fails here and keeps what it holds.
  int found = 0;
  if (!ReadVersion(&found)) return 0;
  if (found && m_version >= kCurrentVersion) return 1;
  return Migrate(found);
}

int SettingsStore::Reopen(const char* path) {
  Close();
  if (!path) return 0;
  return Open(path);
}

int SettingsStore::Execute(const char* statement) {
  if (!m_database || !statement) return 0;
  return sqlite3_exec(m_database, statement, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
}

int SettingsStore::ReadVersion(int* found) {
  *found = 0;
  QueryRow row;
  if (!row.Run(m_database, "SELECT MAX(version_id) FROM sgparameters", 1)) return 0;
  if (row.Value(0)) {
    m_version = StoredNumber(row.Value(0));
    *found = 1;
  }
  return 1;
}

int SettingsStore::CreateTable() {
  m_version = kCurrentVersion;

  YStringC folder = SettingsDocumentsFolder();
  const char separator = SettingsPathSeparator();
  if (folder.Length() > 1 && folder.Text()[folder.Length() - 1] != separator) folder += separator;
  const YStringC dirname = folder + kMoviesFolder + separator;
  const YStringC filename = dirname + kDefaultMovie;
  SettingsCreateFolder(dirname.Text());  // an existing folder is fine

  if (!Execute(kCreateTable)) return 0;
  BoundWrite insert(m_database,
                    "INSERT INTO sgparameters VALUES (?, ?, ?, 1, 1, 0, 0, 1, 0, 1, 1, 100, 0, 0, 1)");
  return insert.Number(kCurrentVersion).Text(filename.Text()).Text(dirname.Text()).Run() ? 1 : 0;
}

int SettingsStore::Migrate(int hadRow) {
  const int oldVersion = m_version;
  FileSettings file;
  GeneralSettings general;
  VideoSettings video;
  SoundSettings sound;
  if (hadRow) {
    GetFile(file, 0);
    GetGeneral(general, 0);
    if (oldVersion == 2) GetVideo(video, 0);
  }

  // One transaction: a failure part way must not leave the file without its old row.
  if (!Execute("BEGIN IMMEDIATE")) return 0;
  int done = Execute("DROP TABLE sgparameters") && CreateTable();
  // Without an old row there is nothing to carry over, and the records' empty paths would
  // replace the new row's default folder.
  if (done && hadRow) {
    done = SetFile(file, 0) && SetGeneral(general, 0) && SetVideo(video, 0) && SetSound(sound, 0);
  }
  done = done && Execute("COMMIT");
  if (!done) {
    Execute("ROLLBACK");
    m_version = oldVersion;
    return 0;
  }
  return 1;
}

int SettingsStore::SetFile(const FileSettings& record, int cacheOnly) {
  m_file = record;
  m_cacheOnly = cacheOnly;
  if (cacheOnly) return 1;
  if (!m_database) return 0;
  BoundWrite update(m_database,
                    "UPDATE sgparameters SET filename=?, enablecompression=?, enableenc=0, "
                    "dirname=?, autocreatefile=? WHERE version_id=?");
  update.Text(record.filename.Text()).Number(record.enablecompression);
  update.Text(record.dirname.Text()).Number(record.autocreatefile).Number(m_version);
  return update.UpdateRow(m_database);
}

int SettingsStore::SetGeneral(const GeneralSettings& record, int cacheOnly) {
  m_general = record;
  m_cacheOnly = cacheOnly;
  if (cacheOnly) return 1;
  if (!m_database) return 0;
  BoundWrite update(m_database,
                    "UPDATE sgparameters SET minafterstart=?, startrec=?, minafterstartapp=? "
                    "WHERE version_id=?");
  update.Number(AsFlag(record.minafterstart)).Number(AsFlag(record.startrec));
  update.Number(AsFlag(record.minafterstartapp)).Number(m_version);
  return update.UpdateRow(m_database);
}

int SettingsStore::SetVideo(const VideoSettings& record, int cacheOnly) {
  m_video = record;
  m_cacheOnly = cacheOnly;
  if (cacheOnly) return 1;
  if (!m_database) return 0;
  BoundWrite update(m_database,
                    "UPDATE sgparameters SET usefullcolor=?, usefullresolution=?, "
                    "resolutionvalue=? WHERE version_id=?");
  update.Number(record.usefullcolor).Number(record.usefullresolution);
  update.Number(record.resolutionvalue).Number(m_version);
  return update.UpdateRow(m_database);
}

int SettingsStore::SetSound(const SoundSettings& record, int cacheOnly) {
  m_sound = record;
  m_cacheOnly = cacheOnly;
  if (cacheOnly) return 1;
  if (!m_database) return 0;
  BoundWrite update(m_database,
                    "UPDATE sgparameters SET usesound=?, usestereo=?, frequency=? "
                    "WHERE version_id=?");
  update.Number(AsFlag(record.usesound)).Number(AsFlag(record.usestereo));
  update.Number(record.frequency).Number(m_version);
  return update.UpdateRow(m_database);
}

int SettingsStore::GetFile(FileSettings& record, int fromCache) {
  if (fromCache == 1) {
    record = m_file;
    return 1;
  }
  if (!m_database) return 0;
  SqlText sql(sqlite3_mprintf(
      "SELECT filename, enablecompression, enableenc, dirname, autocreatefile "
      "FROM sgparameters WHERE version_id=%d",
      m_version));
  QueryRow row;
  if (!row.Run(m_database, sql.Get(), 5)) return 0;
  TakeText(row.Value(0), &record.filename);
  TakeFlag(row.Value(1), &record.enablecompression);
  TakeFlag(row.Value(2), &record.enableenc);
  TakeText(row.Value(3), &record.dirname);
  TakeFlag(row.Value(4), &record.autocreatefile);
  return row.Value(0) ? 1 : 0;
}

int SettingsStore::GetFile(FileSettings& record) { return GetFile(record, m_cacheOnly); }

int SettingsStore::GetGeneral(GeneralSettings& record, int fromCache) {
  if (fromCache == 1) {
    record = m_general;
    return 1;
  }
  if (!m_database) return 0;
  SqlText sql(sqlite3_mprintf(
      "SELECT minafterstart, startrec, minafterstartapp FROM sgparameters WHERE version_id=%d",
      m_version));
  QueryRow row;
  if (!row.Run(m_database, sql.Get(), 3)) return 0;
  TakeFlag(row.Value(0), &record.minafterstart);
  TakeFlag(row.Value(1), &record.startrec);
  TakeFlag(row.Value(2), &record.minafterstartapp);
  return (row.Value(0) || row.Value(1)) ? 1 : 0;
}

int SettingsStore::GetVideo(VideoSettings& record, int fromCache) {
  if (fromCache == 1) {
    record = m_video;
    return 1;
  }
  if (!m_database) return 0;
  SqlText sql(sqlite3_mprintf(
      "SELECT usefullcolor, usefullresolution, resolutionvalue FROM sgparameters "
      "WHERE version_id=%d",
      m_version));
  QueryRow row;
  if (!row.Run(m_database, sql.Get(), 3)) return 0;
  TakeFlag(row.Value(0), &record.usefullcolor);
  TakeFlag(row.Value(1), &record.usefullresolution);
  if (row.Value(2)) {
    const int percent = StoredNumber(row.Value(2));
    if (percent >= 1 && percent <= 100) record.resolutionvalue = percent;
  }
  return 1;
}

int SettingsStore::GetSound(SoundSettings& record, int fromCache) {
  if (fromCache == 1) {
    record = m_sound;
    return 1;
  }
  if (!m_database) return 0;
  SqlText sql(sqlite3_mprintf(
      "SELECT usesound, usestereo, frequency FROM sgparameters WHERE version_id=%d", m_version));
  QueryRow row;
  if (!row.Run(m_database, sql.Get(), 3)) return 0;
  TakeFlag(row.Value(0), &record.usesound);
  TakeFlag(row.Value(1), &record.usestereo);
  TakeNumber(row.Value(2), &record.frequency);
  return (row.Value(0) || row.Value(1) || row.Value(2)) ? 1 : 0;
}
