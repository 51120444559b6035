#pragma once

#include "core/base/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QString>

// What the address book benchmarks share: the shipped data files as the program finds them
// ($SMS_DATA_DIR or the build tree's share folder), and plausible Chinese names.
class BenchData final
{
public:
    static QString dataFile(const QString &name)
    {
        return QDir(AppFolder::shippedDataDir(QCoreApplication::applicationDirPath())).filePath(name);
    }

    // Two or three characters from common surnames and given-name characters.
    static QString randomName(QRandomGenerator &random)
    {
        static const QString pool
            = QStringLiteral("张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许傅沈曾彭吕"
                             "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰");
        QString name;
        const int length = 2 + random.bounded(2);
        for (int i = 0; i < length; ++i)
            name += pool.at(random.bounded(pool.size()));
        return name;
    }

private:
    BenchData() = delete;
};
