/*
 * Tests the SMS driver's codec layer in both directions: the hex and semi-octet helpers, the
 * address field, SUBMIT pieces built by SmsMessage for GSM, Nokia and CDMA devices, concatenated
 * parts, and the decoder for DELIVER, SUBMIT and CDMA records. Expected PDUs are written out in
 * hex, so a change in any octet fails a row. Several tests feed what one side builds into the
 * other (DeliverPdu::build or buildPiece into PduDecoder) so that encoder and decoder stay in
 * step. Building is stateful: each buildPiece is followed by pieceAccepted, which moves
 * MessageText on to the rest and reports whether another piece is left.
 */
#include "core/driver/DeliverPdu.h"
#include "core/driver/HexConvert.h"
#include "core/driver/PduCodec.h"
#include "core/driver/PduDecoder.h"
#include "core/driver/SmsMessage.h"

#include <QtTest>

namespace {

const QString Mobile = QStringLiteral("13912345678");
// Mobile as the encoder writes it: the length 0D counts thirteen digits because 86 is put in
// front, type 91 is the international format, and the digits are swapped in pairs with F padding
// the odd last one.
const QString MobileField = QStringLiteral("0D91683119325476F8");
// DELIVER header before TP-UDL: no SMSC, first octet, sender 13912345678, PID 00, DCS, 2005-03-01 12:34:56.
QString deliverHead(const char *firstOctet, const char *dcs)
{
    // In order: SMSC length 00, the first octet, MobileField, PID 00, DCS, then the seven-octet
    // time stamp with semi-octets swapped in each octet, so 50 30 10 reads 05-03-01 and 21 43 65
    // reads 12:34:56; its last octet is the time zone.
    return QStringLiteral("00") + QLatin1String(firstOctet) + MobileField + QStringLiteral("00") + QLatin1String(dcs)
        + QStringLiteral("50301021436523");
}

// The defaults of life 3 and no flash are what the hard-coded SUBMIT rows with validity octet 0B
// rely on.
SmsMessage message(const QString &text, qint16 life = 3, bool flash = false)
{
    SmsMessage m;
    m.InceptCode = Mobile;
    m.MessageText = text;
    m.Life = life;
    m.FlashFlag = flash;
    return m;
}

// The user data of a built SUBMIT piece (after TP-UDL) for a 13x number.
QString submitUserData(const QString &pdu)
{
    // Offset 32 holds only for MobileField. SMSC 00, first octet, message reference, the 18 hex
    // digits of the address, PID, DCS and validity take 30 digits, and TP-UDL takes two more. A
    // number of another length moves the user data.
    return pdu.mid(32);
}

} // namespace

// Each data function feeds the slot of the same name one row at a time.
class TestPduCodec : public QObject
{
    Q_OBJECT

private slots:
    void hex2Dec_data();
    void hex2Dec();
    void hexBinConversions_data();
    void hexBinConversions();
    void b8w_data();
    void b8w();

    void addressField_data();
    void addressField();
    void textPdu_data();
    void textPdu();
    void longTextIsSentInPieces_data();
    void longTextIsSentInPieces();
    void surrogatePairIsNotSplit();
    void longTextAsOneMessage_data();
    void longTextAsOneMessage();
    void cdmaBytes();
    void invalidNumberIsRefused_data();
    void invalidNumberIsRefused();

    void decodeDeliverWithSmsc();
    void decodeUserData_data();
    void decodeUserData();
    void decodeAlphanumericSender();
    void roundTrip_data();
    void roundTrip();
    void submitUserDataDecodesBack();
    void truncatedInputNeverReadsPastItsEnd_data();
    void truncatedInputNeverReadsPastItsEnd();
    void malformedPdu_data();
    void malformedPdu();

    void decodeCdmaRecord();
    void cdmaRoundTrip();
    void malformedCdmaRecord_data();
    void malformedCdmaRecord();
};

