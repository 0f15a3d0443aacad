/*
 * Tests how the password notice gets its address: GetLocalIP gives the local end of the link's own
 * socket, checked against what a loopback server sees as the peer, and gives an empty string when
 * the socket never connected. Rows of noticeText_data then feed withLocalIP to show each "\ip"
 * replaced by the address, or removed so the sentence still reads.
 */
#include "engine/links/GetLocalIP.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The address the password notice names: the one of the link's own connection, and a sentence
// that still reads when there is none.
class TestLocalIP : public QObject
{
    Q_OBJECT

private slots:
    void addressOfTheLinksOwnConnection();
    void noAddressWithoutAConnection();
    void noticeText_data();
    void noticeText();
};

void TestLocalIP::addressOfTheLinksOwnConnection()
{
    QTcpServer gateway;
    QVERIFY(gateway.listen(QHostAddress::LocalHost));
    QTcpSocket link;
    link.connectToHost(gateway.serverAddress(), gateway.serverPort());
    QVERIFY(link.waitForConnected(5000));
    // nextPendingConnection returns null until the server has accepted the connection, so this
    // wait comes first.
    QVERIFY(gateway.waitForNewConnection(5000));
    QTcpSocket *seen = gateway.nextPendingConnection();
    QVERIFY(seen);
    // What the gateway sees as the peer is what the notice names: never another interface's.
    QCOMPARE(GetLocalIP(link), seen->peerAddress().toString());
    QVERIFY(QHostAddress(GetLocalIP(link)).isLoopback());
}

void TestLocalIP::noAddressWithoutAConnection()
{
    // A socket that never connected has no local address, so the notice gets an empty string.
    const QTcpSocket link;
    QCOMPARE(GetLocalIP(link), QString());
}

void TestLocalIP::noticeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");

    const QString english = QStringLiteral("The gateway asks for its OPEN password (or allow IP \\ip on the gateway)");
    const QString italian = QStringLiteral("Il gateway chiede la password OPEN (oppure abilita l'IP \\ip sul gateway)");
    QTest::newRow("english, address") << english << "127.0.0.20"
                                      << "The gateway asks for its OPEN password (or allow IP 127.0.0.20 on the gateway)";
    QTest::newRow("english, no address") << english << ""
                                         << "The gateway asks for its OPEN password (or allow IP on the gateway)";
    QTest::newRow("italian, address") << italian << "127.0.0.7"
                                      << "Il gateway chiede la password OPEN (oppure abilita l'IP 127.0.0.7 sul gateway)";
    QTest::newRow("italian, no address") << italian << ""
                                         << "Il gateway chiede la password OPEN (oppure abilita l'IP sul gateway)";
    QTest::newRow("twice, in brackets, address") << "Allow \\ip on the gateway (\\ip)" << "127.0.0.7"
                                                 << "Allow 127.0.0.7 on the gateway (127.0.0.7)";
    // With no address, " \ip" and " (\ip)" both go, brackets included: "Allow \ip on the gateway
    // (\ip)" becomes "Allow on the gateway".
    QTest::newRow("twice, in brackets, no address") << "Allow \\ip on the gateway (\\ip)" << ""
                                                    << "Allow on the gateway";
    // Text without a placeholder passes through unchanged.
    QTest::newRow("no placeholder") << "Password needed" << "" << "Password needed";
}

void TestLocalIP::noticeText()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(withLocalIP(text, address), shown);
}

// The sockets need only an event loop, not a GUI application.
QTEST_GUILESS_MAIN(TestLocalIP)
#include "tst_localip.moc"
