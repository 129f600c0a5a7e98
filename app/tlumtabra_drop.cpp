// Tables handed to the window: dropped on it from a file manager, or named on
// the command line of `lumtabra TABLE`.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "app/tlumtabra.h"

namespace {

// The first local file among the dropped URLs; empty when there is none (a
// folder, a web address or plain text is no table).
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir()) return path;
  }
  return QString();
}

}  // namespace

void TLumtabra::OfferTable(const std::string& path) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(path, ec);
  if (ec) file = path;
  ports::FileDialog& dialog = *ports_.open_dialog;
  dialog.FileName = file.lexically_normal().string();
  // The filter that lists the file, so the dialog shows it among the others.
  std::string suffix = file.extension().string();
  for (char& c : suffix) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  dialog.FilterIndex = suffix == ".db" ? 1 : suffix == ".dbf" ? 2 : 3;
}

void TLumtabra::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TLumtabra::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  OfferTable(QFile::encodeName(path).toStdString());
  event->acceptProposedAction();
  activateWindow();
}
