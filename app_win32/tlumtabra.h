// The one window on the Win32 API: fifteen labelled edits for the page settings,
// four command buttons and the context menu with the about item. It owns every
// component the commands work on, and their state carries from one command to
// the next. Texts go in and out through the ANSI API, Windows-1251 throughout.
#pragma once

#include <windows.h>
#undef MessageBox

#include <array>
#include <memory>
#include <string>

#include "app_win32/application.h"
#include "platform/win32/win32_file_dialog.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_regional_settings.h"
#include "table/ttable.h"
#include "window/window_ports.h"

// A single-line edit with its caption label 3 pixels above it.
struct TLabeledEdit {
  HWND edit = nullptr;
  HWND label = nullptr;
  std::string Text() const;
};

class TLumtabra {
 public:
  // Creates the window hidden, owned by the application window.
  explicit TLumtabra(app::Application& application);
  ~TLumtabra();
  TLumtabra(const TLumtabra&) = delete;
  TLumtabra& operator=(const TLumtabra&) = delete;

  HWND Handle() const { return window_; }
  // Shows the window as the process was asked to (maximised, minimised or at
  // its designed place) and puts the focus on Button1.
  void Show(int show_command);

  // The components, in the order of the design.
  table::TTable Table1{"Table1"};
  std::unique_ptr<platform::Win32FileDialog> OpenDialog1;
  std::unique_ptr<platform::Win32FileDialog> SaveDialog1;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  HWND BitBtn1 = nullptr;
  std::array<TLabeledEdit, 15> LE;  // LE[0] is LE1
  HMENU PopupMenu1 = nullptr;
  static constexpr UINT N1 = 200;

  // The commands; each runs to its end, and what it throws goes to the error display.
  void Button1Click();  // generate
  void Button2Click();  // view
  void Button3Click();  // clear all
  void BitBtn1Click();  // exit
  void N1Click();       // about

  // What the commands talk to: the window's own where an entry is null.
  using Ports = window::Ports;
  void SetPorts(const Ports& ports) { ports_ = ports; }

  // Runs a command as a click would: what it throws is shown by the error display.
  void Guarded(void (TLumtabra::*command)());

  platform::Win32RegionalSettings& Regional() { return regional_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void ShowPopupMenu(LPARAM where);
  void Scroll(int bar, WPARAM request);
  void UpdateScrollBars();

  app::Application& application_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was deactivated
  POINT scrolled_{0, 0};
  platform::Win32RegionalSettings regional_;
  std::unique_ptr<platform::Win32MessageBox> box_;
  std::unique_ptr<ports::ShellOpen> shell_;
  Ports ports_;
};
