/*
 * Brings one installed language file up to the current format. The interface sections come from
 * the shipped .new file, the tables below the marker line come from the installed .lng, and three
 * thermostat entries are set for each language. MergeLingua drives the work for one
 * LanguageLayout: it logs each step, reads both files through UpdaterFiles, fills missing
 * interface texts with withAddedTexts and splices the two with mergedLanguageText. It then keeps a
 * backup of the installed bytes and makes a single atomic write. The two layouts are
 * function-local statics, built on first call and handed out by reference.
 */
#include "updater/LanguageMerge.h"

#include "engine/config/IniDocument.h"
#include "updater/IniWriter.h"
#include "updater/UpdateLog.h"
#include "updater/UpdaterFiles.h"
#include "engine/protocol/Windows1252.h"

#include <QDir>
#include <QFile>

using UpdaterFiles::Crlf;
using UpdaterFiles::CurrentFormat;

const LanguageLayout &LanguageLayout::italian()
{
    // In the italian layout, true makes its version line replace the log, so a run's log starts
    // here. The texts listed last are added only where the new file leaves them empty.
    static const LanguageLayout layout{
        QStringLiteral("italian"),
        QStringLiteral("Versione attuale lingua ita: "),
        true,
        QStringLiteral("italiano"),
        QStringLiteral("centrale \\m"),
        QStringLiteral("zona \\z"),
        QStringLiteral("prevista \\t\u00B0c in zona \\z modo \\m"),
        {
            {QStringLiteral("tooltip"), QStringLiteral("ccycle"),
             QStringLiteral("Ciclo delle telecamere scelte (clic destro su una telecamera per sceglierla)")},
            {QStringLiteral("tooltip"), QStringLiteral("cmotion"), QStringLiteral("Rilevamento di movimento")},
            {QStringLiteral("tooltip"), QStringLiteral("cstart"), QStringLiteral("Avvia")},
            {QStringLiteral("tooltip"), QStringLiteral("cstop"), QStringLiteral("Ferma")},
            {QStringLiteral("text"), QStringLiteral("PwWhere"),
             QStringLiteral("Inserire la password in Opzioni, scheda Connessione, Password (solo cifre)")},
            {QStringLiteral("text"), QStringLiteral("CmdEmpty"),
             QStringLiteral("Niente da inviare: scrivere una frame come *1*1*11##")},
            {QStringLiteral("text"), QStringLiteral("CmdChars"),
             QStringLiteral("Non inviata: una frame contiene solo cifre, * e #")},
            {QStringLiteral("text"), QStringLiteral("CmdShape"),
             QStringLiteral("Non inviata: una frame inizia con * e finisce con ##")},
            {QStringLiteral("text"), QStringLiteral("CmdWho"),
             QStringLiteral("Non inviata: manca il WHO, il numero dopo il primo *")},
            {QStringLiteral("text"), QStringLiteral("AlUnit"), QStringLiteral("Centrale")},
            {QStringLiteral("text"), QStringLiteral("AlArmed"), QStringLiteral("Inserimento")},
            {QStringLiteral("text"), QStringLiteral("AlBattery"), QStringLiteral("Batteria")},
            {QStringLiteral("text"), QStringLiteral("AlMains"), QStringLiteral("Rete")},
            {QStringLiteral("text"), QStringLiteral("AlZones"), QStringLiteral("Zone")},
            {QStringLiteral("text"), QStringLiteral("AlZone"), QStringLiteral("Zona")},
        },
    };
    return layout;
}

