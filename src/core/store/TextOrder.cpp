#include "TextOrder.h"

#include <algorithm>
#include <numeric>

bool TextOrder::less(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const auto *pa = reinterpret_cast<const uchar *>(a.data());
    const auto *pb = reinterpret_cast<const uchar *>(b.data());
    const auto [at, bt] = std::mismatch(pa, pa + common, pb);
    if (at == pa + common)
        return a.size() < b.size();
    // Up to the first difference both texts hold the same characters, so two lead bytes (or two
    // continuation bytes of one kind of character) meet here. Only the leads of U+E000 to U+FFFF
    // (EE, EF) and of characters above U+FFFF (F0 to F4) change places: in UTF-16 the surrogates
    // (D800 to DFFF) come first.
    uint ca = *at;
    uint cb = *bt;
    if (ca >= 0xEE && cb >= 0xEE) {
        ca = ca >= 0xF0 ? ca - 0x10 : ca + 0x10;
        cb = cb >= 0xF0 ? cb - 0x10 : cb + 0x10;
    }
    return ca < cb;
}

std::vector<qint64> TextOrder::ranks(const Texts &texts)
{
    const quint32 count = quint32(texts.size());
    auto before = [&texts](quint32 x, quint32 y) { return less(texts.at(x), texts.at(y)); };

    // Keep the run that is in order already; sort the rest and merge it in.
    std::vector<quint32> kept;
    std::vector<quint32> rest;
    kept.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (texts.changed.count(i) > 0 || (!kept.empty() && before(i, kept.back())))
            rest.push_back(i);
        else
            kept.push_back(i);
    }
    std::vector<quint32> order(count);
    if (rest.size() * 4 > count) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), before);
    } else {
        std::sort(rest.begin(), rest.end(), before);
        std::merge(kept.cbegin(), kept.cend(), rest.cbegin(), rest.cend(), order.begin(), before);
    }

    std::vector<qint64> rank(count);
    qint64 r = 0;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArrayView text = texts.at(order[i]);
        if (i == 0)
            r = text.isEmpty() ? 0 : 1;
        else if (text != texts.at(order[i - 1]))
            ++r;
        rank[order[i]] = r;
    }
    return rank;
}
