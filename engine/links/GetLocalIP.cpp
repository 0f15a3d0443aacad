/*
 * Finds this computer's address on the gateway connection, in dotted form for IPv4 and without a
 * scope, then puts it into message text where "\ip" stands, or strips the placeholder and any
 * brackets it leaves empty.
 */
#include "engine/links/GetLocalIP.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QRegularExpression>

QString GetLocalIP(const QAbstractSocket &link)
{
    QHostAddress a = link.localAddress();
    if (a.isNull())
        return {};
    bool v4 = false;
    const quint32 ipv4 = a.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ipv4).toString();
    // The interface's scope is this computer's business, not an address the gateway sees.
    a.setScopeId(QString());
    return a.toString();
}

QString withLocalIP(QString text, const QString &address)
{
    static const QLatin1String Placeholder("\\ip");
    if (!address.isEmpty())
        return text.replace(Placeholder, address);
    static const QRegularExpression placeholder(QStringLiteral("[ \\t]?\\\\ip"));
    // Runs after the placeholder goes: "allow IP (\ip)" becomes "allow IP ()", then "allow IP".
    static const QRegularExpression emptied(QStringLiteral("[ \\t]?\\([ \\t]*\\)"));
    return text.remove(placeholder).remove(emptied);
}
