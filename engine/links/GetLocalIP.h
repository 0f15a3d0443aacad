#pragma once

#include <QString>

class QAbstractSocket;

// This computer's address as the gateway sees it: the local address of the link's own
// connection to the gateway (dotted decimal for IPv4), so a VPN or a container bridge is never
// named in its place; empty when the socket has no local address.
QString GetLocalIP(const QAbstractSocket &link);

// `text` with every "\ip" replaced by `address`. Without an address the placeholder goes with
// the blank before it, and a pair of brackets left empty goes the same way, so the sentence
// still reads ("allow IP on the gateway", not "allow IP  on the gateway").
QString withLocalIP(QString text, const QString &address);
