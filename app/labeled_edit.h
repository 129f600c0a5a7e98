// A single-line edit with its caption label above it; the label follows the edit.
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace app {

class LabeledEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The label's top stands this far above the edit's: a 13-pixel label and a
  // 3-pixel gap.
  static constexpr int kLabelHeight = 13;
  static constexpr int kLabelSpacing = 3;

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
