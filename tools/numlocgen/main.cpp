// numlocgen: builds the number reference data Communicate.dll from libphonenumber's Chinese
// geocoding and carrier tables (Debian's libphonenumber8-java jars).
// Usage: numlocgen --geocoder-jar JAR --carrier-jar JAR --output FILE [--log FILE]
// The same jars give the same bytes: rows go in a fixed order and the file has no time in it.
// What the data leaves open (a city without an area code or without segments) is named in the
// log, on standard output and in the --log file.

#include "PrefixMap.h"
#include "core/numbers/LocationDataWriter.h"
#include "core/numbers/RegionText.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTextStream>
#include <map>

namespace {

const QString CountryCode = QStringLiteral("86");
const QString GeocodingEntry = QStringLiteral("com/google/i18n/phonenumbers/geocoding/data/86_zh");
const QString CarrierEntry = QStringLiteral("com/google/i18n/phonenumbers/carrier/data/86_zh");
constexpr int FirstSegment = 1300000;
constexpr int LastSegment = 1999999;

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Cities the fixed-line data spells otherwise than the mobile data, by the mobile data's name.
struct Spelling
{
    const char *fixedLine;
    const char *name;
};
constexpr Spelling Spellings[] = {
    { "株州市", "株洲市" },
};

// Cities the fixed-line data does not name because they dial through a neighbour's area code:
// they take the code the data gives that neighbour.
struct SharedCode
{
    const char *province;
    const char *city;
    const char *neighbour;
};
constexpr SharedCode SharedCodes[] = {
    { "安徽省", "亳州市", "阜阳市" },
    { "广西", "贵港市", "玉林市" },
    { "广西", "贺州市", "梧州市" },
    { "广西", "来宾市", "柳州市" },
    { "广西", "崇左市", "南宁市" },
    { "甘肃省", "嘉峪关市", "酒泉市" },
    { "甘肃省", "金昌市", "武威市" },
    { "湖北省", "潜江市", "仙桃市" },
    { "湖北省", "神农架林区", "十堰市" },
};

QString mobileSpelling(const QString &fixedLineName)
{
    for (const Spelling &spelling : Spellings) {
        if (fixedLineName == QString::fromUtf8(spelling.fixedLine))
            return QString::fromUtf8(spelling.name);
    }
    return fixedLineName;
}

struct City
{
    int id;
    int provinceId;
    QString name;
    QString telCode;
};

// Provinces and cities in the order they are first met, which fixes their keys.
class Places
{
public:
    int province(const QString &name)
    {
        auto it = m_provinces.find(name);
        if (it == m_provinces.end()) {
            m_provinceOrder.append(name);
            it = m_provinces.insert(name, int(m_provinceOrder.size()));
        }
        return *it;
    }

    // The city's first row; created without an area code when it is new.
    City &city(const QString &province, const QString &name)
    {
        const int provinceId = this->province(province);
        const auto key = std::make_pair(provinceId, name);
        auto it = m_firstRow.find(key);
        if (it == m_firstRow.end()) {
            m_cities.append({ int(m_cities.size()) + 1, provinceId, name, QString() });
            it = m_firstRow.emplace(key, m_cities.size() - 1).first;
        }
        return m_cities[it->second];
    }

    // A further row for a city that already has another area code, so that the reverse look-up
    // by either code finds it.
    void addCode(const City &city, const QString &telCode)
    {
        m_cities.append({ int(m_cities.size()) + 1, city.provinceId, city.name, telCode });
    }

    // The code of the city's first row; empty when the city is not known or has none.
    QString codeOf(const QString &province, const QString &name) const
    {
        const auto provinceIt = m_provinces.find(province);
        if (provinceIt == m_provinces.end())
            return {};
        const auto it = m_firstRow.find(std::make_pair(*provinceIt, name));
        return it == m_firstRow.end() ? QString() : m_cities[it->second].telCode;
    }

