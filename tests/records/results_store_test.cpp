// The results store in a file, and the record operations' use of it: a store that cannot be
// written or reached loses nothing of the record file, and says so without a password.

#include "records/results_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "records/certificate_items.h"
#include "records/store_location.h"
#include "tests/support/temp_dir.h"
#include "tests/records/recording_fixture.h"
#include "tests/records/stored_row.h"

namespace endcap {
namespace {

using testing::Row;
using testing::TempDir;

class StoreTest : public ::testing::Test {
protected:
  std::string Path() const { return dir.path() + "/CalibrationResults.sqlite"; }
  TempDir dir;
  ResultsStore store{dir.path() + "/CalibrationResults.sqlite"};
  std::string error;
};

TEST_F(StoreTest, AStoreNotYetWrittenListsNothingAndIsNotCreatedByReading) {
  std::map<std::string, CertificateResult> newest{{"stale", CertificateResult()}};
  EXPECT_FALSE(store.Newest("123456-001", newest, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_TRUE(newest.empty());
  std::vector<StoredResult> rows;
  EXPECT_TRUE(store.List("123456-001", rows, error));
  EXPECT_TRUE(rows.empty());
  struct stat st {};
  EXPECT_NE(stat(Path().c_str(), &st), 0);
}

TEST_F(StoreTest, StoresThatCannotBeUsedSayWhy) {
  // Not a database, and a folder that does not exist.
  std::ofstream(Path()) << "this is not a database, it is a text file of some length to be sure\n";
  ASSERT_FALSE(store.Store({Row("1", "k", "t")}, error));
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;
  std::map<std::string, CertificateResult> newest;
  EXPECT_FALSE(store.Newest("1", newest, error));
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;

  const ResultsStore nowhere(dir.path() + "/missing/CalibrationResults.sqlite");
  EXPECT_FALSE(nowhere.Store({Row("1", "k", "t")}, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(StoreTest, AStoreOfTheFirstLayoutKeepsItsRowsAndTakesResultsWithoutAValue) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE certificate_results (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " unit_serial TEXT NOT NULL, item_key TEXT NOT NULL, day INTEGER NOT NULL,"
                         " month INTEGER NOT NULL, year INTEGER NOT NULL, name TEXT NOT NULL,"
                         " pass_flag INTEGER NOT NULL, value REAL NOT NULL, value2 REAL NOT NULL,"
                         " value3 REAL NOT NULL, text TEXT NOT NULL, stored_at TEXT NOT NULL);"
                         "INSERT INTO certificate_results VALUES (7, '123456-001', '3.05.01', 7, 3, 5, 'AB', 1,"
                         " 0.1, -1.5, 1e-9, 'old', '2005-03-07 09:05:30');"
                         "PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  StoredResult failed = Row("123456-001", "3.05.01", "new");
  failed.result.passFlag = 0;
  failed.result.noValue = true;
  ASSERT_TRUE(store.Store({failed}, error)) << error;
  std::vector<StoredResult> rows;
  ASSERT_TRUE(store.List("123456-001", rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  StoredResult old = Row("123456-001", "3.05.01", "old", 0.1);
  EXPECT_EQ(rows[0].result, old.result);
  EXPECT_EQ(rows[1].result, failed.result);
}

// The record operations keep their results in the store beside the record file.
class RecordStoreTest : public testing::RecordingTest {
protected:
  RecordStoreTest() {
    settings.recordFolder = dir.path();
    settings.operatorId = "AB";
    unit.unitSerial = "123456-001";
    clock.SetDate({2026, 3, 7, 9, 5, 30});
  }
  std::string RecordFile() const {
    std::ifstream in(dir.path() + "/RemoteInclinometerLog.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<StoredResult> Stored() {
    std::vector<StoredResult> rows;
    std::string error;
    EXPECT_TRUE(ResultsStoreOf(settings).List(unit.unitSerial, rows, error)) << error;
    return rows;
  }
  void SetCheck() {
    inclinometerRun.checkRun = true;
    inclinometerRun.checkLevelReading = {0.012, -0.046, true};
    inclinometerRun.checkSets[0].angleDeg = 5.0;
    inclinometerRun.checkSets[1].angleDeg = 45.0;
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 4; ++i) inclinometerRun.checkSets[s].readings[i] = {s * 10.0 + i, -(s * 10.0 + i) / 100.0, i != 2};
  }
  TempDir dir;
};

TEST_F(RecordStoreTest, AnInclinometerCheckStoresEachPositionUnderItsKeys) {
  SetCheck();
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  const std::vector<StoredResult> rows = Stored();
  ASSERT_EQ(rows.size(), 19u);
  std::string listing;
  for (const StoredResult& r : rows)
    listing += r.key + "|" + r.result.name + "|" + std::to_string(r.result.day) + "/" + std::to_string(r.result.month) +
               "/" + std::to_string(r.result.year) + "|" + std::to_string(r.result.passFlag) + "|" +
               std::to_string(r.result.value) + "|" + r.result.text + "\n";
  EXPECT_EQ(listing,
            "3.02.01|AB|7/3/26|0|0.000000|\n"
            "3.03.01|AB|7/3/26|1|0.000000|Pitch 0.012 Roll -0.046\n"
            "3.03.02|AB|7/3/26|1|0.000000|Pitch 0.012 Roll -0.046\n"
            "3.03.03|AB|7/3/26|1|5.000000|Pitch 0.000 Roll -0.000\n"
            "3.03.04|AB|7/3/26|1|0.000000|Pitch 0.000 Roll -0.000\n"
            "3.03.05|AB|7/3/26|1|0.000000|Pitch 1.000 Roll -0.010\n"
            "3.03.06|AB|7/3/26|1|5.000000|Pitch 1.000 Roll -0.010\n"
            "3.03.07|AB|7/3/26|0|-5.000000|Pitch 2.000 Roll -0.020\n"
            "3.03.08|AB|7/3/26|0|0.000000|Pitch 2.000 Roll -0.020\n"
            "3.03.09|AB|7/3/26|1|0.000000|Pitch 3.000 Roll -0.030\n"
            "3.03.10|AB|7/3/26|1|-5.000000|Pitch 3.000 Roll -0.030\n"
            "3.03.11|AB|7/3/26|1|45.000000|Pitch 10.000 Roll -0.100\n"
            "3.03.12|AB|7/3/26|1|0.000000|Pitch 10.000 Roll -0.100\n"
            "3.03.13|AB|7/3/26|1|0.000000|Pitch 11.000 Roll -0.110\n"
            "3.03.14|AB|7/3/26|1|45.000000|Pitch 11.000 Roll -0.110\n"
            "3.03.15|AB|7/3/26|0|-45.000000|Pitch 12.000 Roll -0.120\n"
            "3.03.16|AB|7/3/26|0|0.000000|Pitch 12.000 Roll -0.120\n"
            "3.03.17|AB|7/3/26|1|0.000000|Pitch 13.000 Roll -0.130\n"
            "3.03.18|AB|7/3/26|1|-45.000000|Pitch 13.000 Roll -0.130\n");
  EXPECT_EQ(rows[0].storedAt, "2026-03-07 09:05:30");
}

TEST_F(RecordStoreTest, ACalibrationWithoutCheckStoresNothingForTheInclinometer) {
  inclinometerRun.calRun = true;
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  EXPECT_TRUE(Stored().empty());
  RecordStrainGaugeCalibration(settings, unit, gaugeRun, op, client.clock());  // neither a calibration nor a check of the gauge
  EXPECT_TRUE(Stored().empty());
}

TEST_F(RecordStoreTest, AStrainGaugeCalibrationStoresTheGaugeAndACheckItsDonePointsAndConditions) {
  gaugeRun.calRun = true;
  gaugeRun.gaugeManufacturer = "Druck";
  gaugeRun.gaugeModel = "PTX 1830";
  unit.gaugeSerialNo = 4000000001u;
  unit.gaugeFullScaleBar = 20.0;
  unit.gaugeAccuracyPercent = 0.1;
  RecordStrainGaugeCalibration(settings, unit, gaugeRun, op, client.clock());
  std::vector<StoredResult> rows = Stored();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].key + rows[0].result.text, "3.04.01Druck");
  EXPECT_EQ(rows[1].key + rows[1].result.text, "3.04.02PTX 1830");
  EXPECT_EQ(rows[2].result.value, 4000000001.0);
  EXPECT_EQ(rows[3].result.value, 20.0);
  EXPECT_EQ(rows[4].result.value, 0.1);

  gaugeRun.checkRun = true;
  gaugeRun.temperatureDegC = 21.5;
  gaugeRun.atmosphericPressureMb = 1013.0;
  gaugeRun.equipmentUsed = "Budenburg";
  gaugeRun.equipmentIdNo = 1234;
  const double fullScalePsi = 20.0 * 14.50377;  // tolerance 0.29 psi
  gaugeRun.pressurePoints[0] = {true, fullScalePsi, 0.1, 0.1, "0.000"};
  gaugeRun.pressurePoints[2] = {true, fullScalePsi, 0.1, 116.29, "116.000"};  // 0.29 psi off: just within
  gaugeRun.pressurePoints[5] = {true, fullScalePsi, 0.1, 291.0, "290.000"};
  RecordStrainGaugeCalibration(settings, unit, gaugeRun, op, client.clock());
  rows = Stored();
  ASSERT_EQ(rows.size(), 5u + 5u + 3u + 4u);
  std::string points;
  for (const StoredResult& r : rows)
    if (r.key.compare(0, 4, "3.05") == 0)
      points += r.key + "|" + std::to_string(r.result.passFlag) + "|" + std::to_string(r.result.value) + "|" +
                r.result.text + "\n";
  EXPECT_EQ(points,
            "3.05.01|1|0.100000|Applied 0.000\n"
            "3.05.03|1|116.290000|Applied 116.000\n"
            "3.05.06|0|291.000000|Applied 290.000\n"
            "3.05.07|0|21.500000|\n"
            "3.05.08|0|1013.000000|\n"
            "3.05.09|0|0.000000|Budenburg\n"
            "3.05.10|0|1234.000000|\n");
  EXPECT_FALSE(gaugeRun.pressurePoints[0].done);
}

// Readings that never came are failed results without a value, stored with the rest.
TEST_F(RecordStoreTest, ReadingsThatNeverCameAreStoredAsFailedWithoutAValue) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  gaugeRun.calRun = true;
  gaugeRun.checkRun = true;
  unit.gaugeFullScaleBar = 20.0;
  gaugeRun.pressurePoints[0] = {true, 290.0, 0.1, none, "0.000"};
  gaugeRun.pressurePoints[1] = {true, 290.0, 0.1, 58.1, "58.000"};
  EXPECT_EQ(RecordStrainGaugeCalibration(settings, unit, gaugeRun, op, client.clock()), "");
  SetCheck();
  inclinometerRun.checkSets[1].readings[3] = {none, none, false};
  EXPECT_EQ(RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock()), "");
  const std::vector<StoredResult> rows = Stored();
  EXPECT_EQ(rows.size(), 11u + 19u);
  std::string listing;
  for (const StoredResult& r : rows)
    if (r.key == "3.03.17" || r.key == "3.03.18" || r.key == "3.05.01" || r.key == "3.05.02")
      listing += r.key + "|" + std::to_string(r.result.passFlag) + "|" +
                 (r.result.noValue ? "none" : std::to_string(r.result.value)) + "|" + r.result.text + "\n";
  EXPECT_EQ(listing,
            "3.03.17|0|0.000000|no reading\n"
            "3.03.18|0|-45.000000|no reading\n"
            "3.05.01|0|none|Applied 0.000 no reading\n"
            "3.05.02|1|58.100000|Applied 58.000\n");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(ResultsStoreOf(settings).path().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "SELECT 1 FROM certificate_results WHERE item_key = '3.05.01' AND value IS NULL",
                         [](void*, int, char**, char**) { return 1; }, nullptr, nullptr),
            SQLITE_ABORT);
  sqlite3_close(db);
}

TEST_F(RecordStoreTest, AStoreThatCannotBeWrittenIsToldAndTheRecordLinesAreAllWritten) {
  settings.resultsStorePath = dir.path();  // a directory: no database can be opened there
  SetCheck();
  op.ExpectUnownedBox("Unable to store the calibration results in " + dir.path() +
                      "\r\nunable to open database file (Is a directory)\r\n"
                      "The record file has them; the calibration sheets will not.");
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  op.VerifyDone();
  const std::string file = RecordFile();
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 10);
  EXPECT_NE(file.find("Pitch 0  Roll -45.000 Reads Pitch 13.000 Roll -0.130\n"), std::string::npos);
}

TEST_F(RecordStoreTest, AServerThatCannotBeReachedIsToldWithoutItsPasswordAndTheRecordLinesAreAllWritten) {
  TempDir noServer;
  settings.resultsStorePath = "postgresql://station:s3cret@/results?host=" + noServer.path() + "&connect_timeout=2";
  SetCheck();
  op.ExpectUnownedBox("Unable to store the calibration results in postgresql://station:****@/results?host=" +
                      noServer.path() + "&connect_timeout=2\r\nconnection to server on socket \"" + noServer.path() +
                      "/.s.PGSQL.5432\" failed: No such file or directory Is the server running locally and accepting "
                      "connections on that socket?\r\n"
                      "The record file has them; the calibration sheets will not.");
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  op.VerifyDone();
  const std::string file = RecordFile();
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 10);
}

TEST(StoreLocationTest, AServerIsNamedByItsSchemeAndShownWithItsPasswordMasked) {
  const struct {
    std::string given, shown;
    bool server;
  } rows[] = {
      {"/home/lab/CalibrationResults.sqlite", "/home/lab/CalibrationResults.sqlite", false},
      {"postgresql.sqlite", "postgresql.sqlite", false},
      {"postgresql://db.lab/endcap", "postgresql://db.lab/endcap", true},
      {"postgres://station@db.lab:5433/endcap?sslmode=require", "postgres://station@db.lab:5433/endcap?sslmode=require",
       true},
      {"postgresql://station:s3cr@t@db.lab/endcap", "postgresql://station:****@db.lab/endcap", true},
      {"postgresql:///endcap?host=/run/pg&password=s3cret&sslmode=disable",
       "postgresql:///endcap?host=/run/pg&password=****&sslmode=disable", true},
      {"postgresql://station:x@/endcap?password=y", "postgresql://station:****@/endcap?password=****", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MaskedLocation(row.given), row.shown);
    EXPECT_EQ(IsServerLocation(row.given), row.server) << row.given;
  }
}

TEST_F(RecordStoreTest, LookupTakesTheNewestOfTheUnitAsRead) {
  SetCheck();
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  SetCheck();
  inclinometerRun.checkLevelReading = {0.02, 0.03, false};
  RecordInclinometerCalibration(settings, unit, inclinometerRun, op, client.clock());
  std::string error;
  auto results = ReadCertificateResults(settings, unit.unitSerial, error);
  ASSERT_TRUE(results) << error;
  CertificateResult level = LookupCertificateResult(*results, "3.03.01");
  EXPECT_EQ(level.text, "Pitch 0.020 Roll 0.030");
  EXPECT_EQ(level.passFlag, 0);
  EXPECT_EQ(LookupCertificateResult(*results, "3.99.01"), CertificateResult());
  unit.unitSerial = "654321-002";
  results = ReadCertificateResults(settings, unit.unitSerial, error);
  ASSERT_TRUE(results) << error;
  EXPECT_EQ(LookupCertificateResult(*results, "3.03.01"), CertificateResult());
}

}  // namespace
}  // namespace endcap