void TestPduCodec::hex2Dec_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("after");
    // Rows show that the input is upper-cased in place and that a non-hex digit yields 0 but is
    // still upper-cased. An empty string gives 0, and "100000000" gives 2^32, so the result is not
    // capped at 32 bits.
    QTest::newRow("lower case") << "1f" << 31.0 << "1F";
    QTest::newRow("not hex") << "1g" << 0.0 << "1G";
    QTest::newRow("empty") << "" << 0.0 << "";
    QTest::newRow("octet") << "FF" << 255.0 << "FF";
    QTest::newRow("wide") << "100000000" << 4294967296.0 << "100000000";
}

void TestPduCodec::hex2Dec()
{
    QFETCH(QString, input);
    QFETCH(double, value);
    QFETCH(QString, after);
    // Hex2Dec takes its argument by reference; the second compare checks the in-place
    // upper-casing.
    QCOMPARE(HexConvert::Hex2Dec(input), value);
    QCOMPARE(input, after);
}

void TestPduCodec::hexBinConversions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    // Hex2Bin writes four bits per hex digit and returns empty on any non-hex digit. Bin2Hex pads
    // on the left to whole nibbles, so "101" is read as 0101 and gives "5", while "100000" is read
    // as 00100000 and gives "20". Anything other than 0 and 1 yields empty.
    QTest::newRow("hex2bin") << "Hex2Bin"
                             << "A5"
                             << "10100101";
    QTest::newRow("hex2bin lower") << "Hex2Bin"
                                   << "0f"
                                   << "00001111";
    QTest::newRow("hex2bin bad") << "Hex2Bin"
                                 << "A5X"
                                 << "";
    QTest::newRow("bin2hex pads") << "Bin2Hex"
                                  << "101"
                                  << "5";
    QTest::newRow("bin2hex two digits") << "Bin2Hex"
                                        << "100000"
                                        << "20";
    QTest::newRow("bin2hex F") << "Bin2Hex"
                               << "1111"
                               << "F";
    QTest::newRow("bin2hex bad") << "Bin2Hex"
                                 << "12"
                                 << "";
    QTest::newRow("bin2hex empty") << "Bin2Hex"
                                   << ""
                                   << "";
}

void TestPduCodec::hexBinConversions()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, result);
    if (function == u"Hex2Bin") {
        QCOMPARE(HexConvert::Hex2Bin(input), result);
        QCOMPARE(input, input.toUpper()); // upper-cased in place
    } else {
        QCOMPARE(HexConvert::Bin2Hex(input), result);
    }
}

void TestPduCodec::b8w_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("lx");
    QTest::addColumn<QString>("result");
    // B8w swaps each pair of characters. With lx 1 it drops the F pad and a leading 86, so
    // "683119325476F8" gives 8613912345678 and then 13912345678. lx 2 joins the three pairs with
    // '-', and lx 3 joins them with ':'. lx 0 keeps an odd last character as it is, so "123" gives
    // "21" then "3". An empty date still gives both separators.
    QTest::newRow("number") << "3119325476F8" << 1 << "13912345678";
    QTest::newRow("number with 86") << "683119325476F8" << 1 << "13912345678";
    QTest::newRow("number even") << "0180" << 1 << "1008";
    QTest::newRow("date") << "503010" << 2 << "05-03-01";
    QTest::newRow("time") << "214365" << 3 << "12:34:56";
    QTest::newRow("odd length keeps last") << "123" << 0 << "213";
    QTest::newRow("empty date") << "" << 2 << "--";
}

void TestPduCodec::b8w()
{
    QFETCH(QString, input);
    QFETCH(int, lx);
    QFETCH(QString, result);
    QCOMPARE(HexConvert::B8w(input, static_cast<qint16>(lx)), result);
}

void TestPduCodec::addressField_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("field");
    QTest::newRow("mobile") << Mobile << MobileField;
    // Numbers that are not of the 13x kind get type 81 and no 86. "10086" has five digits, so the
    // length is 05 and the last pair is F6.
    QTest::newRow("service number") << "10086"
                                    << "05810180F6";
    QTest::newRow("even national") << "95588000"
                                   << "088159850800";
    // The length octet counts the digits written, so a 13x number of another length still gives a
    // sound field.
    QTest::newRow("short 13x") << "1380"
                               << "0691683108";
}