const LanguageLayout &LanguageLayout::english()
{
    // The english version line opens with two blank lines, and false makes it append below the
    // italian step's log.
    static const LanguageLayout layout{
        QStringLiteral("english"),
        QStringLiteral("\r\n\r\nVersione lingua eng: "),
        false,
        QStringLiteral("inglese"),
        QStringLiteral("unit \\m"),
        QStringLiteral("zone \\z"),
        QStringLiteral("expected \\t\u00B0c on zone \\z mode \\m"),
        {
            {QStringLiteral("tooltip"), QStringLiteral("ccycle"),
             QStringLiteral("Cycle through the flagged cameras (right-click a camera to flag it)")},
            {QStringLiteral("tooltip"), QStringLiteral("cmotion"), QStringLiteral("Motion detection")},
            {QStringLiteral("tooltip"), QStringLiteral("cstart"), QStringLiteral("Start")},
            {QStringLiteral("tooltip"), QStringLiteral("cstop"), QStringLiteral("Stop")},
            {QStringLiteral("text"), QStringLiteral("PwWhere"),
             QStringLiteral("Enter the password in Options, Connection tab, Password (digits only)")},
            {QStringLiteral("text"), QStringLiteral("CmdEmpty"),
             QStringLiteral("Nothing to send: type a frame such as *1*1*11##")},
            {QStringLiteral("text"), QStringLiteral("CmdChars"),
             QStringLiteral("Not sent: a frame holds only digits, * and #")},
            {QStringLiteral("text"), QStringLiteral("CmdShape"),
             QStringLiteral("Not sent: a frame starts with * and ends with ##")},
            {QStringLiteral("text"), QStringLiteral("CmdWho"),
             QStringLiteral("Not sent: a frame needs its WHO, the number after the first *")},
            {QStringLiteral("text"), QStringLiteral("AlUnit"), QStringLiteral("Control unit")},
            {QStringLiteral("text"), QStringLiteral("AlArmed"), QStringLiteral("Armed")},
            {QStringLiteral("text"), QStringLiteral("AlBattery"), QStringLiteral("Battery")},
            {QStringLiteral("text"), QStringLiteral("AlMains"), QStringLiteral("Mains")},
            {QStringLiteral("text"), QStringLiteral("AlZones"), QStringLiteral("Zones")},
            {QStringLiteral("text"), QStringLiteral("AlZone"), QStringLiteral("Zone")},
        },
    };
    return layout;
}

namespace {

// Position of the marker where it starts a line, or -1.
qsizetype markerLine(const QString &text)
{
    // A marker on the very first line returns 0, which callers treat as nothing above the marker.
    if (text.startsWith(LanguageMarker))
        return 0;
    // Searching for CRLF plus the marker finds it only at the start of a line, and the result
    // skips the CRLF so it points at the marker itself. For example, "[a]\r\n" followed by the
    // marker is found at 3, so the function returns 5.
    const qsizetype at = text.indexOf(Crlf + LanguageMarker);
    return at < 0 ? -1 : at + Crlf.size();
}

} // namespace

// Returns false without touching *merged when either file lacks the marker; *newLacksMarker says
// which one. Otherwise it keeps the new text up to the CRLF before its marker, adds one CRLF, the
// installed text from its marker to the end, and a final CRLF. For example, new "H\r\n" plus the
// marker and installed "X\r\n" plus the marker and "\r\nT\r\n" give "H\r\n" plus the marker, then
// "\r\nT\r\n\r\n".
bool mergedLanguageText(const QString &newText, const QString &installedText, QString *merged,
                        bool *newLacksMarker)
{
    const qsizetype inNew = markerLine(newText);
    // A missing marker (-1) and a marker on line one (0) are both reported against the .new file.
    if (inNew <= 0) { // a new file with nothing above the marker has no interface sections to give
        if (newLacksMarker)
            *newLacksMarker = true;
        return false;
    }
    const qsizetype inInstalled = markerLine(installedText);
    // This point is reached only when the new file has its marker, so a false result here names
    // the installed file.
    if (inInstalled < 0) {
        if (newLacksMarker)
            *newLacksMarker = false;
        return false;
    }
    *merged = newText.left(inNew - Crlf.size()) + Crlf + installedText.mid(inInstalled) + Crlf;
    return true;
}

// Adds each layout text to the part above the marker wherever the file has no value or an empty
// one, so values the file already gives are kept. Everything from the marker down passes through
// unchanged.
QString withAddedTexts(const QString &text, const LanguageLayout &language)
{
    // Nothing above the marker: the merge refuses such a file, and it is left for it to say so.
    const qsizetype marker = markerLine(text);
    if (marker <= 0)
        return text;
    QString head = text.left(marker);
    // The head is parsed once, from its Windows-1252 bytes, and only for lookups; the edits are
    // made on the text itself with withIniValue.
    const IniDocument present = IniDocument::fromBytes(Windows1252::encode(head));
    for (const LanguageLayout::Text &added : language.addedTexts) {
        if (present.value(added.section, added.key).isEmpty())
            head = withIniValue(head, added.section, added.key, added.value);
    }
    return head + text.mid(marker);
}

