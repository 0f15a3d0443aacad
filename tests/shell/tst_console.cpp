/*
 * Tests the log pane, the log search and the command box's parsing without the main window.
 * ConsolePane receives text through appendText and is checked for its 10000-character bound and
 * for cutting over-long lines with a mark. It is also checked for keeping a selection through
 * trims and for its view after a burst of writes. LogSearch::find is a plain function of text,
 * selection and needle, walked here the way repeated find clicks use it.
 * CommandBoxWidget::framesIn turns typed text into frames or a refusal reason.
 */
#include "shell/main/CommandBoxWidget.h"
#include "shell/main/ConsolePane.h"
#include "shell/main/LogSearch.h"

#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths to test locations, so nothing the widgets store lands in the
    // user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void bound_data();
    void bound();
    void longLines_data();
    void longLines();
    void boundKeepsSelectionOnItsText();
    void viewAfterQuickWrites_data();
    void viewAfterQuickWrites();
    void textRoundTrip();
    void search_data();
    void search();
    void searchWalksAndWraps();
    void frameShape_data();
    void frameShape();
    void clickOnEmptyBox();
};

namespace {
// The line is length characters followed by CRLF, so it takes length + 2 characters in the pane.
QString line(int length, QChar c) { return QString(length, c) + QStringLiteral("\r\n"); }
} // namespace

// Each row appends its strings in order, then checks the pane's size and its first characters;
// whole lines are removed from the start until the text fits the bound.
void TestConsole::bound_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("startsWith");

    // 52 + 3 * 2500 + 2449 = 10001: only the first line goes.
    const QString longest = line(ConsolePane::MaxLineLength - 2, QLatin1Char('b'));
    QTest::newRow("10001 with a 50-character first line")
        << QStringList{line(50, QLatin1Char('a')) + longest + longest + longest + line(2447, QLatin1Char('b'))}
        << 9949 << QStringLiteral("bbb");
    // Four longest lines add up to exactly the bound, so nothing is removed.
    QTest::newRow("exactly at the bound") << QStringList{longest, longest, longest, longest} << 10000
                                          << QStringLiteral("bbb");
    QStringList many;
    // The letters cycle from A by index, so the sixth line, index 5, is made of F: lines A to E go
    // and the F line comes first.
    for (int i = 0; i < 100; ++i)
        many << line(98, QChar(QLatin1Char('A' + i % 26)));
    many << line(498, QLatin1Char('z'));
    // 100 lines of 100 fill the pane; the 500-character line pushes out the first five in one edit.
    QTest::newRow("several lines in one step") << many << 10000 << QString(98, QLatin1Char('F'));
}

// appendText is called once per row entry, so a row holding one long string checks the bound
// within a single edit.
void TestConsole::bound()
{
    QFETCH(QStringList, appends);
    QFETCH(int, length);
    QFETCH(QString, startsWith);
    ConsolePane pane(QStringLiteral("Tlog"));
    for (const QString &a : appends)
        pane.appendText(a);
    // length() and text().size() must agree, which ties the pane's own counter to the text it
    // holds.
    QCOMPARE(pane.length(), length);
    QCOMPARE(pane.text().size(), length);
    QVERIFY2(pane.text().startsWith(startsWith), qPrintable(pane.text().left(40)));
}

// A line longer than MaxLineLength keeps its first MaxLineLength characters followed by one
// ellipsis, U+2026. The rest up to its CRLF is dropped, even when it arrives over several appends,
// and earlier lines are left alone.
void TestConsole::longLines_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("expected");

    const QString earlier = line(50, QLatin1Char('a')) + line(60, QLatin1Char('b'));
    const QString kept = QString(ConsolePane::MaxLineLength, QLatin1Char('x'));
    const QString mark(QChar(0x2026));
    const QString megabyte(1 << 20, QLatin1Char('x'));
    QTest::newRow("1 MB line: cut, earlier lines kept")
        << QStringList{earlier, megabyte + QStringLiteral("\r\n"), QStringLiteral("next\r\n")}
        << earlier + kept + mark + QStringLiteral("\r\nnext\r\n");
    // Here the line is 2000 + 1048576 + 3 characters spread over three pieces. It still gets one
    // mark, and the CRLF at the start of the last piece closes the cut line before next.
    QTest::newRow("1 MB line arriving in pieces")
        << QStringList{earlier, QString(2000, QLatin1Char('x')), megabyte, QStringLiteral("yyy"), QStringLiteral("\r\nnext")}
        << earlier + kept + mark + QStringLiteral("\r\nnext");
    QTest::newRow("exactly the longest line") << QStringList{kept + QStringLiteral("\r\n")} << kept + QStringLiteral("\r\n");
    // A line of exactly MaxLineLength gets the mark only when one more character arrives in a
    // later append.
    QTest::newRow("one character more, in the next piece")
        << QStringList{kept, QStringLiteral("y\r\n")} << kept + mark + QStringLiteral("\r\n");

    // 1 MB of 100-character lines at once after an open line: what the pane holds is the last
    // hundred of them.
    QString flood;
    QString last;
    // 1048576 / 100 = 10485 lines; each number is zero-padded to 98 digits, so every line is 100
    // characters with its CRLF.
    constexpr int Lines = (1 << 20) / 100;
    for (int i = 0; i < Lines; ++i) {
        const QString l = QStringLiteral("%1\r\n").arg(i, 98, 10, QLatin1Char('0'));
        flood += l;
        // last collects the final 100 lines, 10000 characters, which is all the pane may hold.
        if (i >= Lines - 100)
            last += l;
    }
    // The earlier lines and the unfinished "open line " that the flood's first line continues are
    // all pushed out.
    QTest::newRow("1 MB of short lines") << QStringList{earlier + QStringLiteral("open line "), flood} << last;
}