void TestPduCodec::addressField()
{
    QFETCH(QString, number);
    QFETCH(QString, field);
    QCOMPARE(PduCodec::addressField(number), field);
}

void TestPduCodec::textPdu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("life");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<QString>("pdu");
    QTest::addColumn<QString>("lengthText");
    // Each expected PDU is SMSC 00, first octet 11, reference 00, MobileField, PID 00, DCS,
    // validity, UDL and UCS-2 text. Flash changes the DCS from 08 to 18. Life 3, 99, 8, 14 and 0
    // give validity octets 0B, FF, A7, AD and 00. lengthText counts octets without the SMSC octet:
    // "Hi" makes 20 octets, hence 19.
    QTest::newRow("Hi") << "Hi" << 3 << false << "0011000D91683119325476F800080B0400480069"
                        << "19";
    QTest::newRow("flash") << "Hi" << 3 << true << "0011000D91683119325476F800180B0400480069"
                           << "19";
    QTest::newRow("life 99") << "Hi" << 99 << false << "0011000D91683119325476F80008FF0400480069"
                             << "19";
    QTest::newRow("life 8") << "Hi" << 8 << false << "0011000D91683119325476F80008A70400480069"
                            << "19";
    QTest::newRow("life 14") << "A" << 14 << false << "0011000D91683119325476F80008AD020041"
                             << "17";
    // CR LF becomes two spaces (0020 0020), so the UDL is 08. The space inside the expected string
    // is only for reading and is removed before the compare.
    QTest::newRow("CR LF are spaces") << "a\r\nb" << 0 << false << "0011000D91683119325476F800080208006100200020 0062"
                                      << "23";
    // 中 keeps its own code unit 4E2D, while the second character is written as 0001.
    QTest::newRow("zhe is 0001") << "中ж" << 0 << false << "0011000D91683119325476F8000802044E2D0001"
                                 << "19";
}

void TestPduCodec::textPdu()
{
    QFETCH(QString, text);
    QFETCH(int, life);
    QFETCH(bool, flash);
    QFETCH(QString, pdu);
    QFETCH(QString, lengthText);
    SmsMessage m = message(text, static_cast<qint16>(life), flash);
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    QCOMPARE(m.PduText, pdu.remove(u' '));
    QCOMPARE(m.PduLengthText, lengthText);
    // After the only piece, pieceAccepted returns false and clears PduText and PduLengthText, so a
    // caller must read both before accepting.
    QVERIFY(!m.pieceAccepted());
    QVERIFY(m.PduText.isEmpty() && m.PduLengthText.isEmpty());
}

void TestPduCodec::longTextIsSentInPieces_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("pieces");
    // With NokiaPhone the text is cut into plain pieces of at most 70 UTF-16 units with no header:
    // 71 gives 70 and 1, and 141 gives 70, 70 and 1.
    QTest::newRow("70") << 70 << QList<int> { 70 };
    QTest::newRow("71") << 71 << QList<int> { 70, 1 };
    QTest::newRow("141") << 141 << QList<int> { 70, 70, 1 };
}

void TestPduCodec::longTextIsSentInPieces()
{
    QFETCH(int, length);
    QFETCH(QList<int>, pieces);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar(u'一' + i));
    SmsMessage m = message(text);
    QList<int> sent;
    QString received;
    // Builds and accepts pieces until pieceAccepted reports nothing left, recording each piece's
    // unit count and its decoded text.
    do {
        QCOMPARE(m.buildPiece(DeviceKind::NokiaPhone), BuildError::None);
        // TP-UDL at hex offset 30 counts octets; UCS-2 uses two octets per unit, so half of it is
        // the unit count.
        const int udl = m.PduText.mid(30, 2).toInt(nullptr, 16);
        sent.append(udl / 2);
        QCOMPARE(m.PduLengthText.toInt(), m.PduText.size() / 2 - 1);
        const QString ud = submitUserData(m.PduText);
        // Reads the UCS-2 user data back, four hex digits per code unit.
        for (qsizetype i = 0; i < ud.size(); i += 4)
            received.append(QChar(ud.mid(i, 4).toUShort(nullptr, 16)));
    } while (m.pieceAccepted());
    QCOMPARE(sent, pieces);
    QCOMPARE(received, text);
}

