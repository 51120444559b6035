#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <map>
#include <vector>

// The order in which the lists compare texts (QString::compare: UTF-16 code units, case and all)
// applied to UTF-8 texts as the database hands them out, so that a million of them can be ranked
// without making a QString of each. The database orders UTF-8 by code point, which is the same
// order except where a character above U+FFFF meets one from U+E000 to U+FFFF (an emoji against a
// full-width comma): those few are put right here.
class TextOrder final
{
public:
    // Distinct texts one after another in one buffer, in the database's order: text i runs from
    // starts[i] to starts[i + 1]. Texts changed since (into what the list shows) are kept apart.
    struct Texts
    {
        QByteArray pool;
        std::vector<qsizetype> starts { 0 };
        std::map<size_t, QByteArray> changed;

        size_t size() const { return starts.size() - 1; }
        QByteArrayView at(size_t i) const
        {
            if (!changed.empty()) {
                const auto hit = changed.find(i);
                if (hit != changed.end())
                    return hit->second;
            }
            return QByteArrayView(pool).sliced(starts[i], starts[i + 1] - starts[i]);
        }
        void append(QByteArrayView text)
        {
            pool.append(text);
            starts.push_back(pool.size());
        }
    };

    // Whether UTF-8 text a sorts before b.
    static bool less(QByteArrayView a, QByteArrayView b);

    // Dense ranks of the texts: equal texts get equal ranks, a smaller text a smaller rank, the
    // empty text 0 and every other text at least 1. Quickest when most texts are in order: those
    // stay, and only the changed and misplaced ones are sorted and merged in.
    static std::vector<qint64> ranks(const Texts &texts);

private:
    TextOrder() = delete;
};