void TestConsole::longLines()
{
    QFETCH(QStringList, appends);
    QFETCH(QString, expected);
    ConsolePane pane(QStringLiteral("Tlog"));
    for (const QString &a : appends)
        pane.appendText(a);
    QCOMPARE(pane.text(), expected);
    QCOMPARE(pane.length(), expected.size());
}

// With the caret not following the text, trimming lines from the top must move the selection along
// with its text. 99 lines of 100 plus "needle here\r\n" make 9913 characters, and the
// 300-character line brings the total to 10213. The first three lines, 300 characters, go, and
// needle stays selected 300 places earlier.
void TestConsole::boundKeepsSelectionOnItsText()
{
    ConsolePane pane(QStringLiteral("Tlog"));
    pane.setCaretFollowsText(false);
    for (int i = 0; i < 99; ++i)
        pane.appendText(line(98, QLatin1Char('a')) );
    pane.appendText(QStringLiteral("needle here\r\n"));
    QTextCursor c = pane.textCursor();
    const int at = int(pane.toPlainText().indexOf(QStringLiteral("needle")));
    c.setPosition(at);
    c.setPosition(at + 6, QTextCursor::KeepAnchor);
    pane.setTextCursor(c);
    pane.appendText(line(298, QLatin1Char('z')));
    QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("needle"));
}

void TestConsole::viewAfterQuickWrites_data()
{
    QTest::addColumn<bool>("findOpens");
    QTest::newRow("ends at the last line") << false;
    QTest::newRow("a find bar opened meanwhile keeps the selection") << true;
}

// Writes made without returning to the event loop switch off viewport updates; QTRY waits for the
// pane to switch them back on during a later turn of the loop.
void TestConsole::viewAfterQuickWrites()
{
    QFETCH(bool, findOpens);
    ConsolePane pane(QStringLiteral("Tlog"));
    pane.resize(300, 120);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // No turn of the event loop between the writes: all but the first wait for the view.
    pane.appendText(QStringLiteral("needle\r\n"));
    for (int i = 0; i < 20; ++i)
        pane.appendText(line(60, QChar(QLatin1Char('a' + i))));
    QVERIFY(!pane.viewport()->updatesEnabled());
    QVERIFY(pane.text().endsWith(line(60, QLatin1Char('t'))));
    // Switching off caret-following and selecting needle stands for a find bar opened while the
    // writes were pending; the selection must survive when the view is restored.
    if (findOpens) {
        pane.setCaretFollowsText(false);
        QTextCursor c = pane.textCursor();
        c.setPosition(0);
        c.setPosition(6, QTextCursor::KeepAnchor);
        pane.setTextCursor(c);
    }
    QTRY_VERIFY(pane.viewport()->updatesEnabled());
    if (findOpens) {
        QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("needle"));
    } else {
        // Otherwise the caret ends after the last character; characterCount counts the document's
        // final paragraph separator, hence the - 1. maximum > 0 checks that the 21 lines overflow
        // the 120-px pane, so the view being at the bottom means something.
        QCOMPARE(pane.textCursor().position(), pane.document()->characterCount() - 1);
        QVERIFY(pane.verticalScrollBar()->maximum() > 0);
        QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
    }
}

// The pane's text is exactly what was appended, CRLFs included, and clear() empties both the text
// and the length counter.
void TestConsole::textRoundTrip()
{
    ConsolePane pane(QStringLiteral("TlogC"));
    pane.appendText(QStringLiteral("10:00:00: -> *99*0##\r\n"));
    pane.appendText(QStringLiteral("10:00:01: *#*1##\r\n"));
    QCOMPARE(pane.text(), QStringLiteral("10:00:00: -> *99*0##\r\n10:00:01: *#*1##\r\n"));
    QCOMPARE(pane.length(), pane.text().size());
    pane.clear();
    QCOMPARE(pane.length(), 0);
    QCOMPARE(pane.text(), QString());
}