void TestPduCodec::surrogatePairIsNotSplit()
{
    // This makes 72 units: 69 of 'a', a surrogate pair, then 'b'. The pair would take units 70 and
    // 71, so the first piece stops at 69 rather than split it, and the pair moves whole into the
    // second piece.
    const QString text = QString(69, u'a') + QStringLiteral("😀b");
    SmsMessage m = message(text);
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    QCOMPARE(m.PieceLength, 69);
    // pieceAccepted leaves only the unsent remainder in MessageText.
    QVERIFY(m.pieceAccepted());
    QCOMPARE(m.MessageText, QStringLiteral("😀b"));
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    QVERIFY(m.PduText.endsWith(u"D83DDE000062"));
}

void TestPduCodec::longTextAsOneMessage_data()
{
    const QString pair = QStringLiteral("😀");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("parts"); // code units of each part; one: sent as an ordinary message
    // A concatenated part holds 67 units because its six-octet header leaves 134 of the 140
    // octets. So 71 gives 67 and 4, and 150 gives 67, 67 and 16, while 70 still fits one ordinary
    // message. A pair that would straddle unit 67 goes whole to the next part (66 then 12), and
    // one that ends at 67 stays (67 then 10). CR LF counts as two units after becoming two spaces.
    QTest::newRow("70 fits one message") << QString(70, u'中') << QList<int> { 70 };
    QTest::newRow("71") << QString(71, u'中') << QList<int> { 67, 4 };
    QTest::newRow("134") << QString(134, u'中') << QList<int> { 67, 67 };
    QTest::newRow("135") << QString(135, u'中') << QList<int> { 67, 67, 1 };
    QTest::newRow("150") << QString(150, u'中') << QList<int> { 67, 67, 16 };
    QTest::newRow("pair across the first boundary")
        << QString(66, u'a') + pair + QString(10, u'b') << QList<int> { 66, 12 };
    QTest::newRow("pair ends the first part") << QString(65, u'a') + pair + QString(10, u'b') << QList<int> { 67, 10 };
    QTest::newRow("line breaks") << QStringLiteral("a\r\n") + QString(70, u'b') << QList<int> { 67, 6 };
}

// Each part is a SUBMIT with a header (reference, count, number) that the decoder reads back; the
// parts carry the whole text in order; a text that fits one message goes exactly as before.
void TestPduCodec::longTextAsOneMessage()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, parts);
    SmsMessage plain = message(text);
    QCOMPARE(plain.buildPiece(DeviceKind::GsmPhone), BuildError::None);

    SmsMessage m = message(text);
    const bool joined = parts.size() > 1;
    // startConcatenation returns true only when the text needs more than one part. Passing 0x1A7
    // checks that only its low octet, A7, reaches the header.
    QCOMPARE(m.startConcatenation(0x1A7, DeviceKind::GsmPhone), joined);
    QList<int> sent;
    QString received;
    do {
        QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
        QCOMPARE(m.PduLengthText.toInt(), m.PduText.size() / 2 - 1);
        // decodeSubmit reads each built piece back, so header, sender and text are checked through
        // the decoder rather than by fixed offsets.
        const ReceivedSms part = PduDecoder::decodeSubmit(m.PduText);
        QVERIFY2(part.complete(), qPrintable(part.error));
        QCOMPARE(part.sender, Mobile);
        QCOMPARE(part.dcs, 0x08);
        if (joined) {
            // Expected header: IEI 00, length 03, reference a7, part count, then this part's
            // one-based number, each as two hex digits.
            QCOMPARE(part.udh.toHex(),
                QByteArray("050003a7") + QByteArray::number(parts.size(), 16).rightJustified(2, '0')
                    + QByteArray::number(sent.size() + 1, 16).rightJustified(2, '0'));
        } else {
            QVERIFY(part.udh.isNull());
            // A single part built after startConcatenation must match, octet for octet, one built
            // without it.
            QCOMPARE(m.PduText, plain.PduText);
        }
        sent.append(int(part.text.size()));
        received += part.text;
    } while (m.pieceAccepted());
    QCOMPARE(sent, parts);
    // The decoder sees two spaces where CR LF was given, so the expected text is rewritten the
    // same way.
    QCOMPARE(received, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("  ")));

    // A CDMA modem has no header to send: its pieces stay as they are.
    SmsMessage cdma = message(text);
    QVERIFY(!cdma.startConcatenation(1, DeviceKind::CdmaModem));
}

