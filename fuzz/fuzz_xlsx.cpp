// libFuzzer entry for the .xlsx sheet reader. The first input byte picks what the rest feeds:
//   0 the sheet part alone, 1 the shared strings and the sheet (split at the first NUL byte),
//   2 a whole workbook file (the zip archive, read from a temporary file).

#include "core/compose/XlsxSheetReader.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void verify(const XlsxSheetReader &reader, bool read)
{
    if (!read) {
        check(!reader.error().isEmpty());
        check(reader.rows().isEmpty());
        return;
    }
    check(reader.rows().size() <= 1048576);
    for (const QStringList &row : reader.rows())
        check(row.size() <= 16384);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes) + 1, qsizetype(size) - 1);
    const QString name = QStringLiteral("fuzz.xlsx");
    XlsxSheetReader reader;
    switch (bytes[0] % 3) {
    case 0:
        verify(reader, reader.parse(data, nullptr, name));
        break;
    case 1: {
        const qsizetype split = data.indexOf('\0');
        const QByteArray strings = split < 0 ? QByteArray() : data.first(split);
        const QByteArray sheet = split < 0 ? data : data.sliced(split + 1);
        verify(reader, reader.parse(sheet, &strings, name));
        break;
    }
    case 2: {
        // One file for the whole run, rewritten per input: creating one per input would cost more
        // than reading it.
        static QTemporaryFile file;
        if ((!file.isOpen() && !file.open()) || !file.resize(0) || !file.seek(0) || file.write(data) != data.size()
            || !file.flush())
            std::abort();
        verify(reader, reader.read(file.fileName()));
        break;
    }
    }
    return 0;
}
