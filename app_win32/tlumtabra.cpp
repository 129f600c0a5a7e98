#include "app_win32/tlumtabra.h"

#include <algorithm>

#include "base/cp1251.h"
#include "page/generate_command.h"
#include "platform/trenvolis/trenvolis_shell_open.h"
#include "view/view_command.h"

#if !defined(LUMTABRA_BUILD_DATE) || !defined(LUMTABRA_VERSION)
#error "LUMTABRA_BUILD_DATE (day.month.year) and LUMTABRA_VERSION are set by app_win32/CMakeLists.txt"
#endif

TLumtabra* Lumtabra = nullptr;

namespace {

constexpr const char* kWindowClass = "TLumtabra";
constexpr UINT kButton1 = 100, kButton2 = 101, kButton3 = 102, kBitBtn1 = 103, kFirstEdit = 110;

// The design at 96 pixels per inch, in tab order: place and size in the client
// area; for the edits also the label's size (it stands 3 pixels above).
struct Place {
  const char* caption;  // UTF-8 here, Windows-1251 on the screen
  int left, top, width, height;
  int label_width = 0, label_height = 0;
};

constexpr Place kButtons[] = {
    {"Генерировать", 208, 288, 105, 25},
    {"Просмотреть", 320, 288, 97, 25},
    {"Очистить всё", 200, 320, 81, 25},
    {"Выход", 288, 320, 121, 25},
};

constexpr Place kEdits[] = {
    {"Ключевые слова", 8, 64, 185, 21, 85, 13},
    {"Заголовок", 8, 24, 185, 21, 54, 13},
    {"Название таблицы", 8, 264, 185, 21, 96, 13},
    {"Фоновый рисунок таблицы", 8, 304, 185, 21, 139, 13},
    {"Цвет страницы", 8, 104, 185, 21, 77, 13},
    {"Величина рамки таблицы", 208, 264, 209, 21, 129, 13},
    {"Цвет рамки таблицы", 208, 24, 209, 21, 106, 13},
    {"Выравнивание таблицы", 208, 104, 209, 21, 121, 13},
    {"Расстояние от текста в ячейке до рамки", 208, 184, 209, 21, 208, 13},
    {"Расстояние между ячейками", 208, 224, 209, 21, 148, 13},
    {"Ширина", 208, 64, 209, 21, 39, 13},
    {"Автор", 8, 224, 185, 21, 30, 13},
    {"Фоновый рисунок страницы", 8, 184, 185, 21, 145, 13},
    {"Сортировка по индексу", 208, 144, 209, 21, 119, 13},
    {"Цвет текста на странице", 8, 144, 185, 21, 127, 13},
};

constexpr int kLabelSpacing = 3;
// The extent of the controls, past which the client area scrolls.
constexpr int kExtentWidth = 417, kExtentHeight = 345;

std::string Cp1251(const char* utf8) { return base::Utf8ToCp1251(utf8); }

}  // namespace

std::string TLabeledEdit::Text() const {
  const int length = GetWindowTextLengthA(edit);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int n = GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

TLumtabra::TLumtabra(app::Application& application) : application_(application) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = application.instance();
  wc.hIcon = LoadIconA(application.instance(), "MAINICON");
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);

  // 8 points of "MS Sans Serif": an 11-pixel character height.
  font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");

  window_ = CreateWindowExA(0, kWindowClass, "Lumtabra 2.0", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 192, 114,
                            435, 384, application.Handle(), nullptr, application.instance(), this);
  CreateControls();

  OpenDialog1 = std::make_unique<platform::Win32FileDialog>(
      platform::Win32FileDialog::Kind::kOpen, platform::kOpenFilter, "db", application.Handle(), window_);
  SaveDialog1 = std::make_unique<platform::Win32FileDialog>(
      platform::Win32FileDialog::Kind::kSave, platform::kSaveFilter, "html", application.Handle(), window_);
  box_ = std::make_unique<platform::Win32MessageBox>(window_, window_);
  shell_ = std::make_unique<platform::TrenvolisShellOpen>();

  PopupMenu1 = CreatePopupMenu();
  AppendMenuA(PopupMenu1, MF_STRING, N1, Cp1251("О...").c_str());
}

TLumtabra::~TLumtabra() {
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (PopupMenu1 != nullptr) DestroyMenu(PopupMenu1);
  if (font_ != nullptr) DeleteObject(font_);
}

void TLumtabra::CreateControls() {
  HINSTANCE instance = application_.instance();
  const auto make = [&](const char* cls, const std::string& text, DWORD style, DWORD ex, const Place& p,
                        int top, int width, int height, UINT id) {
    HWND h = CreateWindowExA(ex, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, p.left, top, width, height,
                             window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return h;
  };
  // Creation order is tab order: the four buttons, then the edits by number.
  HWND* buttons[] = {&Button1, &Button2, &Button3, &BitBtn1};
  for (std::size_t i = 0; i < 4; ++i) {
    const Place& p = kButtons[i];
    *buttons[i] = make("BUTTON", Cp1251(p.caption), WS_TABSTOP | BS_PUSHBUTTON, 0, p, p.top, p.width,
                       p.height, kButton1 + static_cast<UINT>(i));
  }
  for (std::size_t i = 0; i < LE.size(); ++i) {
    const Place& p = kEdits[i];
    LE[i].edit = make("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, p, p.top, p.width, p.height,
                      kFirstEdit + static_cast<UINT>(i));
    // The label sizes itself to its caption in the window's font; the design's
    // sizes are those of the font it was made with, kept when none is at hand.
    const std::string caption = Cp1251(p.caption);
    SIZE size{p.label_width, p.label_height};
    if (HDC dc = GetDC(window_)) {
      HGDIOBJ old = SelectObject(dc, font_);
      SIZE measured{};
      if (GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &measured))
        size = measured;
      SelectObject(dc, old);
      ReleaseDC(window_, dc);
    }
    LE[i].label = make("STATIC", caption, SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, p,
                       p.top - size.cy - kLabelSpacing, size.cx, size.cy, 0);
  }
}