void TestPduCodec::cdmaBytes()
{
    // For CDMA, PduText holds only the marker "CDMA" and PduLengthText holds the quoted number and
    // a byte count. The text goes to CdmaBytes as big-endian UTF-16, with the newline turned into
    // 0020 and a trailing 1A added. The count 8 covers the four characters but not the 1A.
    SmsMessage m = message(QStringLiteral("Hi\n中"));
    QCOMPARE(m.buildPiece(DeviceKind::CdmaModem), BuildError::None);
    QCOMPARE(m.PduText, QStringLiteral("CDMA"));
    QCOMPARE(m.PduLengthText, QStringLiteral("\"13912345678\",8"));
    QCOMPARE(m.CdmaBytes, QByteArray::fromHex("0048006900204E2D1A"));
}

void TestPduCodec::invalidNumberIsRefused_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("kind");
    // kind is cast straight to DeviceKind, so each row picks the device by enumerator value.
    // Empty, '+', letters, a quote or CR, and 21 digits must all be refused.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("plus") << "+8613912345678" << 0;
    // A quote or CR would end the AT+CMGS argument of a CDMA modem and start another command.
    QTest::newRow("cdma quote") << "139\",1\rATD1" << 1;
    QTest::newRow("letters") << "1391234567A" << 2;
    QTest::newRow("longer than an address field") << "139123456789012345678" << 0;
}

void TestPduCodec::invalidNumberIsRefused()
{
    QFETCH(QString, number);
    QFETCH(int, kind);
    SmsMessage m = message(QStringLiteral("Hi"));
    m.InceptCode = number;
    QCOMPARE(m.buildPiece(DeviceKind(kind)), BuildError::InvalidNumber);
    // A refused number leaves all three outputs empty, so nothing half built is left to send.
    QVERIFY(m.PduText.isEmpty() && m.PduLengthText.isEmpty() && m.CdmaBytes.isEmpty());
}

void TestPduCodec::decodeDeliverWithSmsc()
{
    const ReceivedSms sms
        = PduDecoder::decodePdu(u"0891683108200105F0040D91683119325476F80008503010214365230400480069");
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.sender, Mobile);
    QCOMPARE(sms.timeStamp(), QDateTime(QDate(2005, 3, 1), QTime(12, 34, 56), Qt::LocalTime));
    QCOMPARE(sms.text, QStringLiteral("Hi"));
    QCOMPARE(sms.dcs, 0x08);
    QVERIFY(sms.udh.isNull());
}

