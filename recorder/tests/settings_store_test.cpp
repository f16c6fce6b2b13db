/*
 * Tests a settings store that keeps its settings in one row of an SQLite table and mirrors them in
 * an in-memory cache. The fixture gives each test a fresh folder as current directory; a test then
 * prepares the file through a raw SQLite connection, opens a store on it, calls its Get and Set
 * methods, and reads the row back through another raw connection. The last argument of those
 * methods picks the target: 0 means the database, 1 the cache alone. Raw connections are mostly
 * temporaries that close at the end of the statement, so they hold no lock when the store runs.
 */
#include "settings_files.h"
#include "settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The 15 columns in table order. Rows are compared by position, so DefaultRow(), the value lists
// given to WriteOldRow() and the expected rows must all follow this order.
const char kColumns[] =
    "version_id integer primary key, filename varchar(256), dirname varchar(256), "
    "autocreatefile number, minafterstart number, startrec number, minafterstartapp number, "
    "enablecompression number, enableenc number, usefullcolor number, usefullresolution number, "
    "resolutionvalue number, usesound number, usestereo number, frequency number";

using Row = std::vector<std::string>;

// A second connection to the settings file, to prepare and inspect it behind the store's back.
class RawDb {
public:
  // A failed open is recorded as a test failure but does not stop the test, because a constructor
  // cannot use the ASSERT macros.
  explicit RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path;
    }
  }
  // sqlite3_close refuses to close while statements are pending, which is why Rows() finalizes its
  // statement before it returns. Closing also rolls back a transaction left open.
  ~RawDb() { sqlite3_close(m_db); }

  // Runs all statements in the string, separated by semicolons, and discards any result rows.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    // SQLite allocates the message, so it has to be released here; freeing null does nothing.
    sqlite3_free(error);
  }

  // Every row as texts; SQL NULL reads as "<null>".
  std::vector<Row> Rows(const std::string& sql) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
      return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        // The text pointer is valid only until the next step or finalize, so it is copied into a
        // std::string at once.
        row.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // Sorted by version_id, the first column. Comparing the whole list also proves the number of
  // rows, so a leftover row next to the expected one fails the test.
  std::vector<Row> All() { return Rows("SELECT * FROM sgparameters ORDER BY 1"); }

private:
  sqlite3* m_db = nullptr;
};

// Each test runs in a folder of its own, which is also the current directory (the native build's
// documents folder).
class SettingsStoreTest : public ::testing::Test {
protected:
  // The order matters: a folder left by an aborted run is removed first, and the old current
  // directory is saved before it is changed, so that TearDown() can go back.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string safe;
    // Characters other than letters and digits become underscores. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char c : name) safe += (isalnum(static_cast<unsigned char>(c)) ? c : '_');
    m_dir = fs::temp_directory_path() / ("brivo_settings_" + safe);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_previous = fs::current_path();
    fs::current_path(m_dir);
    m_path = (m_dir / "rozideva.ini").string();
  }
  void TearDown() override {
    // Leave the folder before deleting it, since Windows does not remove a current directory.
    fs::current_path(m_previous);
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that is still in use cannot break
    // the teardown.
    fs::remove_all(m_dir, ignored);
  }

  // A table in the file's layout holding one row of the given version.
  void WriteOldRow(int version, const std::string& values) {
    // The values are raw SQL for the 14 columns after version_id, so quotes must already be
    // doubled. The file must not hold the table yet, as CREATE TABLE would fail. The connection
    // closes on return, leaving the file unlocked for the store.
    RawDb db(m_path);
    db.Exec(std::string("CREATE TABLE sgparameters (") + kColumns + ")");
    db.Exec("INSERT INTO sgparameters VALUES (" + std::to_string(version) + ", " + values + ")");
  }

  std::string FileBytes() {
    // Binary mode keeps line ends as they are, so the result can be compared byte for byte.
    std::ifstream in(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path m_dir;
  fs::path m_previous;
  std::string m_path;
};

// Builds the expected folder with a separator at its end: "/tmp/a" gives "/tmp/a/Brivola Movies/".
// The size is tested first, so back() is not called on an empty string.
std::string DefaultMovieFolder() {
  std::string folder = SettingsDocumentsFolder().Text();
  const char separator = SettingsPathSeparator();
  if (folder.size() > 1 && folder.back() != separator) folder += separator;
  return folder + "Brivola Movies" + separator;
}

// What a new file must contain, as text: version 3, the two paths, then the flags and numbers,
// with 100 as resolutionvalue and 1 as frequency.
Row DefaultRow() {
  const std::string dir = DefaultMovieFolder();
  return {"3", dir + "session.sgm", dir, "1", "1", "0", "0", "1", "0", "1", "1", "100", "0", "0",
          "1"};
}

TEST_F(SettingsStoreTest, MissingOrEmptyFileGetsTheDefaultRow) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "missing file");
    fs::remove(m_path);
    if (empty) std::ofstream(m_path).close();
    const std::string movies = DefaultMovieFolder();
    // The second pass would otherwise find the folder made by the first, and the check below would
    // not prove that Open() creates it.
    fs::remove_all(movies);

    SettingsStore store;
    ASSERT_EQ(1, store.Open(m_path.c_str()));
    EXPECT_TRUE(fs::is_directory(movies));
    EXPECT_EQ(std::vector<Row>{DefaultRow()}, RawDb(m_path).All());

    FileSettings file;
    EXPECT_EQ(1, store.GetFile(file, 0));
    EXPECT_EQ(file.filename, (movies + "session.sgm").c_str());
    EXPECT_EQ(file.dirname, movies.c_str());
    // Creating the table leaves the cache at the record defaults.
    FileSettings cached;
    // 7 is a marker: reading 1 afterwards shows that GetFile() overwrote the field and did not
    // just return success.
    cached.autocreatefile = 7;
    EXPECT_EQ(1, store.GetFile(cached, 1));
    EXPECT_TRUE(cached.filename.IsEmpty());
    EXPECT_EQ(1, cached.autocreatefile);
  }
}

