#include "support/ConsoleRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QtTest>

// Both programs' command lines answer on a text console, alike: with no display to connect to
// and no platform plugin to load, --help and --version print and exit 0 (the version line names
// the program as it was started); a mistyped or stray argument says so with the usage and exits
// 2 whatever else was asked; Qt's own options are taken. Started for real with no display, a
// program says it needs a graphical session and exits 1. None of them opens a window, and the
// update program, which rewrites the files beside it once its window runs, touches none.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

namespace {

// Name and bytes of every file in the folder.
QMap<QString, QByteArray> snapshot(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

} // namespace

void TestCommandLine::answersWithoutADisplay_data()
{
    // The name the program is started by: "ombrix", or "update" and its installed link's name.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // The platform plugin asked for; empty: none asked for.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString none;
    const QString missing = QStringLiteral("no-such-plugin");
    const QString usage = QStringLiteral("Usage:");
    for (const char *name : {"ombrix", "update", "ombrix-update"}) {
        const QString program = QString::fromLatin1(name);
        const QByteArray row = QByteArray(name) + ": ";
        const QString version = program + QStringLiteral(" 1.0.4\n");
        for (const QString &platform : {none, missing}) {
            const QByteArray where = platform.isEmpty() ? ", no platform" : ", missing platform plugin";
            QTest::newRow((row + "--version" + where).constData()) << program << QStringList{QStringLiteral("--version")}
                                                     << platform << 0 << version << QString();
            QTest::newRow((row + "--help" + where).constData())
                << program << QStringList{QStringLiteral("--help")} << platform << 0 << usage << QString();
        }
        QTest::newRow((row + "-h").constData()) << program << QStringList{QStringLiteral("-h")} << missing << 0 << usage << QString();
        // Qt's own options stay for the graphical application, which takes them.
        QTest::newRow((row + "-platform offscreen --version").constData())
            << program << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")}
            << none << 0 << version << QString();
        QTest::newRow((row + "Qt's options around --version").constData())
            << program
            << QStringList{QStringLiteral("-reverse"), QStringLiteral("-platform"), missing, QStringLiteral("--version"),
                           QStringLiteral("-qwindowgeometry"), QStringLiteral("10x10")}
            << none << 0 << version << QString();
        QTest::newRow((row + "unknown option").constData()) << program << QStringList{QStringLiteral("--verbose")} << missing << 2
                                              << QString() << program + QStringLiteral(": Unknown option 'verbose'");
        QTest::newRow((row + "--help-all, which is not ours").constData())
            << program << QStringList{QStringLiteral("--help-all")} << missing << 2 << QString()
            << QStringLiteral("Unknown option 'help-all'");
        QTest::newRow((row + "stray argument").constData()) << program << QStringList{QStringLiteral("conf.xml")} << missing << 2
                                              << QString() << program + QStringLiteral(": Unexpected argument: conf.xml");
        QTest::newRow((row + "--help with a stray argument").constData())
            << program << QStringList{QStringLiteral("--help"), QStringLiteral("stray")} << missing << 2 << QString()
            << QStringLiteral("Unexpected argument: stray");
        QTest::newRow((row + "help after an unknown option").constData())
            << program << QStringList{QStringLiteral("--frce"), QStringLiteral("--help")} << missing << 2 << QString()
            << QStringLiteral("Unknown option 'frce'");

        // Started for real: no window without a display, said plainly, never Qt's abort.
        const QString needs = program + QStringLiteral(": needs a graphical session to open its windows: ");
        QTest::newRow((row + "no display").constData()) << program << QStringList() << none << 1 << QString()
                                          << needs + QStringLiteral("no display is set");
        QTest::newRow((row + "platform plugin missing").constData())
            << program << QStringList() << missing << 1 << QString()
            << needs + QStringLiteral("the platform \"no-such-plugin\" could not be started");
        QTest::newRow((row + "-platform xcb with no display").constData())
            << program << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << none << 1 << QString()
            << needs + QStringLiteral("the platform \"xcb\" could not be started");
    }
    QTest::newRow("ombrix: its own options in the help")
        << "ombrix" << QStringList{QStringLiteral("-h")} << missing << 0 << QStringLiteral("--settings <file>") << QString();
    QTest::newRow("ombrix: option without its value")
        << "ombrix" << QStringList{QStringLiteral("--settings")} << missing << 2 << QString()
        << QStringLiteral("Missing value after '--settings'");
}

void TestCommandLine::answersWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The update program runs as a copy in a folder of its own, under the name it is started by:
    // a run that went ahead would write there, not beside the build.
    TestFolder folder;
    QString started = QStringLiteral(OMBRIX_BIN_DIR "/ombrix");
    if (program != QLatin1String("ombrix")) {
        const QString copy = folder.filePath(QStringLiteral("update"));
        QVERIFY(QFile::copy(QStringLiteral(OMBRIX_BIN_DIR "/update"), copy));
        started = folder.filePath(program);
        if (started != copy)
            QVERIFY(QFile::link(copy, started));
    }
    const QMap<QString, QByteArray> before = snapshot(folder.path());

    const ConsoleAnswer answer = runOnConsole(started, arguments, platform, folder.path());
    QVERIFY2(answer.finished, "the program did not start, or did not answer and exit");
    QCOMPARE(answer.status, QProcess::NormalExit);
    QCOMPARE(answer.code, exitCode);
    if (!out.isEmpty()) {
        QVERIFY2(answer.out.contains(out), qPrintable(answer.out));
        QVERIFY2(answer.err.isEmpty(), qPrintable(answer.err));
    }
    if (!err.isEmpty()) {
        QVERIFY2(answer.err.contains(err), qPrintable(answer.err));
        // A mistake shows the usage; a missing display does not need it, nor Qt's advice to
        // reinstall.
        QCOMPARE(answer.err.contains(QStringLiteral("Usage:")), exitCode == 2);
        QVERIFY2(!answer.err.contains(QStringLiteral("Reinstalling")), qPrintable(answer.err));
        QVERIFY(answer.out.isEmpty());
    }
    QCOMPARE(snapshot(folder.path()), before);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
