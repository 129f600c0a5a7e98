#include "app/qt_message_box.h"

#include <QApplication>

#include "app/modal_return.h"
#include "app/qt_text.h"

namespace app {

void QtMessageBox::Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) {
  const ModalReturn back(owner_);
  QWidget* owner = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : owner_;
  QMessageBox box(icon == ports::MessageIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon,
                  FromCp1251(caption), FromCp1251(text), QMessageBox::Ok, owner);
  // A message is shown as it is: markup in a table's text must not be rendered.
  box.setTextFormat(Qt::PlainText);
  if (runner_) {
    runner_(box);
  } else {
    box.exec();
  }
}

}  // namespace app