    // Gives the cities of the shared-code table that still lack a code their neighbour's.
    void shareCodes()
    {
        for (const SharedCode &shared : SharedCodes) {
            const QString province = QString::fromUtf8(shared.province);
            const auto provinceIt = m_provinces.find(province);
            if (provinceIt == m_provinces.end())
                continue;
            const auto it = m_firstRow.find(std::make_pair(*provinceIt, QString::fromUtf8(shared.city)));
            if (it == m_firstRow.end() || !m_cities[it->second].telCode.isEmpty())
                continue;
            m_cities[it->second].telCode = codeOf(province, QString::fromUtf8(shared.neighbour));
        }
    }

    QString fullName(const City &city) const
    {
        return m_provinceOrder[city.provinceId - 1] + QLatin1Char('/') + city.name;
    }

    const QStringList &provinces() const { return m_provinceOrder; }
    const QList<City> &cities() const { return m_cities; }

private:
    QMap<QString, int> m_provinces;
    QStringList m_provinceOrder;
    QList<City> m_cities;
    std::map<std::pair<int, QString>, qsizetype> m_firstRow;
};

// National prefixes of fixed lines: every one that is not a mobile prefix 13… to 19….
bool isAreaCode(const QString &national)
{
    return !(national.size() >= 2 && national[0] == QLatin1Char('1') && national[1] >= QLatin1Char('3'));
}

bool addAreaCodes(const PrefixMap &geo, Places &places)
{
    struct AreaCode
    {
        QString telCode;
        RegionText::Place place;
    };
    QList<AreaCode> codes;
    bool ok = true;
    for (const auto &[prefix, description] : geo.entries()) {
        const QString national = prefix.mid(CountryCode.size());
        if (!isAreaCode(national))
            continue;
        RegionText::Place place = RegionText::split(description);
        if (place.cities.isEmpty()) {
            err() << "numlocgen: no province and city in " << description << " (" << prefix << ")\n";
            ok = false;
            continue;
        }
        for (QString &city : place.cities)
            city = mobileSpelling(city);
        codes.append({ QLatin1Char('0') + national, std::move(place) });
    }
    // The first city a code names is the code's own: those come first, so that a city keeps its
    // own code ("0410" for 铁岭市) rather than one it shares ("024", named after 沈阳市). A city
    // with two codes of its own gets a row for each.
    for (const AreaCode &code : codes) {
        City &city = places.city(code.place.province, code.place.cities.first());
        if (city.telCode.isEmpty())
            city.telCode = code.telCode;
        else
            places.addCode(city, code.telCode);
    }
    // The cities that only share a code get it when they have none of their own.
    for (const AreaCode &code : codes) {
        for (qsizetype i = 1; i < code.place.cities.size(); ++i) {
            City &city = places.city(code.place.province, code.place.cities[i]);
            if (city.telCode.isEmpty())
                city.telCode = code.telCode;
        }
    }
    return ok;
}

// The city rows the data leaves incomplete, one line each: a city with segments but no area code
// (the fixed-line data names it nowhere, not even in the tables above), and a row without
// segments (a further area code of a city, or a place the mobile data issues no numbers in).
template <typename Segments> QStringList gapsOf(const Places &places, const Segments &segments)
{
    QSet<int> withSegments;
    for (const auto &segment : segments)
        withSegments.insert(segment.cityId);
    QSet<QString> cityNamesWithSegments;
    for (const City &city : places.cities()) {
        if (withSegments.contains(city.id))
            cityNamesWithSegments.insert(places.fullName(city));
    }
    QStringList gaps;
    for (const City &city : places.cities()) {
        const QString name = places.fullName(city);
        if (city.telCode.isEmpty())
            gaps.append(QStringLiteral("city row without area code: %1").arg(name));
        if (withSegments.contains(city.id))
            continue;
        if (cityNamesWithSegments.contains(name))
            gaps.append(QStringLiteral("city row without segments: %1 (%2, a further area code of the city)")
                            .arg(name, city.telCode));
        else
            gaps.append(QStringLiteral("city row without segments: %1 (%2, the mobile data places none there)")
                            .arg(name, city.telCode));
    }
    return gaps;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString geocoderJar, carrierJar, output, logFile;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--geocoder-jar"))
            geocoderJar = args[i + 1];
        else if (args[i] == QLatin1String("--carrier-jar"))
            carrierJar = args[i + 1];
        else if (args[i] == QLatin1String("--output"))
            output = args[i + 1];
        else if (args[i] == QLatin1String("--log"))
            logFile = args[i + 1];
    }
    if (geocoderJar.isEmpty() || carrierJar.isEmpty() || output.isEmpty()) {
        err() << "usage: numlocgen --geocoder-jar JAR --carrier-jar JAR --output FILE [--log FILE]\n";
        return 2;
    }

