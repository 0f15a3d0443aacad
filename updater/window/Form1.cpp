/*
 * The update window. Its constructor lays out a caption, a read-only log box and a framed progress
 * bar, then arms a 500 ms single-shot timer that starts EseguiAggiornamento from the event loop.
 * The run merges the italian and then the english language file and runs MigraConf, with each step
 * appending to m_log, whose LogBox mirrors it into the box. A failed language step asks whether to
 * go on. A complete run saves agg.log, fills the bar, lets Tbar drain it every 100 ms and closes
 * through Texit after five seconds.
 */
#include "updater/window/Form1.h"

#include "updater/ConfMigration.h"
#include "updater/LanguageMerge.h"
#include "engine/ports/MessageBoxService.h"
#include "updater/UpdaterFiles.h"
#include "engine/protocol/Windows1252.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using UpdaterFiles::Crlf;
using UpdaterFiles::ProgramName;

namespace {
QString forDisplay(QString text)
{
    // The log keeps CRLF line ends for agg.log, while the box is given plain newlines.
    return text.replace(Crlf, QStringLiteral("\n"));
}
} // namespace

void Form1::LogBox::textReplaced(const QString &text)
{
    if (m_box)
        m_box->setPlainText(forDisplay(text));
}

void Form1::LogBox::textAppended(const QString &piece)
{
    if (!m_box)
        return;
    // Moving to the end first keeps appended text at the end wherever the cursor was left, and the
    // scroll then shows the newest line.
    m_box->moveCursor(QTextCursor::End);
    m_box->insertPlainText(forDisplay(piece));
    m_box->verticalScrollBar()->setValue(m_box->verticalScrollBar()->maximum());
}

Form1::Form1(const QString &programFolder, MessageBoxService &boxes, QWidget *parent)
    : QWidget(parent), m_folder(programFolder), m_boxes(boxes)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Update"));
    // At 96 dpi this makes the window 361 by 219 pixels.
    setFixedSize(twipsToPixels(5415), twipsToPixels(3285));

    Lb = new QLabel(QStringLiteral("Aggiornamento traduzioni"), this);
    Lb->setObjectName(QStringLiteral("Lb"));
    Tlogs = new QPlainTextEdit(this);
    Tlogs->setObjectName(QStringLiteral("Tlogs"));
    Tlogs->setReadOnly(true);
    // The log is read by the caption above it.
    Lb->setBuddy(Tlogs);
    Sh1 = new QFrame(this);
    Sh1->setObjectName(QStringLiteral("Sh1"));
    Sh1->setFrameShape(QFrame::Box);
    // The two extra pixels make room for the frame, since setBarWidth places the bar at offset 1.
    Sh1->setFixedSize(twipsToPixels(BarFullTwips) + 2, twipsToPixels(BarHeightTwips) + 2);
    Shbar = new QWidget(Sh1);
    Shbar->setObjectName(QStringLiteral("Shbar"));
    Shbar->setAutoFillBackground(true);
    QPalette p = Shbar->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    Shbar->setPalette(p);

    auto *layout = new QVBoxLayout(this);
    // Margins as wide as the room beside the bar, so its frame sits centred under the log box.
    const int margin = std::max(0, (width() - Sh1->width()) / 2);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(Lb);
    layout->addWidget(Tlogs, 1);
    layout->addWidget(Sh1, 0, Qt::AlignHCenter);

    Tagg.setObjectName(QStringLiteral("Tagg"));
    Tagg.setSingleShot(true);
    Tbar.setObjectName(QStringLiteral("Tbar"));
    Tbar.setInterval(100);
    Texit.setObjectName(QStringLiteral("Texit"));
    connect(&Tagg, &QTimer::timeout, this, &Form1::Tagg_Timer);
    connect(&Tbar, &QTimer::timeout, this, &Form1::Tbar_Timer);
    connect(&Texit, &QTimer::timeout, this, &Form1::Texit_Timer);

    setBarWidth(0);
    Tagg.start(500);
}

