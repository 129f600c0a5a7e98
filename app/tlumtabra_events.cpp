// The window's own event handling: the context menu from the mouse and the
// keyboard, and keeping the designed outer size once the frame is known.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "app/tlumtabra.h"
#include "window/window_design.h"

bool TLumtabra::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::ContextMenu) {
    // Reached from the background, a label or a button (they pass the event on);
    // an edit keeps it and shows its own menu.
    auto* menu_event = static_cast<QContextMenuEvent*>(event);
    PopUpMenu(menu_event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0))
                                                                  : menu_event->globalPos());
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift+F10 asks for the context menu just as the menu key does.
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      auto* widget = static_cast<QWidget*>(watched);
      const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
      const QPoint pos = cursor.isValid() ? cursor.center() : widget->rect().center();
      QContextMenuEvent menu_event(QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos),
                                   key->modifiers());
      QCoreApplication::sendEvent(widget, &menu_event);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TLumtabra::PopUpMenu(const QPoint& global_pos) { PopupMenu1->popup(global_pos); }

bool TLumtabra::event(QEvent* event) {
  const bool result = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
      UpdateExtent();
      FitOuterSize();
      break;
    case QEvent::Move:
    case QEvent::Resize: FitOuterSize(); break;
    default: break;
  }
  return result;
}

void TLumtabra::FitOuterSize() {
  // The design gives the outer size, frame included, but the frame is the window
  // manager's and known only once it has framed the window. Until the size is
  // changed by anybody else, the client size follows the frame.
  if (!fitting_) return;
  if (size() != client_size_) {
    fitting_ = false;
    return;
  }
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  if (frame == frame_used_) return;
  frame_used_ = frame;
  client_size_ = QSize(window::kOuter.width - frame.left() - frame.right(),
                       window::kOuter.height - frame.top() - frame.bottom());
  resize(client_size_);
}
