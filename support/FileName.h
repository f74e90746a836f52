#pragma once
// File names as the system holds them: bytes, most often UTF-8 but not
// always. A name that is not UTF-8 must still lead to its file once it has
// been through a QString (a skin folder named in the configuration file), so
// each byte of a sequence that is no UTF-8 becomes a lone surrogate
// U+DC80..U+DCFF on the way in and that byte again on the way out, where Qt
// would put U+FFFD and lose it. Valid UTF-8 is decoded and encoded as usual.
#include <QByteArray>
#include <QString>

QString DecodeFileName(const QByteArray& Bytes);
QByteArray EncodeFileName(const QString& Name);
// The name as a person reads it: each byte kept aside becomes U+FFFD.
QString ShownFileName(const QString& Name);
