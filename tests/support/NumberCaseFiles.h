#pragma once

#include "NumberCases.h"
#include "core/compose/RecipientFiles.h"
#include "core/compose/RecipientList.h"

#include <QDir>
#include <QFile>

// The number table written twice over as a .txt and as an .xlsx recipient file, so that a path
// reading either must drop every repeat and keep every invalid number out.
struct NumberCaseFiles
{
    QString txt;
    QString xlsx;
    QString error; // empty when both were written
};

inline NumberCaseFiles writeNumberCaseFiles(const QString &folder)
{
    const QStringList texts = numberCaseTexts() + numberCaseTexts();
    NumberCaseFiles files { QDir(folder).filePath(QStringLiteral("numbers.txt")),
        QDir(folder).filePath(QStringLiteral("numbers.xlsx")), QString() };
    QFile f(files.txt);
    if (!f.open(QIODevice::WriteOnly) || f.write(texts.join(QLatin1Char('\n')).toUtf8()) < 0) {
        files.error = f.errorString();
        return files;
    }
    f.close();
    files.error = RecipientFiles::writeXlsx(files.xlsx, QStringLiteral("通知"), RecipientList::rowsOf(texts));
    return files;
}
