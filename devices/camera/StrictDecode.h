#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a picture and fails where Qt's decoder only warns: a JPEG with corrupt data in it
// (a broken middle, a cut one that still ends with its end marker, padding) decodes to a
// picture with grey or garbled parts, and the image reader's warning is the only sign of it.
namespace StrictDecode {

struct Result
{
    QImage picture;  // null when the bytes are no whole picture
    QString fault;   // the image reader's warning, when it gave one
};

// Decodes on the calling thread; any thread may call it, several at once.
Result decode(const QByteArray &bytes);

} // namespace StrictDecode
