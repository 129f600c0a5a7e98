// The message-box port over QMessageBox: modal, one OK button, owned by a window.
#pragma once

#include <QMessageBox>
#include <functional>

#include "platform/ports/message_box.h"

class QWidget;

namespace app {

class QtMessageBox : public ports::MessageBox {
 public:
  // The box belongs to the window active when it shows, else to `owner`.
  explicit QtMessageBox(QWidget* owner = nullptr) : owner_(owner) {}

  void Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) override;
  void SetOwner(QWidget* owner) { owner_ = owner; }

  // Runs the built box; exec() unless a test looks at it instead.
  using Runner = std::function<void(QMessageBox&)>;
  void SetRunner(Runner runner) { runner_ = std::move(runner); }

 private:
  QWidget* owner_;
  Runner runner_;
};

}  // namespace app
