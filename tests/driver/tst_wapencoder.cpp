/*
 * Checks the WAP encoding path: cUTF8's hex conversions, and WapEncoder::payload turning tagged
 * text into a binary payload. It also covers WapEncoder::parts splitting that payload into SUBMIT
 * PDUs, and SmsMessage::buildPiece working through a message's part table one PDU at a time. Text
 * starts with a tag, [WAP] for push, [BOO] for bookmark or [HOM] for settings, followed by fields
 * split on §. Payloads are compared as exact hex. Built PDUs are checked at fixed character
 * offsets for validity, user-data length and user-data header. The part-table test calls
 * buildPiece and pieceAccepted in turn until every part is built.
 */
#include "core/driver/SmsMessage.h"
#include "core/driver/WapEncoder.h"
#include "core/driver/cUTF8.h"

#include <QtTest>

namespace {

// Recipient for every built message. In PDUs it appears as 8613912345678, with digits swapped in
// pairs and an F pad.
const QString Mobile = QStringLiteral("13912345678");

QString utf8Hex(const QString &text)
{
    // Upper-case hex of the UTF-8 bytes, the form in which text fields appear inside expected
    // payloads.
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QString payloadHex(const QString &text, BuildError *error = nullptr)
{
    // Upper-case hex of the payload for string comparison; error, when given, receives the build
    // result.
    return QString::fromLatin1(WapEncoder::payload(text, error).toHex().toUpper());
}

SmsMessage wapMessage(const QString &text)
{
    SmsMessage m;
    m.InceptCode = Mobile;
    m.MessageText = text;
    // Life 3 shows up as validity octet 0B in the built PDUs.
    m.Life = 3;
    return m;
}

// Fixed payload starts for bookmarks and settings. They differ in a few octets and in the content
// type, which is embedded as UTF-8.
const QString BookmarkHead = QStringLiteral("01062D1F2B") + utf8Hex("application/x-wap-prov.browser-bookmarks")
    + QStringLiteral("0081EA01016A0045C67F01");
const QString SettingsHead = QStringLiteral("01062C1F2A") + utf8Hex("application/x-wap-prov.browser-settings")
    + QStringLiteral("0081EA01016A0045C60601");

} // namespace

class TestWapEncoder : public QObject
{
    Q_OBJECT

private slots:
    void cUtf8_data();
    void cUtf8();
    void wToA();

    void payload_data();
    void payload();
    void singlePartPush();
    void twoParts();
    void portsAndReferenceByKind_data();
    void portsAndReferenceByKind();
    void partTableLifeCycle();
    void unbuildableText_data();
    void unbuildableText();
};

void TestWapEncoder::cUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utf8");
    QTest::addColumn<QString>("ansi");
    QTest::newRow("Chinese and ASCII") << "中A"
                                       << "E4B8AD41"
                                       << "D6D041";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("control char") << "\n"
                                  << "0A"
                                  << "0A";
    // A character outside GBK becomes 3F, a question mark, in EncodeURL output, while UTF-8 keeps
    // all four bytes.
    QTest::newRow("outside GBK") << "😀"
                                 << "F09F9880"
                                 << "3F";
}

void TestWapEncoder::cUtf8()
{
    QFETCH(QString, text);
    QFETCH(QString, utf8);
    QFETCH(QString, ansi);
    const cUTF8 converter;
    QCOMPARE(converter.EncodeUTF8(text), utf8);
    // EncodeURL gives the hex of the ANSI bytes, D6D0 for 中 in the first row.
    QCOMPARE(converter.EncodeURL(text), ansi);
}

void TestWapEncoder::wToA()
{
    const cUTF8 converter;
    QCOMPARE(converter.WToA(QStringLiteral("中"), cUTF8::CodePageUtf8), QByteArray("\xE4\xB8\xAD"));
    QCOMPARE(converter.WToA(QStringLiteral("中"), cUTF8::CodePageAnsi), QByteArray("\xD6\xD0"));
    // CodePageAnsi gives the same bytes as code page 936.
    QCOMPARE(converter.WToA(QStringLiteral("中"), 936), QByteArray("\xD6\xD0"));
    // Code page 1252 yields an empty array even for a plain A.
    QVERIFY(converter.WToA(QStringLiteral("A"), 1252).isEmpty());
}