TEST_F(SettingsStoreTest, OldRowsAreMigrated) {
  struct Case {
    int version;
    Row video;  // what the version 3 row holds afterwards
  };
  // A version 1 row gets the video defaults 1, 1, 100, while a version 2 row keeps its stored 0,
  // 0, 40.
  const Case cases[] = {{1, {"1", "1", "100"}}, {2, {"0", "0", "40"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    fs::remove(m_path);
    // Video 0, 0, 40 and sound 1, 1, 3 in both; only a version 2 row carries valid Video values.
    WriteOldRow(c.version, "'C:\\m''s\\a.sgm', 'C:\\m''s\\', 0, 0, 1, 1, 0, 0, 0, 0, 40, 1, 1, 3");

    SettingsStore store;
    ASSERT_EQ(1, store.Open(m_path.c_str()));
    // The paths and the general flags are carried over. Sound falls back to 0, 0, 1 for both
    // versions, although the old row holds 1, 1, 3.
    Row want = {"3", "C:\\m's\\a.sgm", "C:\\m's\\", "0", "0", "1", "1", "0", "0"};
    want.insert(want.end(), c.video.begin(), c.video.end());
    want.insert(want.end(), {"0", "0", "1"});
    EXPECT_EQ(std::vector<Row>{want}, RawDb(m_path).All());

    VideoSettings video;
    // 55 is neither expected value, so a read that leaves the field alone is noticed.
    video.resolutionvalue = 55;
    EXPECT_EQ(1, store.GetVideo(video, 0));
    EXPECT_EQ(c.video[2], std::to_string(video.resolutionvalue));
  }
}

TEST_F(SettingsStoreTest, TableWithoutRowGetsTheDefaults) {
  RawDb(m_path).Exec(std::string("CREATE TABLE sgparameters (") + kColumns + ")");
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  EXPECT_EQ(std::vector<Row>{DefaultRow()}, RawDb(m_path).All());
}

// A row from a newer program is read and written where it is, not looked for at version 3.
TEST_F(SettingsStoreTest, NewerRowIsKeptAndWritten) {
  WriteOldRow(4, "'f', 'd', 1, 1, 0, 0, 1, 0, 1, 1, 100, 0, 0, 1");
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  VideoSettings video;
  video.resolutionvalue = 30;
  ASSERT_EQ(1, store.SetVideo(video, 0));
  VideoSettings back;
  ASSERT_EQ(1, store.GetVideo(back, 0));
  EXPECT_EQ(30, back.resolutionvalue);
  // Still a single row, still at version 4: the write neither lowered the version nor added a
  // version 3 row.
  EXPECT_EQ((std::vector<Row>{{"4", "30"}}),
            RawDb(m_path).Rows("SELECT version_id, resolutionvalue FROM sgparameters"));
}

TEST_F(SettingsStoreTest, StoredNumbersAreReadWithTheirRules) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  struct Case {
    const char* stored;
    int resolution;  // the record held 57 before the read
    int frequency;
    int flag;
  };
  // A resolution outside 1..100 is ignored, so 0, 101 and -3 leave 57. A flag is 1 for any nonzero
  // number, including -3. Text that is no number reads as 0, and 99999999999 is cut to the largest
  // 32-bit int, 2147483647.
  const Case cases[] = {
      {"0", 57, 0, 0},         {"101", 57, 101, 1},   {"1", 1, 1, 1},
      {"100", 100, 100, 1},    {"7", 7, 7, 1},        {"-3", 57, -3, 1},
      {"'abc'", 57, 0, 0},     {"99999999999", 57, 2147483647, 1},
      {"NULL", 57, 4, 0},  // NULL keeps every field as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The value is pasted in as an SQL literal, so NULL and 'abc' arrive as a real null and a real
    // text. Without a WHERE clause the update hits the single row.
    RawDb(m_path).Exec(std::string("UPDATE sgparameters SET resolutionvalue=") + c.stored +
                       ", frequency=" + c.stored + ", usefullcolor=" + c.stored);
    VideoSettings video;
    // Known starting values, different from most results, tell a field that was kept from one that
    // was set.
    video.resolutionvalue = 57;
    video.usefullcolor = 0;
    EXPECT_EQ(1, store.GetVideo(video, 0));
    EXPECT_EQ(c.resolution, video.resolutionvalue);
    EXPECT_EQ(c.flag, video.usefullcolor);
    SoundSettings sound;
    sound.frequency = 4;
    store.GetSound(sound, 0);
    EXPECT_EQ(c.frequency, sound.frequency);
  }
}

TEST_F(SettingsStoreTest, ValuesRoundTripAndFlagsAreWrittenAsZeroOrOne) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  FileSettings file;
  // Quotes, percent signs and a piece of SQL in the paths would damage the row if they were pasted
  // or formatted into a statement unescaped.
  file.filename = "C:\\it's here\\100%d %s %n.sgm";
  file.dirname = "D:\\x'); DROP TABLE sgparameters; --\\";
  file.autocreatefile = 0;
  file.enablecompression = 0;
  // Set to 1 on purpose: the row and the later read are both expected to hold 0 for enableenc.
  file.enableenc = 1;
  // Values other than 0 and 1 show the reduction to flags: 5 and -2 are both stored as 1. The
  // members are not in column order; the 0 belongs to minafterstartapp.
  GeneralSettings general{5, 0, -2};
  VideoSettings video{0, 0, 25};
  SoundSettings sound{9, 1, 7};
  ASSERT_EQ(1, store.SetFile(file, 0));
  ASSERT_EQ(1, store.SetGeneral(general, 0));
  ASSERT_EQ(1, store.SetVideo(video, 0));
  ASSERT_EQ(1, store.SetSound(sound, 0));

  EXPECT_EQ((std::vector<Row>{{"3", file.filename.Text(), file.dirname.Text(), "0", "1", "1",
                               "0", "0", "0", "0", "0", "25", "1", "1", "7"}}),
            RawDb(m_path).All());

  // A second store has a cache of its own, so the values it returns must come from the file.
  SettingsStore again;
  ASSERT_EQ(1, again.Open(m_path.c_str()));
  FileSettings f;
  ASSERT_EQ(1, again.GetFile(f, 0));
  EXPECT_EQ(f.filename, file.filename);
  EXPECT_EQ(f.dirname, file.dirname);
  EXPECT_EQ(0, f.autocreatefile);
  EXPECT_EQ(0, f.enableenc);
  GeneralSettings g;
  ASSERT_EQ(1, again.GetGeneral(g, 0));
  EXPECT_EQ(1, g.minafterstart);
  EXPECT_EQ(0, g.minafterstartapp);
  EXPECT_EQ(1, g.startrec);
}

