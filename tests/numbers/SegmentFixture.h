#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>

// A small reference file of number segments: five provinces (the window opens on the fifth), two
// cities of it with segments of all three carriers, some in ranges the first digits would give
// another network (189, 155), one without a known carrier, one segment already used.
inline void writeSegmentFixture(const QString &file)
{
    const QString name = QStringLiteral("segment-fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        const QStringList statements = {
            QStringLiteral("CREATE TABLE Province (ID INTEGER PRIMARY KEY, Province_NAME TEXT)"),
            QStringLiteral("CREATE TABLE City (ID INTEGER PRIMARY KEY, Province_ID INTEGER, City_NAME TEXT, "
                           "City_TelCode TEXT, City_PostalCode TEXT)"),
            QStringLiteral("CREATE TABLE SimType (ID INTEGER PRIMARY KEY, SimType_NAME TEXT)"),
            QStringLiteral("CREATE TABLE MoveTel (ID INTEGER PRIMARY KEY, MoveTEL_Code INTEGER, City_ID INTEGER, "
                           "SimType_ID INTEGER, Employ INTEGER DEFAULT 0)"),
            QStringLiteral("INSERT INTO Province VALUES (1,'北京市'),(2,'天津市'),(3,'河北省'),(4,'上海市'),"
                           "(5,'江苏省')"),
            QStringLiteral("INSERT INTO City VALUES (1,1,'北京市','010',NULL),(10,5,'常州市','0519',NULL),"
                           "(11,5,'南京市','025',NULL)"),
            QStringLiteral("INSERT INTO SimType VALUES (1,'中国移动 '),(2,'中国联通'),(3,'中国电信')"),
            QStringLiteral("INSERT INTO MoveTel VALUES (1,1380013,1,1,0),(2,1391234,10,1,0),(3,1301234,10,2,1),"
                           "(4,1331234,10,3,0),(5,1390250,11,1,0),(6,1890000,10,3,0),(7,1349000,11,NULL,0),"
                           "(8,1550000,11,2,0)"),
        };
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
