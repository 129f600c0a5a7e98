// While a modal dialog or box is up, remembers the window that was active and
// the control that had the focus, and gives both back when it closes. A window
// manager usually does this; without one (a bare X server, the offscreen
// platform) nothing would, and the window would be left without a focus.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace app {

class ModalReturn {
 public:
  // `owner` stands in when no window is active yet: the activation an earlier
  // dialog gave back may still be on its way.
  explicit ModalReturn(QWidget* owner) {
    window_ = QApplication::activeWindow();
    if (window_ == nullptr && owner != nullptr) window_ = owner->window();
    focus_ = QApplication::focusWidget();
    if (focus_ == nullptr && window_ != nullptr) focus_ = window_->focusWidget();
  }
  ~ModalReturn() {
    if (window_ == nullptr || !window_->isVisible()) return;
    window_->activateWindow();
    if (focus_ != nullptr && focus_->window() == window_) focus_->setFocus(Qt::ActiveWindowFocusReason);
  }
  ModalReturn(const ModalReturn&) = delete;
  ModalReturn& operator=(const ModalReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace app
