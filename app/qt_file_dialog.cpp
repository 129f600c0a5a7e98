#include "app/qt_file_dialog.h"

#include <QFile>
#include <QFileInfo>

#include "app/modal_return.h"

namespace app {

QtFileDialog::QtFileDialog(Kind kind, QString default_suffix, std::vector<FileFilter> filters, QWidget* owner)
    : kind_(kind), default_suffix_(std::move(default_suffix)), filters_(std::move(filters)), owner_(owner) {}

QString QtFileDialog::NameFilter(const FileFilter& filter) {
  return filter.display_name + " (" + filter.patterns.join(' ') + ")";
}

bool QtFileDialog::Execute() {
  const ModalReturn back(owner_);
  QFileDialog dialog(owner_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(kind_ == Kind::kOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // A typed name need not exist: a missing table fails when it is opened.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The list shows the display names alone, as the filters were written.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDefaultSuffix(default_suffix_);

  QStringList name_filters;
  for (const FileFilter& f : filters_) name_filters << NameFilter(f);
  dialog.setNameFilters(name_filters);
  if (!name_filters.isEmpty()) {
    // An index outside the list starts with the first entry.
    const int index = FilterIndex >= 1 && FilterIndex <= name_filters.size() ? FilterIndex : 1;
    dialog.selectNameFilter(name_filters[index - 1]);
  }
  if (!FileName.empty()) {
    const QFileInfo last(QFile::decodeName(FileName.c_str()));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }

  const int result = runner_ ? runner_(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = QFile::encodeName(QFileInfo(chosen.first()).absoluteFilePath()).toStdString();
  // With the details hidden Qt names the chosen filter by its display name.
  const QString selected = dialog.selectedNameFilter();
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    if (selected == name_filters[static_cast<int>(i)] || selected == filters_[i].display_name) {
      FilterIndex = static_cast<int>(i) + 1;
      break;
    }
  }
  return true;
}

QtFileDialog MakeTableDialog(QWidget* owner) {
  // Linux file names are case-sensitive: tables copied from DOS and Windows are
  // often named in capitals, so each pattern comes in both cases.
  return QtFileDialog(QtFileDialog::Kind::kOpen, "db",
                      {{"*.db", {"*.db", "*.DB"}},
                       {"*.dbf", {"*.dbf", "*.DBF"}},
                       {"*.dbf & *.db", {"*.dbf", "*.db", "*.DBF", "*.DB"}}},
                      owner);
}

QtFileDialog MakePageDialog(QWidget* owner) {
  return QtFileDialog(QtFileDialog::Kind::kSave, "html", {{"*.html", {"*.html"}}}, owner);
}

}  // namespace app
