/*
 * Builds the main window, routes its messages and runs its commands. WindowProc finds the object
 * through the window's user data and calls Handle, which sends clicks through Guarded to the
 * command methods; these gather texts and components and pass them on to the page and view code.
 * Table1 is handed to both generate and view, so what one leaves there the other finds. The
 * constructor has to create the font and the window before the controls, which use both. scrolled_
 * holds how far the controls have been shifted, and UpdateScrollBars and Scroll must keep it in
 * step with the scroll bars.
 */
#include "app_win32/tlumtabra.h"

#include <algorithm>

#include "base/cp1251.h"
#include "page/generate_command.h"
#include "page/settings_table.h"
#include "platform/trenvolis/trenvolis_shell_open.h"
#include "view/view_command.h"
#include "window/about.h"
#include "window/window_design.h"

namespace {

constexpr const char* kWindowClass = "TLumtabra";
constexpr UINT kButton1 = 100, kButton2 = 101, kButton3 = 102, kBitBtn1 = 103, kFirstEdit = 110;

std::string Cp1251(const char* utf8) { return base::Utf8ToCp1251(utf8); }

}  // namespace

// Reads the edit's whole text, with one extra byte for the terminating null. For "12.5" the length
// is 4, the buffer 5, and the final resize to the 4 characters copied drops the null again. An
// empty edit gives an empty string.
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
  // A class brush given as a system colour needs the colour's index plus one, so that index 0
  // differs from no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);

  // A negative height asks for the character height, without the leading.
  font_ = CreateFontA(-window::kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      window::kFontFamily);

  const window::Rect& outer = window::kOuter;
  // Passing `this` as the creation parameter lets WindowProc set window_ at WM_NCCREATE, so later
  // messages sent during creation already find a usable object.
  window_ = CreateWindowExA(0, kWindowClass, window::kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            outer.left, outer.top, outer.width, outer.height, application.Handle(), nullptr,
                            application.instance(), this);
  CreateControls();

  OpenDialog1 = std::make_unique<platform::Win32FileDialog>(
      platform::Win32FileDialog::Kind::kOpen, platform::kOpenFilter, "db", application.Handle(), window_);
  SaveDialog1 = std::make_unique<platform::Win32FileDialog>(
      platform::Win32FileDialog::Kind::kSave, platform::kSaveFilter, "html", application.Handle(), window_);
  box_ = std::make_unique<platform::Win32MessageBox>(window_, window_);
  shell_ = std::make_unique<platform::TrenvolisShellOpen>();

  PopupMenu1 = CreatePopupMenu();
  AppendMenuA(PopupMenu1, MF_STRING, N1, Cp1251(window::kAboutItem).c_str());
}