TEST_F(SettingsStoreTest, CacheOnlySetsLeaveTheDatabaseAlone) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  FileSettings target;
  target.filename = "E:\\cmdline.sgm";
  target.autocreatefile = 0;
  ASSERT_EQ(1, store.SetFile(target, 1));
  EXPECT_EQ(std::vector<Row>{DefaultRow()}, RawDb(m_path).All());

  FileSettings got;
  // With no second argument GetFile() follows the last Set: that one was cache-only, so the cached
  // path comes back. The explicit 0 below reads the database instead and finds the default path.
  ASSERT_EQ(1, store.GetFile(got));
  EXPECT_EQ(got.filename, "E:\\cmdline.sgm");
  ASSERT_EQ(1, store.GetFile(got, 0));
  EXPECT_EQ(got.filename, DefaultRow()[1].c_str());

  // Any Set that reaches the database makes the one-argument GetFile read it again.
  ASSERT_EQ(1, store.SetGeneral(GeneralSettings(), 0));
  FileSettings after;
  ASSERT_EQ(1, store.GetFile(after));
  EXPECT_EQ(after.filename, DefaultRow()[1].c_str());
}

TEST_F(SettingsStoreTest, ClosedStoreServesTheCacheOnly) {
  // This store is never opened, so calls aimed at the database return 0 while calls aimed at the
  // cache succeed.
  SettingsStore store;
  FileSettings file;
  file.dirname = "F:\\d\\";
  GeneralSettings general{0, 1, 1};
  VideoSettings video{0, 1, 50};
  SoundSettings sound{1, 1, 3};
  EXPECT_EQ(1, store.SetFile(file, 1));
  EXPECT_EQ(1, store.SetGeneral(general, 1));
  EXPECT_EQ(0, store.SetVideo(video, 0));  // not stored, but cached
  EXPECT_EQ(0, store.SetSound(sound, 0));

  FileSettings f;
  GeneralSettings g;
  VideoSettings v;
  SoundSettings s;
  EXPECT_EQ(0, store.GetVideo(v, 0));
  // The failed read left the record at its own default, not at the cached 50.
  EXPECT_EQ(100, v.resolutionvalue);
  EXPECT_EQ(1, store.GetFile(f, 1));
  EXPECT_EQ(1, store.GetGeneral(g, 1));
  EXPECT_EQ(1, store.GetVideo(v, 1));
  EXPECT_EQ(1, store.GetSound(s, 1));
  EXPECT_EQ(f.dirname, "F:\\d\\");
  EXPECT_EQ(1, g.startrec);
  EXPECT_EQ(50, v.resolutionvalue);
  EXPECT_EQ(3, s.frequency);

  EXPECT_EQ(0, store.Reopen(nullptr));
  EXPECT_EQ(0, store.GetFile(f));  // the last Set was not cache-only: it asks the database
}

