// A single-line edit with its caption label above it; the label follows the edit.
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace app {

class LabeledEdit : public QLineEdit {
  Q_OBJECT

 public:
  LabeledEdit(const QString& caption, QWidget* parent);

  QLabel* EditLabel() const { return label_; }
  // Places the edit and its label with it.
  void SetBounds(const QRect& bounds);

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void PlaceLabel();
  QLabel* label_;
};

}  // namespace app