void TestPduCodec::decodeUserData_data()
{
    QTest::addColumn<QString>("firstOctet");
    QTest::addColumn<QString>("dcs");
    QTest::addColumn<QString>("userData"); // TP-UDL and TP-UD
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("udh");
    // Each row gives TP-UDL followed by TP-UD. With DCS 00 the UDL counts septets: "C834" packs H
    // and i into two octets. Eight septets fill exactly seven octets, and seven septets also take
    // seven, the last one padded. "808000" packs septets 00, 01 and 02, which are @, £ and $ in
    // the GSM alphabet. "9B32" is the escape 1B followed by 65, which gives €.
    QTest::newRow("7-bit Hi") << "04"
                              << "00"
                              << "02C834"
                              << "Hi"
                              << "";
    QTest::newRow("7-bit eight") << "04"
                                 << "00"
                                 << "0841E19058341E91"
                                 << "ABCDEFGH"
                                 << "";
    QTest::newRow("7-bit seven") << "04"
                                 << "00"
                                 << "0741E19058341E01"
                                 << "ABCDEFG"
                                 << "";
    QTest::newRow("GSM @£$") << "04"
                             << "00"
                             << "03808000"
                             << "@£$"
                             << "";
    QTest::newRow("GSM euro escape") << "04"
                                     << "00"
                                     << "029B32"
                                     << "€"
                                     << "";
    // DCS 04 is still read as packed septets by this decoder, as the row expects.
    QTest::newRow("8-bit unpacked as septets") << "04"
                                               << "04"
                                               << "02C834"
                                               << "Hi"
                                               << "";
    // UCS-2 with the UDL counted in octets; 0001 decodes to ж, the mirror of what the encoder
    // writes.
    QTest::newRow("UCS2 zhe") << "04"
                              << "08"
                              << "0400014E2D"
                              << "ж中"
                              << "";
    // A header of six octets is followed by one fill bit; the text starts with septet 7.
    QTest::newRow("7-bit header") << "44"
                                  << "00"
                                  << "08050003A3020190"
                                  << "H"
                                  << "050003A30201";
    // First octet 44 sets the header-indicator bit. UDL 0A covers the six header octets plus two
    // UCS-2 units. With UDL 06 the header fills all the data and the text is empty.
    QTest::newRow("UCS2 header") << "44"
                                 << "08"
                                 << "0A050003A302024F60597D"
                                 << "你好"
                                 << "050003A30202";
    QTest::newRow("header only") << "44"
                                 << "08"
                                 << "06050003A30202"
                                 << ""
                                 << "050003A30202";
}

void TestPduCodec::decodeUserData()
{
    QFETCH(QString, firstOctet);
    QFETCH(QString, dcs);
    QFETCH(QString, userData);
    QFETCH(QString, text);
    QFETCH(QString, udh);
    const ReceivedSms sms = PduDecoder::decodePdu(deliverHead(qPrintable(firstOctet), qPrintable(dcs)) + userData);
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.sender, Mobile);
    QCOMPARE(sms.text, text);
    // sms.udh holds the header including its leading length octet 05, and it is a null array, not
    // merely empty, when there is no header.
    QCOMPARE(QString::fromLatin1(sms.udh.toHex().toUpper()), udh);
    QCOMPARE(sms.udh.isNull(), udh.isEmpty());
}

void TestPduCodec::decodeAlphanumericSender()
{
    // "AB" in two packed septets, four semi-octets in use, type D0.
    const ReceivedSms sms = PduDecoder::decodePdu(u"000404D0412100005030102143652302C834");
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.sender, QStringLiteral("AB"));
    QCOMPARE(sms.text, QStringLiteral("Hi"));
}

void TestPduCodec::roundTrip_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("expectedSender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gsm7");
    QTest::addColumn<QByteArray>("udh");
    // A sender of 8613912345678 comes back without the 86, while 10086 is kept as it is. The
    // header "060804A3010202" uses element 08 with a two-octet reference, so both header forms are
    // covered.
    QTest::newRow("Chinese") << "8613912345678" << Mobile << "短信群发平台，中文测试：你好！ж" << false << QByteArray();
    QTest::newRow("Chinese 70") << "8613912345678" << Mobile << QString(70, u'汉') << false << QByteArray();
    QTest::newRow("GSM alphabet") << "10086"
                                  << "10086"
                                  << "@£$¥_é€[]{}~^\\|ÄÖÑÜ§¿äöñüà ΔΦΓΛΩΠΨΣΘΞ" << true << QByteArray();
    // 160 characters fill one 7-bit message exactly.
    QTest::newRow("GSM 160") << "10086"
                             << "10086" << QString(160, u'x') << true << QByteArray();
    QTest::newRow("GSM part with header") << "8613912345678" << Mobile << "Long message, part 2: £5 @ home" << true
                                          << QByteArray::fromHex("050003A30202");
    QTest::newRow("UCS2 part with header")
        << "8613912345678" << Mobile << "第二部分" << false << QByteArray::fromHex("060804A3010202");
    QTest::newRow("alphanumeric sender") << "Bank_01"
                                         << "Bank_01"
                                         << "Code 1234" << true << QByteArray();
}

