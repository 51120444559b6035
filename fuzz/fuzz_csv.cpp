// libFuzzer entry for the CSV reader: the bytes of a file, decoded (byte-order mark, UTF-8 or GBK)
// and parsed into records, with the fault of an unclosed quote.

#include "core/contacts/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(size));
    QString encoding;
    const QString text = CsvReader::decode(data, &encoding);
    check(!encoding.isEmpty());

    CsvReader::Fault fault;
    const QList<QStringList> records = CsvReader::parse(text, &fault);
    // Every field is taken from the text: together they never hold more than it.
    qsizetype held = 0;
    for (const QStringList &record : records) {
        check(!record.isEmpty());
        for (const QString &field : record)
            held += field.size();
    }
    check(held <= text.size());
    if (fault.line > 0) {
        check(fault.record < records.size());
        check(fault.line <= text.size() + 1);
    } else {
        check(fault.record == 0);
    }
    // The same text always gives the same records.
    check(CsvReader::parse(text) == records);
    return 0;
}
