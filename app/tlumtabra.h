// The one window: fifteen labelled edits for the page settings, four command
// buttons and the context menu with the about item. It owns every component the
// commands work on, and their state carries from one command to the next.
#pragma once

#include <QAction>
#include <QMargins>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>

#include "app/labeled_edit.h"
#include "app/lumtabra_application.h"
#include "app/qt_file_dialog.h"
#include "app/qt_message_box.h"
#include "platform/process_regional_settings.h"
#include "platform/trenvolis/trenvolis_shell_open.h"
#include "table/ttable.h"
#include "window/window_ports.h"

class QScrollArea;

class TLumtabra : public QWidget {
  Q_OBJECT

 public:
  explicit TLumtabra(QWidget* parent = nullptr);
  ~TLumtabra() override;

  // The components, in the order of the design.
  table::TTable Table1;
  app::QtFileDialog OpenDialog1;
  app::QtFileDialog SaveDialog1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* BitBtn1;
  app::LabeledEdit* LE1;
  app::LabeledEdit* LE2;
  app::LabeledEdit* LE3;
  app::LabeledEdit* LE4;
  app::LabeledEdit* LE5;
  app::LabeledEdit* LE6;
  app::LabeledEdit* LE7;
  app::LabeledEdit* LE8;
  app::LabeledEdit* LE9;
  app::LabeledEdit* LE10;
  app::LabeledEdit* LE11;
  app::LabeledEdit* LE12;
  app::LabeledEdit* LE13;
  app::LabeledEdit* LE14;
  app::LabeledEdit* LE15;
  QMenu* PopupMenu1;
  QAction* N1;

  // The commands; each runs to its end, and what it throws goes to the error display.
  void Button1Click(QObject* sender);  // generate
  void Button2Click(QObject* sender);  // view
  void Button3Click(QObject* sender);  // clear all
  void BitBtn1Click(QObject* sender);  // exit
  void N1Click(QObject* sender);       // about

  // What the commands talk to: the window's own (the Qt dialogs and boxes, the
  // Trenvolis opener, the process locale) where an entry is null.
  using Ports = window::Ports;
  void SetPorts(const Ports& ports);

  // A table the user handed the window, dropped on it or named on the command
  // line: the next generate command's open dialog comes with it chosen. The
  // command itself still asks, so the page settings can be typed first.
  // `path` is in the file system's encoding, relative to the current folder or
  // absolute.
  void OfferTable(const std::string& path);

  // LE1..LE15 in order.
  std::array<app::LabeledEdit*, 15> Edits() const;
  // The area the controls lie on, inside the scroller.
  QWidget* ClientArea() const { return client_; }
  QScrollArea* Scroller() const { return scroller_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Runs `handler` when `sender` emits `signal`. What the handler throws goes
  // to the error display right here, so it never unwinds through Qt's own code
  // (built without exception support, it would skip its clean-ups).
  template <typename Sender, typename Signal>
  void Bind(Sender* sender, Signal signal, void (TLumtabra::*handler)(QObject*)) {
    connect(sender, signal, this, [this, sender, handler] {
      try {
        (this->*handler)(sender);
      } catch (...) {
        app::HandleException(std::current_exception());
      }
    });
  }

  void BuildControls();
  void SetTabOrder();
  void UpdateExtent();
  void FitOuterSize();
  void PopUpMenu(const QPoint& global_pos);

  QScrollArea* scroller_;
  QWidget* client_;
  app::QtMessageBox qt_box_;
  platform::TrenvolisShellOpen trenvolis_;
  platform::ProcessRegionalSettings locale_;
  Ports ports_;

  // The client size asked for and the frame it was computed from, while the
  // window still has its designed size.
  QSize client_size_;
  QMargins frame_used_;
  bool fitting_ = true;
};