TLumtabra::~TLumtabra() {
  if (window_ != nullptr) {
    // With the user data cleared, WindowProc leaves the destruction messages to the default
    // procedure, and no quit message is posted from here. After an ordinary close window_ is
    // already null and this block is skipped.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (PopupMenu1 != nullptr) DestroyMenu(PopupMenu1);
  // The font goes last because the controls use it for as long as they exist.
  if (font_ != nullptr) DeleteObject(font_);
}

void TLumtabra::CreateControls() {
  HINSTANCE instance = application_.instance();
  const auto make = [&](const char* cls, const std::string& text, DWORD style, DWORD ex,
                        const window::Rect& r, UINT id) {
    HWND h = CreateWindowExA(ex, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width,
                             r.height, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance,
                             nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return h;
  };
  // Creation order is tab order: the four buttons, then the edits by their tab
  // places.
  HWND* buttons[] = {&Button1, &Button2, &Button3, &BitBtn1};
  // Ids are handed out by position, so kButton1 to kBitBtn1 must stay consecutive and in the order
  // of `buttons`: index 3 gives 103, which is kBitBtn1.
  for (std::size_t i = 0; i < window::kButtons.size(); ++i) {
    const window::Button& b = window::kButtons[i];
    *buttons[i] = make("BUTTON", Cp1251(b.caption), WS_TABSTOP | BS_PUSHBUTTON, 0, b.bounds,
                       kButton1 + static_cast<UINT>(i));
  }
  // Only the creation order follows the tab places. The index i still names the edit's place in
  // the design, so LE[i], its id and its setting belong together whatever the tab order is.
  for (std::size_t i : page::EditsInTabOrder()) {
    const window::EditPlace& place = window::kEdits[i];
    LE[i].edit = make("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, place.bounds,
                      kFirstEdit + static_cast<UINT>(i));
    // The label sizes itself to its caption in the window's font; the design's
    // sizes are those of the font it was made with, kept when none is at hand.
    const std::string caption = Cp1251(page::SettingOfEdit(i).label);
    const window::Rect designed = window::LabelBounds(place);
    SIZE size{designed.width, designed.height};
    if (HDC dc = GetDC(window_)) {
      HGDIOBJ old = SelectObject(dc, font_);
      SIZE measured{};
      if (GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &measured))
        size = measured;
      SelectObject(dc, old);
      ReleaseDC(window_, dc);
    }
    // The label is placed upwards from the edit's top edge: with the edit at 40, a text 13 high
    // and a spacing of 3, its top is 40 - 13 - 3 = 24.
    const window::Rect label{place.bounds.left, place.bounds.top - size.cy - window::kLabelSpacing, size.cx,
                             size.cy};
    // SS_NOTIFY lets a label receive the mouse, and a click on it then sends WM_COMMAND with
    // STN_CLICKED, which equals BN_CLICKED. Its id 0 matches no button, so Handle runs no command
    // for it.
    LE[i].label = make("STATIC", caption, SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, label, 0);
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
  // Activation may already have put the focus on a control through WM_ACTIVATE; that choice is
  // kept, and Button1 gets the focus only when no control of this thread has it.
  if (GetFocus() == nullptr || GetFocus() == window_) SetFocus(Button1);
}

// Copies the edits' texts by index, so texts[i] belongs to LE[i], and chooses each port
// separately: one replaced through SetPorts leaves the others at the window's own. An exception
// from the page code passes through to Guarded.
void TLumtabra::Button1Click() {
  page::EditTexts texts;
  for (std::size_t i = 0; i < LE.size(); ++i) texts[i] = LE[i].Text();
  ports::FileDialog& open = ports_.open_dialog != nullptr ? *ports_.open_dialog : *OpenDialog1;
  ports::FileDialog& save = ports_.save_dialog != nullptr ? *ports_.save_dialog : *SaveDialog1;
  const ports::RegionalSettingsSource& regional = ports_.regional != nullptr ? *ports_.regional : regional_;
  page::GenerateComponents components{Table1, open, save, regional};
  page::Button1Click(components, texts);
}

void TLumtabra::Button2Click() {
  const ports::FileDialog& save = ports_.save_dialog != nullptr ? *ports_.save_dialog : *SaveDialog1;
  ports::MessageBox& box = ports_.box != nullptr ? *ports_.box : *box_;
  ports::ShellOpen& shell = ports_.shell != nullptr ? *ports_.shell : *shell_;
  view::ViewComponents components{Table1, save, box, shell};
  view::Button2Click(components);
}

// Empties the edits only; Table1 and the dialogs keep what they hold.
void TLumtabra::Button3Click() {
  for (const TLabeledEdit& e : LE) SetWindowTextA(e.edit, "");
}

// Posted, so that the click's handler has returned before the window and this button are
// destroyed. Handle then treats it like the close box.
void TLumtabra::BitBtn1Click() { PostMessageA(window_, WM_CLOSE, 0, 0); }

void TLumtabra::N1Click() {
  ports::MessageBox& box = ports_.box != nullptr ? *ports_.box : *box_;
  box.Show(base::Utf8ToCp1251(window::AboutText()), Cp1251(window::kAboutCaption), ports::MessageIcon::kNone);
}

// The one place where a command's exception is caught, for clicks and the menu alike. Whatever its
// type, it is shown and the message loop goes on; the command's remaining steps are lost.
void TLumtabra::Guarded(void (TLumtabra::*command)()) {
  try {
    (this->*command)();
  } catch (...) {
    application_.HandleException(std::current_exception());
  }
}

void TLumtabra::ShowPopupMenu(LPARAM where) {
  // The casts through short keep the sign: on a monitor left of the primary one, a low word of
  // 0xFFF6 means -10, not 65526.
  POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  // From the keyboard: the top-left corner of the client area.
  if (where == -1) {
    at = {0, 0};
    ClientToScreen(window_, &at);
  }
  // TPM_RETURNCMD makes the call return the chosen item's id instead of sending WM_COMMAND. A
  // dismissed menu returns 0, which is not N1.
  const UINT chosen =
      TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y,
                     0, window_, nullptr);
  if (chosen == N1) Guarded(&TLumtabra::N1Click);
}

// The client area scrolls when it is smaller than the controls' extent; the
// controls keep their places and sizes.
void TLumtabra::UpdateScrollBars() {
  constexpr window::Size kExtent = window::Extent();
  const int extent[2] = {kExtent.width, kExtent.height};
  const int bars[2] = {SB_HORZ, SB_VERT};
  for (int i = 0; i < 2; ++i) {
    // Measured for each bar: the first one, appearing, takes room from the
    // client area (its WM_SIZE comes back here before this call goes on).
    RECT client;
    GetClientRect(window_, &client);
    const int page[2] = {client.right, client.bottom};
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range includes its last value, so an extent of 600 runs from 0 to 599. With a page of
    // 400 the thumb can then reach 599 - 400 + 1 = 200, the same value as `limit` below.
    si.nMax = extent[i] - 1;
    si.nPage = static_cast<UINT>(std::max(page[i], 0));
    LONG& pos = i == 0 ? scrolled_.x : scrolled_.y;
    const int limit = std::max(0, extent[i] - page[i]);
    // Enlarging the window can leave it scrolled beyond the new limit. With pos 150 and limit 100
    // the controls move back by 50 and pos becomes 100; once the page covers the extent the limit
    // is 0 and they return to their designed places.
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
    // The position comes from GetScrollInfo because the message itself carries only 16 bits of it.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  // SB_BOTTOM and the page steps may overshoot, and this brings them back: range end 599 and page
  // 400 allow 0 to 200. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp does not allow, when the page is larger than the range.
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1));
  LONG& current = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
  // Content moves against the scroll position: going from 0 to 8 gives -8, which shifts the
  // controls up or left.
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
  // Messages that arrive before WM_NCCREATE or after WM_DESTROY find no object and get the default
  // treatment.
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
        // The remembered control is used only while it is still a child of this window. Returning
        // 0 without the default procedure matters, as that would put the focus on the window
        // itself.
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
    // DestroyWindow sends WM_DESTROY before it returns, so window_ is null afterwards.
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
      // The main window's close ends the program with code 0.
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      // Tells the destructor that the window is gone and must not be destroyed again.
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}