MergeOutcome MergeLingua(const LanguageLayout &language, const QString &folder, UpdateLog &log, UpdateError *error)
{
    const QDir dir(folder);
    const QString lngName = language.baseName + QStringLiteral(".lng");
    const QString newName = language.baseName + QStringLiteral(".new");
    const QString lngPath = dir.filePath(lngName);
    const QString newPath = dir.filePath(newName);

    const QString version = LeggiIni(QStringLiteral("Version"), QStringLiteral("ini"), lngPath);
    const QString versionLine = language.versionLine + version + Crlf;
    // Only the first language step of a run clears the log.
    if (language.replacesLog)
        log.setText(versionLine);
    else
        log.append(versionLine);

    if (version == CurrentFormat) {
        log.append(QStringLiteral("Aggiornamento non necessario"));
        // The .new file is deleted on this path too, just as after a merge.
        QFile::remove(newPath);
        return MergeOutcome::AlreadyCurrent;
    }

    const QString opening = QStringLiteral("Apertura lingua %1 ").arg(language.languageWord);
    QString newText;
    log.append(opening + CurrentFormat + QStringLiteral(" ... "));
    // The .new file is read first, so a missing or empty one fails before the installed file is
    // opened.
    if (!UpdaterFiles::readLines(newPath, &newText, nullptr, error))
        return MergeOutcome::Failed;
    if (newText.isEmpty()) {
        failStep(error, UpdateError::emptyFile(newName));
        return MergeOutcome::Failed;
    }
    log.append(QStringLiteral("OK") + Crlf);

    QString installedText;
    QByteArray installedBytes;
    log.append(opening + version + QStringLiteral(" ... "));
    // installedBytes hold the file exactly as read, so the backup keeps the original bytes rather
    // than the CRLF-normalised text.
    if (!UpdaterFiles::readLines(lngPath, &installedText, &installedBytes, error))
        return MergeOutcome::Failed;
    if (installedText.isEmpty()) {
        failStep(error, UpdateError::emptyFile(lngName));
        return MergeOutcome::Failed;
    }
    log.append(QStringLiteral("OK") + Crlf);
    // Lets the window repaint the log lines appended so far before the merge and the writes.
    UpdaterFiles::processPendingEvents();

    log.append(QStringLiteral("Scrittura nuova lingua %1 ... ").arg(language.languageWord));
    QString merged;
    bool newLacksMarker = false;
    // The added texts go into the new file's head before splicing, since only that part of the new
    // file survives the merge.
    if (!mergedLanguageText(withAddedTexts(newText, language), installedText, &merged, &newLacksMarker)) {
        failStep(error, UpdateError::noMarker(LanguageMarker, newLacksMarker ? newName : lngName));
        return MergeOutcome::Failed;
    }
    // The three entries are set in the text, so the file is written once and whole: a step that
    // fails leaves the installed file as it was and the .new file in place.
    merged = withIniValue(merged, QStringLiteral("Whothermo"), QStringLiteral("0"), language.whothermo0);
    merged = withIniValue(merged, QStringLiteral("Whothermo"), QStringLiteral("1"), language.whothermo1);
    merged = withIniValue(merged, QStringLiteral("DimThermo"), QStringLiteral("14"), language.dimthermo14);
    // The backup is a copy, not a move: the installed file never goes missing.
    if (!UpdaterFiles::keepBackup(folder, language.baseName, installedBytes, error))
        return MergeOutcome::Failed;
    // The merged text is encoded back to Windows-1252, the encoding readLines decoded from.
    if (!UpdaterFiles::writeAtomically(lngPath, Windows1252::encode(merged), error))
        return MergeOutcome::Failed;
    log.append(QStringLiteral("OK") + Crlf);

    // Removed only once the .lng holds the merged content.
    QFile::remove(newPath);
    return MergeOutcome::Merged;
}
