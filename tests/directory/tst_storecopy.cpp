// --copy-store's work: a desk's SQLite file onto a throwaway PostgreSQL
// server and back into a new file, refusals that leave the target alone, and
// how stores are named on the command line.
#include "common/PgServer.h"
#include "common/TestHome.h"
#include "directory/StoreCopy.h"
#include "directory/StoreServerLink.h"
#include "directory/SysDM_Unit.h"
#include "support/Settings.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
std::unique_ptr<PgServer> g_server;
int g_databases = 0;

// A new empty database on the throwaway server.
TStoreServer NewDatabase() {
  const QString name = u"copy%1"_s.arg(++g_databases);
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, u"admin"_s);
    SetServerParameters(
        admin, {g_server->Host(), g_server->Port(), g_server->Database(), g_server->User(), {}, {}},
        5);
    if (!admin.open() || !QSqlQuery(admin).exec(u"CREATE DATABASE "_s + name))
      qFatal("no database: %s", qPrintable(admin.lastError().text()));
  }
  QSqlDatabase::removeDatabase(u"admin"_s);
  return {g_server->Host(), g_server->Port(), name, g_server->User(), {}, {}};
}

TStorePlace ServerPlace(const TStoreServer &s) {
  return {{}, s};
}

// Every row of every table the copy carries, by ID, with column names in
// lower case as a server spells them: equal dumps are equal stores.
QStringList Dump(const TStorePlace &place) {
  QStringList out;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(place.IsServer() ? u"QPSQL"_s : u"QSQLITE"_s, u"dump"_s);
    if (place.IsServer())
      SetServerParameters(db, *place.Server, 5);
    else
      db.setDatabaseName(place.File);
    if (!db.open())
      qFatal("cannot dump %s", qPrintable(place.Describe()));
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
      const QString t = table.toLower();
      if (t.startsWith(u"callerkey"_s) || t.startsWith(u"sqlite_"_s))
        continue;
      QSqlQuery q(db);
      q.exec(u"SELECT * FROM %1 ORDER BY ID"_s.arg(table));
      while (q.next()) {
        QStringList row{t};
        for (int i = 0; i < q.record().count(); ++i)
          row << q.record().fieldName(i).toLower() + u'=' +
                     (q.isNull(i) ? u"<null>"_s : q.value(i).toString());
        row.sort();
        out << row.join(u'|');
      }
    }
  }
  QSqlDatabase::removeDatabase(u"dump"_s);
  return out;
}

// A desk's store with rows in every table: given IDs with gaps, dates, NULLs,
// quotes and text outside the basic plane.
QString FilledStore(const TestHome &home, const QString &name = u"desk.db"_s) {
  SysConfig().DBFile = home.File(name);
  home.Write(name, "");
  Sys_DM().DataModuleCreate();
  QSqlDatabase db = StoreConnection();
  for (const QString &table : db.tables()) {
    // The keys are derived, and the layout mark is the store's, not a desk's data.
    if (table.startsWith(u"CallerKey"_s) || table.startsWith(u"sqlite_"_s) ||
        table == QString::fromUtf16(TSys_DM::kVersionTable))
      continue;
    const QSqlRecord record = db.record(table);
    for (int id : {3, 17, 1000}) {
      QStringList names;
      QVariantList values;
      for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const int type = record.field(i).metaType().id();
        const bool number =
            type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Bool;
        names << name;
        if (name.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
          values << id;
        else if (name == u"Memo"_s && id == 17)
          values << QVariant();
        else if (number)
          values << id % 7;
        else if (name.contains(u"Time"_s) || name.contains(u"Date"_s))
          values << u"2026-11-%1 07:30:05"_s.arg(10 + id % 9);
        else
          values << u"O'Brien 张三 😀 %1"_s.arg(id);
      }
      QSqlQuery q(db);
      if (table == u"Exts"_s)
        q.exec(u"DELETE FROM Exts WHERE ID = %1"_s.arg(id));
      q.prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
          table, names.join(u','), QStringList(names.size(), u"?"_s).join(u',')));
      for (const QVariant &v : values)
        q.addBindValue(v);
      if (!q.exec())
        qFatal("fill %s: %s", qPrintable(table), qPrintable(q.lastError().text()));
    }
  }
  return SysConfig().DBFile;
}
} // namespace

class StoreCopyTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    g_server = std::make_unique<PgServer>();
    QVERIFY2(g_server->Running(), qPrintable(g_server->Error()));
  }
  void cleanupTestCase() {
    QSqlDatabase::removeDatabase(QString::fromUtf16(TSys_DM::kConnectionName));
    g_server.reset();
  }

  // The settings window's test key: the server's answer in the operator's
  // words, and a libpq service whose entry the fields that are set override.
  void serverIsTried_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("port"); // 0: the test server's
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("words");
    QTest::newRow("empty database")
        << QString() << u"trunkdesk_test"_s << 0 << true << u"连接成功：数据库还是空的"_s;
    QTest::newRow("no such database")
        << QString() << u"nothere"_s << 0 << false << u"服务器上没有数据库 nothere"_s;
    QTest::newRow("nobody on the port")
        << QString() << u"trunkdesk_test"_s << -1 << false << u"127.0.0.1 上没有数据库服务在运行"_s;
    QTest::newRow("all from the service")
        << u"front"_s << QString() << 5432 << true << u"连接成功"_s;
    QTest::newRow("a set field wins")
        << u"wrongdb"_s << u"trunkdesk_test"_s << 5432 << true << u"连接成功"_s;
    QTest::newRow("unknown service")
        << u"nothere"_s << QString() << 5432 << false << u"找不到服务名 nothere"_s;
  }
  void serverIsTried() {
    QFETCH(QString, service);
    QFETCH(QString, database);
    QFETCH(int, port);
    QFETCH(bool, reached);
    QFETCH(QString, words);
    TestHome home;
    const QByteArray entry = "host=127.0.0.1\nport=" + QByteArray::number(g_server->Port()) +
                             "\nuser=" + g_server->User().toUtf8() + "\n";
    home.Write(u"pg_service.conf"_s, "[front]\n" + entry + "dbname=trunkdesk_test\n[wrongdb]\n" +
                                         entry + "dbname=nothere\n");
    qputenv("PGSERVICEFILE", home.File(u"pg_service.conf"_s).toLocal8Bit());
    TStoreServer server;
    server.Service = service;
    server.Database = database;
    if (service.isEmpty()) {
      server.Host = g_server->Host();
      server.User = g_server->User();
    }
    server.Port = port == 0 ? g_server->Port() : port == -1 ? g_server->Port() + 1 : port;
    const TServerProbe probe = ProbeStoreServer(server, 5);
    QVERIFY2(probe.Words.startsWith(words), qPrintable(probe.Words));
    QCOMPARE(probe.Reached, reached);
  }

  void storesAreNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // Describe(), or the error's start
    QTest::newRow("a file") << u"Database/Notes_DB.db"_s << u"Database/Notes_DB.db"_s;
    QTest::newRow("uri") << u"postgresql://desk:p%40ss@10.0.0.2:5433/hotel"_s
                         << u"the server desk@10.0.0.2:5433/hotel"_s;
    QTest::newRow("uri with service")
        << u"postgres:///hotel?service=front"_s << u"the server localhost/hotel (service front)"_s;
    QTest::newRow("pg: from sys.ini") << u"pg:"_s << u"the server night@db1:5432/hotel"_s;
    QTest::newRow("uri without a database") << u"postgresql://db1"_s << u"postgresql://db1 names"_s;
    QTest::newRow("other uri options") << u"postgresql://db1/h?sslmode=require"_s
                                       << u"postgresql://db1/h?sslmode=require: the address"_s;
  }
  void storesAreNamed() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    TSysConfig config;
    config.DBHost = u"db1"_s;
    config.DBDatabase = u"hotel"_s;
    config.DBUser = u"night"_s;
    QString error;
    const auto place = ParseStorePlace(text, config, &error);
    QVERIFY2(place ? place->Describe() == named : error.startsWith(named),
             qPrintable(place ? place->Describe() : error));
    if (text.contains(u"p%40ss"_s))
      QCOMPARE(place->Server->Password, u"p@ss"_s);
  }

  // A file's two copies of one pushed record (a second apart, as two desks
  // would stamp it) become one row on the server, which keeps each once; the
  // copy says so instead of failing.
  void oneRecordTwiceIsKeptOnce() {
    TestHome home;
    const TStorePlace desk{FilledStore(home), {}};
    QSqlQuery twice(StoreConnection());
    QVERIFY(twice.exec(u"INSERT INTO PBXConRecords (ID, Caller, Called, startTime, stopTime, IOFlag, "
                       u"RecType, assType, assPhone) SELECT 1001, Caller, Called, "
                       u"'2026-11-13 07:30:06', stopTime, IOFlag, RecType, assType, assPhone "
                       u"FROM PBXConRecords WHERE ID = 3"_s));
    QStringList lines;
    TStoreCopyOptions options;
    options.Progress = [&](const QString &line) { lines << line; };
    QCOMPARE(CopyStore(desk, ServerPlace(NewDatabase()), options), QString());
    QVERIFY2(lines.contains(
                 u"PBXConRecords: 3 rows (1 more the same record as one already copied, kept once)"_s),
             qPrintable(lines.join(u'\n')));
  }

  // File -> server -> new file: every row, ID, date and text the same, and a
  // desk's next row on the server numbered past the copied ones.
  void fileToServerAndBack() {
    TestHome home;
    const TStorePlace desk{FilledStore(home), {}};
    const TStorePlace server = ServerPlace(NewDatabase());
    const TStorePlace back{home.File(u"back.db"_s), {}};
    QStringList lines;
    TStoreCopyOptions options;
    options.Progress = [&](const QString &line) { lines << line; };
    QCOMPARE(CopyStore(desk, server, options), QString());
    QVERIFY(lines.contains(u"PBXConRecords: 3 rows"_s));
    QCOMPARE(CopyStore(server, back, options), QString());
    const QStringList original = Dump(desk);
    QVERIFY(original.size() > 3072);
    QCOMPARE(Dump(server), original);
    QCOMPARE(Dump(back), original);

    SysConfig().DBFile.clear();
    server.Server->ToConfig(SysConfig());
    Sys_DM().DataModuleCreate();
    QSqlQuery next(StoreConnection());
    QVERIFY(next.exec(u"INSERT INTO PBXConRecords (Caller) VALUES ('8001') RETURNING ID"_s));
    QVERIFY(next.next());
    QCOMPARE(next.value(0).toInt(), 1001);
    // The caller keys were made for the copied contacts.
    QVERIFY(next.exec(u"SELECT count(*) FROM CallerKeys"_s) && next.next());
    QVERIFY(next.value(0).toInt() > 0);
  }

  // A target that holds data, a source that is none, and a copy that fails
  // half-way: each named, and the target keeps exactly what it had.
  void refusedAndFailedCopiesLeaveTheTarget_data() {
    QTest::addColumn<QString>("source"); // "desk", "missing", "text", "foreign", "bad row"
    QTest::addColumn<QString>("target"); // "used server", "used file", "new server"
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("error");
    QTest::newRow("server holds data")
        << u"desk"_s << u"used server"_s << false << u"already holds data (conrecords"_s;
    QTest::newRow("file holds data")
        << u"desk"_s << u"used file"_s << false << u"already holds data (conRecords"_s;
    QTest::newRow("replace a used server") << u"desk"_s << u"used server"_s << true << QString();
    QTest::newRow("missing source")
        << u"missing"_s << u"new server"_s << false << u"The source store does not exist"_s;
    QTest::newRow("not a database")
        << u"text"_s << u"new server"_s << false << u"Cannot read the source store"_s;
    QTest::newRow("another program's file") << u"foreign"_s << u"new server"_s << false
                                            << u"The source is not a store of this console"_s;
    QTest::newRow("a row the server refuses")
        << u"bad row"_s << u"used server"_s << true << u"The copy failed; nothing"_s;
  }
  void refusedAndFailedCopiesLeaveTheTarget() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, replace);
    QFETCH(QString, error);
    TestHome home;
    TStorePlace from{home.File(u"desk.db"_s), {}};
    if (source == u"desk"_s || source == u"bad row"_s)
      FilledStore(home);
    if (source == u"bad row"_s) {
      // SQLite keeps any text in a number column; the server refuses it.
      QSqlQuery(StoreConnection()).exec(u"UPDATE PBXConRecords SET IOFlag = 'x' WHERE ID = 17"_s);
    }
    if (source == u"text"_s)
      home.Write(u"desk.db"_s, "not a database\n");
    if (source == u"foreign"_s) {
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
      db.setDatabaseName(from.File);
      QVERIFY(db.open() && QSqlQuery(db).exec(u"CREATE TABLE Orders (ID integer)"_s));
      db.close();
    }
    TStorePlace to{home.File(u"used.db"_s), {}};
    if (target != u"used file"_s)
      to = ServerPlace(NewDatabase());
    if (target.startsWith(u"used"_s)) {
      const TStorePlace used{FilledStore(home, u"other.db"_s), {}};
      StoreConnection().close(); // its log folded into the file
      if (target == u"used server"_s)
        QCOMPARE(CopyStore(used, to, {}), QString());
      else
        QVERIFY(QFile::copy(used.File, to.File));
    }
    const QStringList before = to.IsServer() || target == u"used file"_s ? Dump(to) : QStringList();
    TStoreCopyOptions options;
    options.Replace = replace;
    const QString message = CopyStore(from, to, options);
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.contains(error), qPrintable(message));
    if (error.isEmpty())
      QCOMPARE(Dump(to), Dump(from));
    else
      QCOMPARE(Dump(to), before);
    if (source == u"bad row"_s)
      QVERIFY2(message.contains(u"PBXConRecords"_s, Qt::CaseInsensitive), qPrintable(message));
  }
};

QTEST_GUILESS_MAIN(StoreCopyTest)
#include "tst_storecopy.moc"
