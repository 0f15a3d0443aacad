/*
 * Factories that pair each failure cause with its error number and a message naming the file.
 * writeFailed builds on accessFailed and adds a note about the folder.
 */
#include "updater/UpdateError.h"

#include <QDir>
#include <QFileInfo>

UpdateError UpdateError::fileNotFound(const QString &name)
{
    return {FileNotFound, QStringLiteral("File not found (%1)").arg(name)};
}

UpdateError UpdateError::emptyFile(const QString &name)
{
    // An empty file is reported as reading past its end.
    return {InputPastEnd, QStringLiteral("Input past end of file (%1 is empty)").arg(name)};
}

UpdateError UpdateError::noMarker(const QString &marker, const QString &name)
{
    return {InvalidArgument,
            QStringLiteral("Invalid procedure call or argument (no line \"%1\" in %2)").arg(marker, name)};
}

UpdateError UpdateError::noVersionTag(const QString &name)
{
    return {InvalidArgument,
            QStringLiteral("Invalid procedure call or argument (no version tag to set in %1)").arg(name)};
}

UpdateError UpdateError::accessFailed(const QString &name, const QString &reason)
{
    return {PathAccess, QStringLiteral("Path/File access error (%1: %2)").arg(name, reason)};
}

UpdateError UpdateError::writeFailed(const QString &path, const QString &reason)
{
    const QFileInfo file(path);
    UpdateError e = accessFailed(file.fileName(), reason);
    const QFileInfo folder(file.absolutePath());
    // The note is added when the file's folder is missing, is not a directory or is not writable,
    // and it gives the folder path in native separators.
    if (!folder.isDir() || !folder.isWritable())
        e.description += QStringLiteral(". The program folder %1 must be writable")
                             .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return e;
}
