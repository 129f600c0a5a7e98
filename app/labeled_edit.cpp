#include "app/labeled_edit.h"

#include <limits>

#include "window/window_design.h"

namespace app {

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
  // No limit of its own: Qt's default of 32767 characters would cut a long
  // pasted setting without a word.
  setMaxLength(std::numeric_limits<int>::max());
  PlaceLabel();
}

void LabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

void LabeledEdit::SetBounds(const QRect& bounds) {
  setGeometry(bounds);
  PlaceLabel();
}

void LabeledEdit::PlaceLabel() {
  // The label is as wide as its caption and as tall as the design's text height;
  // its width is measured in the font it will be drawn in.
  label_->ensurePolished();
  label_->setGeometry(x(), y() - window::kLabelHeight - window::kLabelSpacing, label_->sizeHint().width(),
                      window::kLabelHeight);
}

}  // namespace app