void TestPduCodec::roundTrip()
{
    QFETCH(QString, sender);
    QFETCH(QString, expectedSender);
    QFETCH(QString, text);
    QFETCH(bool, gsm7);
    QFETCH(QByteArray, udh);
    DeliverPdu::Fields f;
    f.smsc = QStringLiteral("8613800100500");
    f.sender = sender;
    f.date = QDate(2024, 12, 31);
    f.time = QTime(23, 59, 58);
    f.text = text;
    f.coding = gsm7 ? DeliverPdu::Coding::Gsm7 : DeliverPdu::Coding::Ucs2;
    f.udh = udh;
    // DeliverPdu::build writes an SMSC, so the decoder also has to skip a real one here.
    const ReceivedSms sms = PduDecoder::decodePdu(DeliverPdu::build(f));
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.sender, expectedSender);
    QCOMPARE(sms.text, text);
    QCOMPARE(sms.date, f.date);
    QCOMPARE(sms.time, f.time);
    // An empty udh field means no header, which the decoder reports as a null array.
    QCOMPARE(sms.udh, udh.isEmpty() ? QByteArray() : udh);
}

void TestPduCodec::submitUserDataDecodesBack()
{
    const QString text = QStringLiteral("中文短信\r\n第二行");
    SmsMessage m = message(text);
    QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
    // Offset 30 is TP-UDL of the SUBMIT, so this splices the encoder's UCS-2 user data behind a
    // DELIVER header with DCS 08 and checks that the decoder reads it.
    const ReceivedSms sms = PduDecoder::decodePdu(deliverHead("04", "08") + m.PduText.mid(30));
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.text, QStringLiteral("中文短信  第二行"));
}

void TestPduCodec::truncatedInputNeverReadsPastItsEnd_data()
{
    QTest::addColumn<QString>("pdu");
    QTest::newRow("UCS2 with SMSC") << "0891683108200105F0040D91683119325476F80008503010214365230400480069";
    QTest::newRow("7-bit header") << deliverHead("44", "00") + "08050003A3020190";
    QTest::newRow("alphanumeric") << "000404D0412100005030102143652302C834";
}

void TestPduCodec::truncatedInputNeverReadsPastItsEnd()
{
    // Every proper prefix is incomplete and says so; only the whole record reads cleanly. Each prefix
    // sits in a heap block of exactly its size, so that a sanitizer build sees any stray read.
    QFETCH(QString, pdu);
    // Runs from the empty prefix up to and including the full string.
    for (qsizetype n = 0; n <= pdu.size(); ++n) {
        auto block = std::make_unique<char16_t[]>(n);
        std::copy_n(pdu.utf16(), n, block.get());
        // The view covers exactly the n copied units and nothing after them.
        const ReceivedSms sms = PduDecoder::decodePdu(QStringView(block.get(), n));
        QVERIFY2(sms.complete() == (n == pdu.size()), qPrintable(pdu.left(n)));
    }
}

void TestPduCodec::malformedPdu_data()
{
    QTest::addColumn<QString>("pdu");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::newRow("not hex") << "0004ZZ"
                             << ""
                             << "";
    // The decoder keeps fields it read before failing. An odd trailing digit or a trailing non-hex
    // byte still leaves the sender and "Hi". A UDL of FF past the end keeps the text that is
    // there, in UCS-2 and 7-bit alike. A header length past the end leaves the text empty. An SMSC
    // or sender length past the end leaves the sender empty.
    QTest::newRow("odd length") << deliverHead("04", "08") + "0400480069" + "0" << Mobile << "Hi";
    QTest::newRow("SMSC length past end") << "FF04"
                                          << ""
                                          << "";
    QTest::newRow("sender length past end") << "0004FF91683119"
                                            << ""
                                            << "";
    QTest::newRow("UDL past end keeps text") << deliverHead("04", "08") + "FF00480069" << Mobile << "Hi";
    QTest::newRow("7-bit UDL past end") << deliverHead("04", "00") + "FFC834" << Mobile << "Hi";
    QTest::newRow("header past end") << deliverHead("44", "08") + "8CFF0003" << Mobile << "";
    QTest::newRow("garbage after hex") << deliverHead("04", "08") + "0400480069\x01" << Mobile << "Hi";
}