TEST_F(SettingsStoreTest, SetFailsWhenTheRowIsGone) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  // The row disappears after Open() has succeeded. SQLite does not treat an UPDATE that matches no
  // row as an error, so success of the statement alone would not prove that anything was saved.
  RawDb(m_path).Exec("DELETE FROM sgparameters");
  EXPECT_EQ(0, store.SetVideo(VideoSettings(), 0));
  VideoSettings video;
  EXPECT_EQ(0, store.GetVideo(video, 0));
}

TEST_F(SettingsStoreTest, FileThatIsNoDatabaseFailsAndIsKept) {
  const std::string text = "[settings]\nfilename=C:\\movie.sgm\n" + std::string(2000, 'x');
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before Open(). Opening an SQLite file does not read it yet; the missing header shows up only
  // with the first access.
  std::ofstream(m_path, std::ios::binary) << text;
  SettingsStore store;
  EXPECT_EQ(0, store.Open(m_path.c_str()));
  FileSettings file;
  EXPECT_EQ(0, store.GetFile(file, 0));
  EXPECT_EQ(0, store.SetFile(file, 0));
  EXPECT_EQ(text, FileBytes());
}

// The version query fails on a table of an unknown layout; that must not count as old data.
TEST_F(SettingsStoreTest, TableOfAnotherLayoutFailsAndIsKept) {
  RawDb(m_path).Exec("CREATE TABLE sgparameters (id integer, filename varchar(256));"
                     "INSERT INTO sgparameters VALUES (9, 'mine.sgm')");
  SettingsStore store;
  EXPECT_EQ(0, store.Open(m_path.c_str()));
  // The same single row in the same two columns: the table was neither rebuilt nor given a default
  // row.
  EXPECT_EQ((std::vector<Row>{{"9", "mine.sgm"}}), RawDb(m_path).All());
}