int Form1::twipsToPixels(int twips) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // 1440 twips make an inch, and a DPI of zero or less falls back to 96. Integer division
    // truncates, so 5170 twips give 344 px.
    return twips * dpi / 1440;
}

void Form1::setBarWidth(int twips)
{
    m_barTwips = twips;
    Shbar->setGeometry(1, 1, twipsToPixels(twips), twipsToPixels(BarHeightTwips));
}

void Form1::Tagg_Timer()
{
    Tagg.stop();
    EseguiAggiornamento();
}

void Form1::Tbar_Timer()
{
    // From full width the bar loses 130 twips per 100 ms tick. After 39 ticks it is at 100, which
    // is not above 150, so the 40th tick empties it and stops the timer, about four seconds in and
    // before Texit's five.
    if (m_barTwips > BarHeightTwips) {
        setBarWidth(m_barTwips - BarDrainTwips);
    } else {
        setBarWidth(0);
        Tbar.stop();
    }
}

void Form1::Texit_Timer()
{
    Tbar.stop();
    Texit.stop();
    close();
}

bool Form1::askToContinue(const QString &firstLine, const QString &question, const QString &error)
{
    // The failure is logged before the dialog opens, so the log already shows it while the
    // question is asked.
    logFailure(error);
    const bool yes = m_boxes.askYesNo(firstLine + Crlf + error + Crlf + question, ProgramName,
                                      MessageBoxService::Icon::Critical);
    Risposta = yes ? QStringLiteral("6") : QStringLiteral("7");
    return yes;
}

bool Form1::runLanguageStep(const LanguageLayout &language, int barAfter, const QString &failedLine,
                            const QString &question)
{
    UpdateError error;
    switch (MergeLingua(language, m_folder, m_log, &error)) {
    case MergeOutcome::Merged:
        setBarWidth(barAfter);
        return true;
    // A file that is already current leaves the bar where it is.
    case MergeOutcome::AlreadyCurrent:
        return true;
    case MergeOutcome::Failed:
        break;
    }
    return askToContinue(failedLine, question, error.text());
}

void Form1::EseguiAggiornamento()
{
    if (!runLanguageStep(LanguageLayout::italian(), BarAfterItalian,
                         QStringLiteral("Aggiornamento lingua italiana fallito,"),
                         QStringLiteral("Continuare con la lingua inglese ?")))
        return;
    if (!runLanguageStep(LanguageLayout::english(), BarAfterEnglish,
                         QStringLiteral("Aggiornamento lingua inglese fallito,"),
                         QStringLiteral("Continuare con il file xml ?")))
        return;

    UpdateError error;
    // Reached only when each language step succeeded or the user chose to go on.
    if (MigraConf(m_folder, m_log, &error) == ConfOutcome::Failed) {
        // No dialog here: the log says why, in agg.log as well, and the window stays open so
        // the user can read it.
        logFailure(error.text());
        saveLog();
        return;
    }

    // A run is complete once its log is saved with the line that says so: a folder that takes
    // no file shows the reason instead, and the window stays open on it.
    const QString completed = Crlf + QStringLiteral("Aggiornamento completato.") + Crlf;
    UpdateError saving;
    // The completion line goes into the saved file first and appears on screen only once the save
    // succeeded; a failed save leaves both timers idle and the window open.
    if (!writeLog(m_log.text() + completed, &saving)) {
        logFailure(saving.text());
        return;
    }
    setBarWidth(BarFullTwips);
    m_log.append(completed);
    Tbar.start();
    Texit.start(5000);
}

void Form1::logFailure(const QString &error)
{
    m_log.append(Crlf + QStringLiteral("ERRORE") + Crlf + error + Crlf);
}

bool Form1::writeLog(const QString &text, UpdateError *error) const
{
    return UpdaterFiles::writeAtomically(QDir(m_folder).filePath(QStringLiteral("agg.log")),
                                         Windows1252::encode(text + Crlf), error);
}

bool Form1::saveLog()
{
    UpdateError error;
    if (writeLog(m_log.text(), &error))
        return true;
    logFailure(error.text());
    return false;
}
