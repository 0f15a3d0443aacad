/*
 * File helpers for the update run. readLines decodes a Windows-1252 file into text whose every
 * line ends in CRLF. writeAtomically writes through SafeFileWriter and turns a failure into an
 * UpdateError. keepBackup stores the former bytes under a free or matching .old name, and
 * processPendingEvents runs pending Qt events only when an application object exists.
 */
#include "updater/UpdaterFiles.h"

#include "engine/config/SafeFileWriter.h"
#include "engine/protocol/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UpdaterFiles {

bool readLines(const QString &path, QString *text, QByteArray *raw, UpdateError *error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failStep(error, UpdateError::fileNotFound(info.fileName()));
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return failStep(error, UpdateError::accessFailed(info.fileName(), f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failStep(error, UpdateError::accessFailed(info.fileName(), f.errorString()));

    const QString decoded = Windows1252::decode(bytes);
    QString out;
    out.reserve(decoded.size() + decoded.size() / 16);
    qsizetype start = 0;
    const qsizetype n = decoded.size();
    // Each line ends at CR, LF or CRLF and is rewritten with CRLF, including a last line that had
    // none. For example, "a\nb\r\nc" becomes "a\r\nb\r\nc\r\n", and an empty file gives empty
    // text.
    while (start < n) {
        qsizetype end = start;
        while (end < n && decoded[end] != QLatin1Char('\r') && decoded[end] != QLatin1Char('\n'))
            ++end;
        out += QStringView(decoded).mid(start, end - start);
        out += Crlf;
        if (end < n && decoded[end] == QLatin1Char('\r') && end + 1 < n && decoded[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    if (text)
        *text = std::move(out);
    if (raw)
        *raw = bytes;
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, UpdateError *error)
{
    SafeFileWriter writer(path);
    if (!writer.write(bytes))
        return failStep(error, UpdateError::writeFailed(path, writer.reason()));
    return true;
}

bool keepBackup(const QString &folder, const QString &baseName, const QByteArray &bytes, UpdateError *error)
{
    const QDir dir(folder);
    // Tries name.old, then name.2.old, name.3.old and so on, and writes to the first free name. An
    // existing backup with exactly the same bytes ends the search without writing, so repeated
    // runs add no duplicate.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? baseName + QStringLiteral(".old")
                                    : QStringLiteral("%1.%2.old").arg(baseName).arg(n);
        const QFileInfo info(dir.filePath(name));
        if (!info.exists())
            return writeAtomically(info.filePath(), bytes, error);
        // Sizes are compared before reading, so a backup that differs is never read; a name taken
        // by a directory is skipped.
        if (info.isFile() && info.size() == bytes.size()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
                return true;
        }
    }
}

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace UpdaterFiles
