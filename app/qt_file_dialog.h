// The file-dialog port over Qt's own (non-native) QFileDialog, with the settings
// the generate command relies on: no existence check, no overwrite question, a
// default suffix for a bare name, and the last confirmed file offered again.
#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>
#include <vector>

#include "platform/ports/file_dialog.h"

namespace app {

struct FileFilter {
  QString display_name;  // what the filter list shows
  QStringList patterns;  // the file names it lets through
};

class QtFileDialog : public ports::FileDialog {
 public:
  enum class Kind { kOpen, kSave };

  QtFileDialog(Kind kind, QString default_suffix, std::vector<FileFilter> filters, QWidget* owner = nullptr);

  bool Execute() override;

  void SetOwner(QWidget* owner) { owner_ = owner; }
  const std::vector<FileFilter>& filters() const { return filters_; }

  // Runs the built dialog and gives its result; exec() unless a test plays the user.
  using Runner = std::function<int(QFileDialog&)>;
  void SetRunner(Runner runner) { runner_ = std::move(runner); }

  // The filter as Qt takes it: "name (patterns)".
  static QString NameFilter(const FileFilter& filter);

 private:
  Kind kind_;
  QString default_suffix_;
  std::vector<FileFilter> filters_;
  QWidget* owner_;
  Runner runner_;
};

// The two dialogs of the window.
QtFileDialog MakeTableDialog(QWidget* owner = nullptr);
QtFileDialog MakePageDialog(QWidget* owner = nullptr);

}  // namespace app