// selStart and selLength describe the pane's selection or bare caret, and found is the expected
// match start, -1 when none. With a selection the search starts one past its start; with a bare
// caret it starts at the caret. It wraps to the top when nothing follows.
void TestConsole::search_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("found");

    const int nothing = int(LogSearch::Outcome::Nothing), found = int(LogSearch::Outcome::Found),
              notFound = int(LogSearch::Outcome::NotFound);
    QTest::newRow("whole log") << "Luce cucina" << 0 << 0 << "luce cucina" << found << 0;
    // A needle longer than the whole log yields Nothing, an outcome separate from NotFound, as the
    // row's name says: not even the not-found message.
    QTest::newRow("longer than the log: not even the message") << "abc" << 0 << 0 << "abcd" << nothing << -1;
    QTest::newRow("letter case ignored") << "x LUCE y" << 0 << 0 << "luce" << found << 2;
    QTest::newRow("absent from the start") << "abc abc" << 0 << 0 << "zz" << notFound << -1;
    // From position 4 in "abc def" no abc follows, so the search wraps and finds the one at 0.
    QTest::newRow("absent past the caret, wraps") << "abc def" << 4 << 0 << "abc" << found << 0;
    QTest::newRow("match at the start selected: steps past it") << "ab ab" << 0 << 2 << "ab" << found << 3;
    QTest::newRow("caret at the start, nothing selected") << "ab ab" << 0 << 0 << "ab" << found << 0;
    // In "aaa" with the first a selected, the search starts at 1 and finds "aa" there, overlapping
    // the selection.
    QTest::newRow("starts one past the selection start") << "aaa" << 0 << 1 << "aa" << found << 1;
}

void TestConsole::search()
{
    QFETCH(QString, log);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, needle);
    QFETCH(int, outcome);
    QFETCH(int, found);
    const LogSearch::Result r = LogSearch::find(log, selStart, selLength, needle);
    QCOMPARE(int(r.outcome), outcome);
    if (r.outcome == LogSearch::Outcome::Found) {
        QCOMPARE(r.start, found);
        QCOMPARE(r.length, needle.size());
    }
}

// Each match is fed back as the next selection, as repeated find clicks do. In this log the
// matches are at 0 and at 10 + 6 = 16, then the walk wraps back to 0; the uppercase needle shows
// that letter case is ignored.
void TestConsole::searchWalksAndWraps()
{
    const QString log = QStringLiteral("cucina on\nbagno\ncucina off\n");
    QList<int> seen;
    int start = 0, length = 0;
    for (int i = 0; i < 3; ++i) {
        const auto r = LogSearch::find(log, start, length, QStringLiteral("CUCINA"));
        QCOMPARE(r.outcome, LogSearch::Outcome::Found);
        seen << r.start;
        start = r.start;
        length = r.length;
    }
    QCOMPARE(seen, (QList<int>{0, 16, 0}));
}

// framesIn accepts one or more *…## frames and strips the box's own *## wrapper. Otherwise it
// names the broken rule: Empty, NoWho, Shape or Characters. frames is empty whenever there is a
// refusal.
void TestConsole::frameShape_data()
{
    using R = CommandBoxWidget::Refusal;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<CommandBoxWidget::Refusal>("refusal");
    QTest::newRow("command") << "*1*1*11##" << "*1*1*11##" << R::None;
    QTest::newRow("status request") << "*#4*1##" << "*#4*1##" << R::None;
    QTest::newRow("two frames") << "*1*1*11##*#1*11##" << "*1*1*11##*#1*11##" << R::None;
    QTest::newRow("frame inside the box's *##") << "**1*1*11####" << "*1*1*11##" << R::None;
    QTest::newRow("two frames inside the box's *##") << "**1*1*11##*1*0*11####" << "*1*1*11##*1*0*11##" << R::None;
    QTest::newRow("frame after the box's *##") << "*##*1*1*11##" << "*1*1*11##" << R::None;
    // The wrapper alone counts as a frame with no WHO, as does a frame whose first field is empty
    // in the next row.
    QTest::newRow("box's *## alone") << "*##" << "" << R::NoWho;
    QTest::newRow("no WHO") << "**1*11##" << "" << R::NoWho;
    QTest::newRow("no leading star") << "1*1*11##" << "" << R::Shape;
    QTest::newRow("single closing hash") << "*1*1*11#" << "" << R::Shape;
    QTest::newRow("star alone") << "*" << "" << R::Shape;
    QTest::newRow("letter") << "*1*1*1a##" << "" << R::Characters;
    QTest::newRow("blanks only") << "   " << "" << R::Empty;
}

void TestConsole::frameShape()
{
    QFETCH(QString, text);
    QFETCH(QString, frames);
    QFETCH(CommandBoxWidget::Refusal, refusal);
    const CommandBoxWidget::Typed typed = CommandBoxWidget::framesIn(text);
    QCOMPARE(typed.frames, frames);
    QCOMPARE(typed.refusal, refusal);
}

// A click on an empty box fills in *## with the caret after the star, ready for typing; a click on
// a box that already holds text leaves it unchanged.
void TestConsole::clickOnEmptyBox()
{
    CommandBoxWidget box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(box.text(), QStringLiteral("*##"));
    QCOMPARE(box.cursorPosition(), 1);
    box.setText(QStringLiteral("*1*0*12##"));
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(box.text(), QStringLiteral("*1*0*12##"));
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