void TestWapEncoder::payload_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("payload");
    QTest::newRow("push") << "[WAP]abc§Hi"
                          << "29060603AE81EA8DCA02056A0045C6080C036162630001034869000101";
    // Only the first § splits URL from title. The later one stays in the title as C2A7, its UTF-8
    // bytes.
    QTest::newRow("push title keeps further §") << "[WAP]a§b§c"
                                                << "29060603AE81EA8DCA02056A0045C6080C036100010362C2A763000101";
    QTest::newRow("bookmark") << "[BOO]http://a.cn§主页"
                              << BookmarkHead + "87151103" + utf8Hex("主页") + "000187171103" + utf8Hex("http://a.cn")
            + "00010101";
    // Seven §-separated fields follow the tag. With the third field 0 the payload carries 87124901
    // and puts the fourth field, cmwap, under 871C. The next row's 1 gives 87124501 and puts its
    // fourth field under 8721.
    QTest::newRow("settings GPRS with PPP")
        << "[HOM]http://wap.cn§中国§0§cmwap§10.0.0.172§user§pw"
        << SettingsHead + "87124901" + "87131103" + utf8Hex("10.0.0.172") + "0001" + "871C1103" + utf8Hex("cmwap")
            + "0001" + "87227001" + "87231103" + utf8Hex("user") + "0001" + "87241103" + utf8Hex("pw") + "0001" + "01"
            + "86071103" + utf8Hex("http://wap.cn") + "0001" + "C6080187151103" + utf8Hex("中国") + "0001" + "0101";
    // Empty sixth and seventh fields add no entries after 87227001.
    QTest::newRow("settings data call without PPP") << "[HOM]http://w.cn§N§1§17201§10.0.0.1§§"
                                                    << SettingsHead + "87124501" + "87131103" + utf8Hex("10.0.0.1")
            + "0001" + "87211103" + utf8Hex("17201") + "0001" + "87227001" + "01" + "86071103" + utf8Hex("http://w.cn")
            + "0001" + "C6080187151103" + utf8Hex("N") + "0001" + "0101";
}

void TestWapEncoder::payload()
{
    QFETCH(QString, text);
    QFETCH(QString, payload);
    // Starts as TooLong so the check proves payload writes None on success.
    BuildError error = BuildError::TooLong;
    QCOMPARE(payloadHex(text, &error), payload);
    QCOMPARE(error, BuildError::None);
}

void TestWapEncoder::singlePartPush()
{
    SmsMessage m = wapMessage(QStringLiteral("[WAP]abc§Hi"));
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    // Offsets 24 to 29 hold 00F50B, then UDL 29: 41 octets, a 12-octet header plus the 29-octet
    // push payload.
    QCOMPARE(m.PduText,
        QStringLiteral("0051000D91683119325476F800F50B290B05040B8423F0000303010129060603AE81EA8DCA0205"
                       "6A0045C6080C036162630001034869000101"));
    // The PDU is 57 octets, and the length counts 56 because the leading centre-length octet is
    // left out.
    QCOMPARE(m.PduLengthText, QStringLiteral("56"));
    QCOMPARE(m.PartCount, 1);
    // A single-part message counts as fully sent after one build.
    QCOMPARE(m.PartsSent, 1);
}

void TestWapEncoder::twoParts()
{
    // 29 octets of frame plus a title of 150 octets: 179 octets, two parts.
    const QString text = QStringLiteral("[WAP]abc§") + QString(150, u'x');
    // size() counts hex characters, two per octet, so more than 256 and at most 512 characters
    // means 129 to 256 octets.
    const QString payload = payloadHex(text);
    QVERIFY(payload.size() > 256 && payload.size() <= 512);
    // Each part carries at most 128 payload octets, which is 256 hex characters.
    const QStringList parts = WapEncoder::parts(WapEncoder::payload(text), MessageKind::WapPush, Mobile, 3);
    QCOMPARE(parts.size(), 2);
    const qsizetype headerAt = 32; // after the address field, PID, DCS, VP and UDL
    QCOMPARE(parts[0].mid(30, 2), QStringLiteral("8C")); // 12 header + 128 payload octets
    // User-data header: 16-bit ports 0B84 and 23F0, then reference 03, total 02 and the part's own
    // number.
    QCOMPARE(parts[0].mid(headerAt, 24), QStringLiteral("0B05040B8423F00003030201"));
    QCOMPARE(parts[1].mid(headerAt, 24), QStringLiteral("0B05040B8423F00003030202"));
    QCOMPARE(parts[0].mid(headerAt + 24), payload.left(256));
    QCOMPARE(parts[1].mid(headerAt + 24), payload.mid(256));
    // The second part holds 179 − 128 = 51 octets, so its UDL is 12 + 51 = 63.
    QCOMPARE(parts[1].mid(30, 2).toInt(nullptr, 16), 12 + (payload.size() - 256) / 2);
}

void TestWapEncoder::portsAndReferenceByKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("header");
    // Push uses ports 0B84 and 23F0 with reference 03. Bookmarks and settings share C34F and C002
    // with reference 04.
    QTest::newRow("push") << "[WAP]a§b"
                          << "0B05040B8423F00003030101";
    QTest::newRow("bookmark") << "[BOO]a§b"
                              << "0B0504C34FC00200030401 01";
    QTest::newRow("settings") << "[HOM]a§b§0§d§e§§"
                              << "0B0504C34FC00200030401 01";
}