    QString error;
    const std::optional<PrefixMap> geo = PrefixMap::fromJar(geocoderJar, GeocodingEntry, &error);
    const std::optional<PrefixMap> carrier = geo ? PrefixMap::fromJar(carrierJar, CarrierEntry, &error) : std::nullopt;
    if (!geo || !carrier) {
        err() << "numlocgen: " << error << "\n";
        return 1;
    }

    Places places;
    bool ok = addAreaCodes(*geo, places);

    struct Segment
    {
        int code;
        int cityId;
        int simTypeId;
    };
    QList<Segment> segments;
    QMap<QString, int> simTypes;
    QStringList simTypeOrder;
    int withoutCarrier = 0;
    for (int code = FirstSegment; code <= LastSegment; ++code) {
        const QString digits = CountryCode + QString::number(code);
        const QString description = geo->lookup(digits);
        if (description.isEmpty())
            continue;
        const RegionText::Place place = RegionText::split(description);
        if (place.cities.size() != 1) {
            err() << "numlocgen: segment " << code << ": no single province and city in " << description << "\n";
            ok = false;
            continue;
        }
        const City &city = places.city(place.province, place.cities.first());
        int simTypeId = 0;
        const QString network = carrier->lookup(digits);
        if (network.isEmpty()) {
            ++withoutCarrier;
        } else {
            auto it = simTypes.find(network);
            if (it == simTypes.end()) {
                simTypeOrder.append(network);
                it = simTypes.insert(network, int(simTypeOrder.size()));
            }
            simTypeId = *it;
        }
        segments.append({ code, city.id, simTypeId });
    }
    if (!ok)
        return 1;
    places.shareCodes();
    const QStringList gaps = gapsOf(places, segments);

    // Written beside the target and renamed at the end, so that a failed run leaves no half file.
    const QString partial = output + QStringLiteral(".partial");
    LocationDataWriter writer;
    ok = writer.create(partial);
    for (qsizetype i = 0; ok && i < places.provinces().size(); ++i)
        ok = writer.addProvince(int(i) + 1, places.provinces()[i]);
    for (qsizetype i = 0; ok && i < places.cities().size(); ++i) {
        const City &c = places.cities()[i];
        ok = writer.addCity(c.id, c.provinceId, c.name, c.telCode);
    }
    for (qsizetype i = 0; ok && i < simTypeOrder.size(); ++i)
        ok = writer.addSimType(int(i) + 1, simTypeOrder[i]);
    for (qsizetype i = 0; ok && i < segments.size(); ++i)
        ok = writer.addSegment(int(i) + 1, segments[i].code, segments[i].cityId, segments[i].simTypeId);
    ok = ok && writer.finish();
    if (!ok || (QFile::exists(output) && !QFile::remove(output)) || !QFile::rename(partial, output)) {
        err() << "numlocgen: cannot write " << output << ": " << writer.error() << "\n";
        QFile::remove(partial);
        return 1;
    }
    QString log;
    QTextStream(&log) << "numlocgen: " << segments.size() << " segments (" << withoutCarrier << " without a network), "
                      << places.provinces().size() << " provinces, " << places.cities().size() << " city rows, "
                      << simTypeOrder.size() << " card types\n";
    for (const QString &gap : gaps)
        log += QStringLiteral("numlocgen: ") + gap + QLatin1Char('\n');
    QTextStream(stdout) << log;
    if (!logFile.isEmpty()) {
        QFile file(logFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(log.toUtf8()) < 0) {
            err() << "numlocgen: cannot write " << logFile << "\n";
            return 1;
        }
    }
    return 0;
}
