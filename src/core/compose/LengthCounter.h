#pragma once

#include <QString>

// The editor's length counter: characters of an ordinary text (70 a message), bytes of a WAP push
// (128 a message), and the status-bar text that shows them.
namespace LengthCounter {

int characters(const QString &text);
// 24 bytes of frame, then 1 byte for a single-byte character of the system code page and 3 for
// any other.
int wapBytes(const QString &url, const QString &title);
// How many messages a length makes: the length divided by the size, rounded up.
int pieces(int length, int size);
// Messages an ordinary text makes: 70 characters each, or, when long texts go as one concatenated
// message (`joined`) and it is longer than 70, 67 characters a part.
int textPieces(const QString &text, bool joined);

QString textCounter(const QString &text, bool joined = false);
QString wapCounter(const QString &url, const QString &title);

constexpr int TextSize = 70;
constexpr int JoinedPartSize = 67;
constexpr int WapSize = 128;

} // namespace LengthCounter