void TLumtabra::Show(int show_command) {
  if (show_command == SW_SHOWMAXIMIZED) {
    ShowWindow(window_, SW_SHOWMAXIMIZED);
  } else if (show_command == SW_SHOWMINNOACTIVE || show_command == SW_SHOWMINIMIZED ||
             show_command == SW_MINIMIZE) {
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  UpdateWindow(window_);
  if (GetFocus() == nullptr || GetFocus() == window_) SetFocus(Button1);
}

void TLumtabra::Button1Click() {
  page::EditTexts texts;
  for (std::size_t i = 0; i < LE.size(); ++i) texts[i] = LE[i].Text();
  ports::FileDialog& open = ports_.open_dialog != nullptr ? *ports_.open_dialog : *OpenDialog1;
  ports::FileDialog& save = ports_.save_dialog != nullptr ? *ports_.save_dialog : *SaveDialog1;
  page::GenerateComponents components{Table1, open, save, regional_};
  page::Button1Click(components, texts);
}

void TLumtabra::Button2Click() {
  const ports::FileDialog& save = ports_.save_dialog != nullptr ? *ports_.save_dialog : *SaveDialog1;
  ports::MessageBox& box = ports_.box != nullptr ? *ports_.box : *box_;
  ports::ShellOpen& shell = ports_.shell != nullptr ? *ports_.shell : *shell_;
  view::ViewComponents components{Table1, save, box, shell};
  view::Button2Click(components);
}

void TLumtabra::Button3Click() {
  for (const TLabeledEdit& e : LE) SetWindowTextA(e.edit, "");
}

void TLumtabra::BitBtn1Click() { PostMessageA(window_, WM_CLOSE, 0, 0); }

void TLumtabra::N1Click() {
  const std::string credit =
      Cp1251("Автор: команда Lumtabra, версия ") + LUMTABRA_VERSION ", " LUMTABRA_BUILD_DATE;
  ports::MessageBox& box = ports_.box != nullptr ? *ports_.box : *box_;
  box.Show(credit, Cp1251("Автор"), ports::MessageIcon::kNone);
}

void TLumtabra::Guarded(void (TLumtabra::*command)()) {
  try {
    (this->*command)();
  } catch (...) {
    application_.HandleException(std::current_exception());
  }
}

void TLumtabra::ShowPopupMenu(LPARAM where) {
  POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  // From the keyboard: the top-left corner of the client area.
  if (where == -1) {
    at = {0, 0};
    ClientToScreen(window_, &at);
  }
  const UINT chosen =
      TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y,
                     0, window_, nullptr);
  if (chosen == N1) Guarded(&TLumtabra::N1Click);
}

// The client area scrolls when it is smaller than the controls' extent; the
// controls keep their places and sizes.
void TLumtabra::UpdateScrollBars() {
  RECT client;
  GetClientRect(window_, &client);
  const int extent[2] = {kExtentWidth, kExtentHeight};
  const int page[2] = {client.right, client.bottom};
  const int bars[2] = {SB_HORZ, SB_VERT};
  for (int i = 0; i < 2; ++i) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = extent[i] - 1;
    si.nPage = static_cast<UINT>(std::max(page[i], 0));
    LONG& pos = i == 0 ? scrolled_.x : scrolled_.y;
    const int limit = std::max(0, extent[i] - page[i]);
    if (pos > limit) {
      const int delta = pos - limit;
      ScrollWindowEx(window_, i == 0 ? delta : 0, i == 1 ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
      pos = limit;
    }
    si.nPos = pos;
    SetScrollInfo(window_, bars[i], &si, TRUE);
  }
}

void TLumtabra::Scroll(int bar, WPARAM request) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &si);
  int pos = si.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP: pos -= 8; break;
    case SB_LINEDOWN: pos += 8; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1));
  LONG& current = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
  const int delta = current - pos;
  if (delta == 0) return;
  current = pos;
  ScrollWindowEx(window_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                 nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(window_, bar, &si, TRUE);
}

LRESULT CALLBACK TLumtabra::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TLumtabra*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TLumtabra*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT TLumtabra::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kButton1: Guarded(&TLumtabra::Button1Click); return 0;
          case kButton2: Guarded(&TLumtabra::Button2Click); return 0;
          case kButton3: Guarded(&TLumtabra::Button3Click); return 0;
          case kBitBtn1: Guarded(&TLumtabra::BitBtn1Click); return 0;
          default: break;
        }
      }
      break;
    case WM_CONTEXTMENU:
      // Edits show their own menu; the window, its labels and buttons this one.
      ShowPopupMenu(lparam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        focus_ = GetFocus();
      } else {
        SetFocus(focus_ != nullptr && IsChild(window_, focus_) ? focus_ : Button1);
      }
      return 0;
    case WM_SYSCOMMAND:
      // Minimising goes through the task-bar button's window, which takes the
      // main window with it and brings it back on restore.
      if ((wparam & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(application_.Handle(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_SETTINGCHANGE: regional_.Refresh(); break;
    case WM_SIZE: UpdateScrollBars(); break;
    case WM_HSCROLL: Scroll(SB_HORZ, wparam); return 0;
    case WM_VSCROLL: Scroll(SB_VERT, wparam); return 0;
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
      // The main window's close ends the program with code 0.
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}