void TestWapEncoder::portsAndReferenceByKind()
{
    QFETCH(QString, text);
    QFETCH(QString, header);
    SmsMessage m = wapMessage(text);
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    // remove strips the space written into the expected header.
    QCOMPARE(m.PduText.mid(32, 24), header.remove(u' '));
    // Every kind starts with 005100 and has 00F50B at offset 24.
    QCOMPARE(m.PduText.left(6), QStringLiteral("005100"));
    QCOMPARE(m.PduText.mid(24, 6), QStringLiteral("00F50B"));
}

void TestWapEncoder::partTableLifeCycle()
{
    // Each 书 is three UTF-8 octets, so the title alone is 600. At 128 per part, 667 octets need
    // six parts (5 × 128 = 640 leaves 27).
    SmsMessage m = wapMessage(QStringLiteral("[BOO]http://a.cn§") + QString(200, u'书'));
    // No part table exists until the first buildPiece.
    QCOMPARE(m.PartCount, 0);
    QStringList sent;
    // Each round builds one part and records it. The loop ends when pieceAccepted returns false,
    // which happens after the sixth.
    do {
        QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
        sent.append(m.PduText);
        // PduLengthText is the octet count without the centre-length octet.
        QCOMPARE(m.PduLengthText.toInt(), m.PduText.size() / 2 - 1);
    } while (m.pieceAccepted());
    QCOMPARE(m.PartCount, 6); // 667 octets of payload
    QCOMPARE(m.PartsSent, m.PartCount);
    // PartTable keeps each PDU in the order it was built.
    QCOMPARE(sent, m.PartTable);

    // A failed part is sent again as it stands: the PDU is kept, nothing is rebuilt.
    SmsMessage again = wapMessage(m.MessageText);
    // A separate message for the same text supplies the first part to compare against below.
    QCOMPARE(again.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    const QString first = again.PduText;
    // PartsSent already counts the build just made.
    QCOMPARE(again.PartsSent, 1);

    m.clearParts();
    QVERIFY(m.PartTable.isEmpty());
    QCOMPARE(m.PartCount, 0);
    QCOMPARE(m.PartsSent, 0);
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None); // a new message builds its table afresh
    // The rebuilt first part equals the one from the separate message, so building the same text
    // again yields the same reference and PDU.
    QCOMPARE(m.PduText, first);
}

void TestWapEncoder::unbuildableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("device");
    QTest::addColumn<BuildError>("error");
    // Device values 0 and 2 reach the text checks; 1 is where WapOnCdma comes from.
    QTest::newRow("push without §") << "[WAP]abc" << Mobile << 0 << BuildError::BadWapText;
    QTest::newRow("bookmark without §") << "[BOO]http://a.cn" << Mobile << 2 << BuildError::BadWapText;
    // Settings fail with six fields, or with a third field of 2 or empty.
    QTest::newRow("settings six fields") << "[HOM]a§b§0§d§e§f" << Mobile << 0 << BuildError::BadWapText;
    QTest::newRow("settings bearer 2") << "[HOM]a§b§2§d§e§f§g" << Mobile << 0 << BuildError::BadWapText;
    QTest::newRow("settings bearer empty") << "[HOM]a§b§§d§e§f§g" << Mobile << 0 << BuildError::BadWapText;
    QTest::newRow("bad number") << "[WAP]abc§Hi"
                                << "139-1234" << 0 << BuildError::InvalidNumber;
    // 255 × 128 octets of title plus the frame exceed what 255 parts of 128 octets can hold.
    QTest::newRow("over 255 parts") << "[WAP]a§" + QString(255 * 128, u'x') << Mobile << 0 << BuildError::TooLong;
    QTest::newRow("CDMA modem") << "[WAP]abc§Hi" << Mobile << 1 << BuildError::WapOnCdma;
}

void TestWapEncoder::unbuildableText()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(int, device);
    QFETCH(BuildError, error);
    SmsMessage m = wapMessage(text);
    m.InceptCode = number;
    QCOMPARE(m.buildPiece(DeviceKind(device)), error);
    // A failed build leaves no PDU, no length and zero counters.
    QVERIFY(m.PduText.isEmpty() && m.PduLengthText.isEmpty());
    QCOMPARE(m.PartCount, 0);
    QCOMPARE(m.PartsSent, 0);
}

// Nothing here needs widgets, so the GUI-less main suffices.
QTEST_GUILESS_MAIN(TestWapEncoder)
#include "tst_wapencoder.moc"