TEST_F(SettingsStoreTest, LockedDatabaseKeepsTheSettings) {
  // A version 1 file would be migrated, and a version 3 file is current: neither may be touched
  // while another connection holds the lock.
  for (int version : {1, 3}) {
    SCOPED_TRACE(version);
    fs::remove(m_path);
    WriteOldRow(version, "'keep.sgm', 'keep\\', 0, 0, 1, 1, 0, 0, 0, 0, 40, 1, 1, 3");
    const std::vector<Row> before = RawDb(m_path).All();
    {
      RawDb locker(m_path);
      locker.Exec("BEGIN EXCLUSIVE");
      // Changes no value, but makes the lock holder a real writer; the ROLLBACK below drops it
      // again.
      locker.Exec("UPDATE sgparameters SET frequency=frequency");
      SettingsStore store;
      EXPECT_EQ(0, store.Open(m_path.c_str()));
      EXPECT_EQ(0, store.SetFile(FileSettings(), 0));
      locker.Exec("ROLLBACK");
    }
    EXPECT_EQ(before, RawDb(m_path).All());
  }

  // An open store whose writes meet a lock reports the failure and loses nothing.
  SettingsStore store;
  // The file is the one left by the last pass, a version 3 row with frequency 3. That is the value
  // expected after the failed write.
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  RawDb locker(m_path);
  locker.Exec("BEGIN EXCLUSIVE");
  locker.Exec("UPDATE sgparameters SET frequency=frequency");
  EXPECT_EQ(0, store.SetSound(SoundSettings(), 0));
  locker.Exec("ROLLBACK");
  SoundSettings sound;
  ASSERT_EQ(1, store.GetSound(sound, 0));
  EXPECT_EQ(3, sound.frequency);
}

TEST_F(SettingsStoreTest, AReaderForAMomentDelaysAWriteAndLosesNothing) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  // Another connection in the middle of a read holds the file's shared lock; it lets go a moment
  // later, as a reader of the settings file does.
  RawDb reader(m_path);
  // A plain BEGIN takes no lock yet. The SELECT takes the shared lock, and the open transaction
  // keeps it after the statement is finalized, until COMMIT.
  reader.Exec("BEGIN");
  EXPECT_EQ(1u, reader.Rows("SELECT * FROM sgparameters").size());  // the lock is taken here
  // The thread uses the reader by reference, so it must be joined before the reader goes out of
  // scope, and the test leaves the connection alone until then.
  std::thread release([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader.Exec("COMMIT");
  });
  GeneralSettings general;
  general.startrec = 1;
  // Keep the result and check it after the join: leaving the test early with a joinable thread
  // would end the whole program.
  const int written = store.SetGeneral(general, 0);
  release.join();
  EXPECT_EQ(1, written);
  EXPECT_EQ((std::vector<Row>{{"1"}}), RawDb(m_path).Rows("SELECT startrec FROM sgparameters"));
}

TEST_F(SettingsStoreTest, ReopenClosesAndOpensAgain) {
  SettingsStore store;
  ASSERT_EQ(1, store.Open(m_path.c_str()));
  ASSERT_EQ(1, store.SetVideo(VideoSettings{1, 0, 33}, 0));
  // A null path only closes the store and returns 0, so the read below has to fail.
  EXPECT_EQ(0, store.Reopen(nullptr));
  VideoSettings video;
  EXPECT_EQ(0, store.GetVideo(video, 0));
  ASSERT_EQ(1, store.Reopen(m_path.c_str()));
  ASSERT_EQ(1, store.GetVideo(video, 0));
  // 33 was written before the store was closed, so it proves that the value survived in the file.
  EXPECT_EQ(33, video.resolutionvalue);
  // SQLite can create a missing file but not a missing folder, so this open fails.
  EXPECT_EQ(0, store.Reopen((m_dir / "no such folder" / "rozideva.ini").string().c_str()));
}

}  // namespace