void TestPduCodec::malformedPdu()
{
    QFETCH(QString, pdu);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    const ReceivedSms sms = PduDecoder::decodePdu(pdu);
    // Every row must be reported incomplete, even when sender and text are filled.
    QVERIFY(!sms.complete());
    QCOMPARE(sms.sender, sender);
    QCOMPARE(sms.text, text);
}

void TestPduCodec::decodeCdmaRecord()
{
    // A CDMA record holds the sender, date, time and a character width, then after '|' the text in
    // hex with that many digits per character. With width 4, 0048 0069 4E2D reads as "Hi中". dcs is
    // -1 because the record carries none.
    const ReceivedSms sms = PduDecoder::decodeCdmaRecord(u"13912345678,2005-03-01,12:34:56,4|004800694E2D");
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.sender, Mobile); // used as given, no "86" removed
    QCOMPARE(sms.date, QDate(2005, 3, 1));
    QCOMPARE(sms.time, QTime(12, 34, 56));
    QCOMPARE(sms.text, QStringLiteral("Hi中"));
    QCOMPARE(sms.dcs, -1);
    QCOMPARE(
        PduDecoder::decodeCdmaRecord(u"8613912345678,2005-3-1,1:02:03,2|4869").sender, QStringLiteral("8613912345678"));
}

void TestPduCodec::cdmaRoundTrip()
{
    const QString text = QStringLiteral("CDMA 中文短信测试，你好");
    SmsMessage m = message(text);
    QCOMPARE(m.buildPiece(DeviceKind::CdmaModem), BuildError::None);
    // chopped(1) drops the trailing 1A, leaving only the UTF-16 text to pass as width-4 hex.
    const QByteArray body = m.CdmaBytes.chopped(1).toHex().toUpper();
    const ReceivedSms sms
        = PduDecoder::decodeCdmaRecord(QStringLiteral("13912345678,2024-06-01,08:00:00,4|") + QLatin1String(body));
    QVERIFY2(sms.complete(), qPrintable(sms.error));
    QCOMPARE(sms.text, text);
}

void TestPduCodec::malformedCdmaRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    // A record without '|', with too few comma fields, or with width 0 or 99 yields no text, yet
    // the sender is still taken from the first field. A trailing half character or a non-hex group
    // stops after the characters already read, so "H" remains.
    QTest::newRow("no bar") << "13912345678,2005-03-01,12:34:56,4" << Mobile << "";
    QTest::newRow("too few fields") << "13912345678,2005-03-01|0048" << Mobile << "";
    QTest::newRow("width zero") << "13912345678,2005-03-01,12:34:56,0|0048" << Mobile << "";
    QTest::newRow("width huge") << "13912345678,2005-03-01,12:34:56,99|0048" << Mobile << "";
    QTest::newRow("partial character") << "13912345678,2005-03-01,12:34:56,4|004800" << Mobile << "H";
    QTest::newRow("not hex") << "13912345678,2005-03-01,12:34:56,4|0048ZZ" << Mobile << "H";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPduCodec::malformedCdmaRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    const ReceivedSms sms = PduDecoder::decodeCdmaRecord(record);
    // Every row must be reported incomplete, whatever was filled.
    QVERIFY(!sms.complete());
    QCOMPARE(sms.sender, sender);
    QCOMPARE(sms.text, text);
}

QTEST_GUILESS_MAIN(TestPduCodec)
#include "tst_pducodec.moc"
