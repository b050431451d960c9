#include "KstQtText.h"

#include <QFile>
#include <QStringDecoder>

namespace kst {

QString QStr(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string StdStr(const QString& text) { return text.toUtf8().toStdString(); }

QString QPath(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string StdPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace kst
