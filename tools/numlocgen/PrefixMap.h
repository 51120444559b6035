#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

// A phone-number prefix table of libphonenumber's Java data files (geocoding and carrier data,
// one file per country and language inside the jars): number prefixes with the country code in
// front ("861391234", "8615") to a description, looked up by the longest prefix.
class PrefixMap final
{
public:
    // The table `entry` inside the jar (a zip file).
    static std::optional<PrefixMap> fromJar(const QString &jar, const QString &entry, QString *error);
    // The file's bytes: a Java object stream whose block data is the table.
    static std::optional<PrefixMap> parse(const QByteArray &serialized, QString *error);

    // The description of the longest prefix of `digits`; empty when none matches.
    QString lookup(const QString &digits) const;
    const std::map<QString, QString> &entries() const { return m_entries; }

private:
    std::map<QString, QString> m_entries;
    QList<int> m_lengths; // longest first
};
