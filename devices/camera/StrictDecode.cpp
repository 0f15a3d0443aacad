#include "devices/camera/StrictDecode.h"

#include <QByteArrayView>
#include <QScopeGuard>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Qt's JPEG reader decodes a picture with corrupt data and reports nothing through
// QImageReader: read() succeeds, error() stays UnknownError, the image is valid. Its one
// verdict is a warning in the image readers' logging category ("qt.gui.imageio.jpeg"). So a
// message handler, put in front of the program's once for the whole process, takes the
// warnings of that category that a decode of this file raises, and passes every other message
// on unchanged: another category's warning during a decode (an unreadable colour profile of a
// good picture, say) is not the picture's fault.
//
// The reader warns on the thread that decodes, inside the decode, so the handler knows a
// decode of its own by a flag of that thread: a decode here on one thread never takes another
// thread's messages, and decodes on several threads share the one handler.
std::atomic<QtMessageHandler> g_previous{nullptr};
thread_local QString *t_fault = nullptr;

bool isImageReaders(const char *category)
{
    if (!category)
        return false;
    const QByteArrayView name(category);
    return name == "qt.gui.imageio" || name.startsWith("qt.gui.imageio.");
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_fault && type != QtDebugMsg && type != QtInfoMsg && isImageReaders(context.category)) {
        if (t_fault->isEmpty())
            *t_fault = message;
        return;
    }
    if (const QtMessageHandler previous = g_previous.load()) {
        previous(type, context, message);
        return;
    }
    // Only in the instant between installing the handler and learning the one before it.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void installHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_previous = qInstallMessageHandler(handler); });
}

} // namespace

namespace StrictDecode {

Result decode(const QByteArray &bytes)
{
    installHandler();
    Result r;
    QString fault;
    {
        t_fault = &fault;
        const auto done = qScopeGuard([] { t_fault = nullptr; });
        r.picture.loadFromData(bytes);
    }
    if (!fault.isEmpty()) {
        r.picture = QImage();
        r.fault = fault.trimmed();
    }
    return r;
}

} // namespace StrictDecode
