#include "demo-gateway/CameraPictureServer.h"
#include "devices/camera/StrictDecode.h"

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// The camera's pictures as the window decodes them: a whole one shows, one the image reader
// warns about does not, and what else is said while a picture decodes is not the picture's.
namespace {

QByteArray whole() { return CameraPictureServer::drawPicture(0); }

QByteArray brokenMiddle()
{
    QByteArray b = whole();
    for (qsizetype i = b.size() / 2; i < b.size() / 2 + 40; ++i)
        b[i] = char(0x00);
    return b;
}

// A good picture carrying a colour profile that no reader can make sense of: the colour
// reader warns in a category of its own, and the picture decodes whole.
QByteArray withUnreadableColourProfile()
{
    const QByteArray picture = whole();
    const QByteArray payload = QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(200, 'x');
    const int length = int(payload.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return picture.left(2) + segment + picture.mid(2);
}

} // namespace

class TestStrictDecode : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void severalThreadsAtOnce();
};

void TestStrictDecode::verdict_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("fault");
    // What the program's own handler still gets during the decode.
    QTest::addColumn<QString>("passedOn");
    const QByteArray endMarker("\xFF\xD9");
    const QByteArray half = whole().left(whole().size() / 2);
    QTest::newRow("whole") << whole() << true << QString() << QString();
    QTest::newRow("whole, unreadable colour profile")
        << withUnreadableColourProfile() << true << QString() << QStringLiteral("ICC");
    QTest::newRow("broken middle") << brokenMiddle() << false << QStringLiteral("Corrupt JPEG data") << QString();
    QTest::newRow("cut, then its end marker") << half + endMarker << false << QStringLiteral("Corrupt JPEG data")
                                              << QString();
    QTest::newRow("cut, zero-padded to 1 MiB, end marker")
        << half + QByteArray(1024 * 1024 - half.size() - 2, '\0') + endMarker << false
        << QStringLiteral("Corrupt JPEG data") << QString();
    QTest::newRow("not a picture") << QByteArray("<html>busy</html>") << false << QString() << QString();
}

void TestStrictDecode::verdict()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QFETCH(QString, fault);
    QFETCH(QString, passedOn);
    if (!passedOn.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(passedOn));
    const StrictDecode::Result r = StrictDecode::decode(bytes);
    QCOMPARE(!r.picture.isNull(), shown);
    if (fault.isEmpty())
        QCOMPARE(r.fault, QString());
    else
        QVERIFY2(r.fault.startsWith(fault), qPrintable(r.fault));
    // Outside a decode, the image reader's warnings are the program's again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Corrupt JPEG data")));
    QVERIFY(!QImage::fromData(brokenMiddle()).isNull());
}

// Decodes on several threads at once each get their own verdict, and the program's handler
// gets its messages afterwards as before.
void TestStrictDecode::severalThreadsAtOnce()
{
    const QByteArray good = whole();
    const QByteArray bad = brokenMiddle();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const bool corrupt = (i + t) % 2 == 1;
                const StrictDecode::Result r = StrictDecode::decode(corrupt ? bad : good);
                if (r.picture.isNull() != corrupt || r.fault.isEmpty() != !corrupt)
                    ++wrong;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
    QTest::ignoreMessage(QtWarningMsg, "after the decodes");
    qWarning("after the decodes");
}

QTEST_MAIN(TestStrictDecode)
#include "tst_strictdecode.moc"
