#include "app/tlumtabra.h"

#include <QIcon>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/settings_table.h"
#include "window/window_design.h"

namespace {

// The components of the design, buttons in tab order and edits by number.
constexpr std::array<QPushButton * TLumtabra::*, window::kButtons.size()> kButtonMembers{
    &TLumtabra::Button1, &TLumtabra::Button2, &TLumtabra::Button3, &TLumtabra::BitBtn1};
constexpr std::array<app::LabeledEdit * TLumtabra::*, window::kEdits.size()> kEditMembers{
    &TLumtabra::LE1,  &TLumtabra::LE2,  &TLumtabra::LE3,  &TLumtabra::LE4,  &TLumtabra::LE5,
    &TLumtabra::LE6,  &TLumtabra::LE7,  &TLumtabra::LE8,  &TLumtabra::LE9,  &TLumtabra::LE10,
    &TLumtabra::LE11, &TLumtabra::LE12, &TLumtabra::LE13, &TLumtabra::LE14, &TLumtabra::LE15};

QRect ToQRect(const window::Rect& r) { return {r.left, r.top, r.width, r.height}; }

// The design's font: 11 pixels high, sans serif ("MS Sans Serif" where it exists).
// The common Linux sans faces run wider than it, so their semi-condensed cut keeps
// the captions inside the places the design made for them.
QFont DesignFont() {
  QFont font;
  font.setFamilies({window::kFontFamily, "Microsoft Sans Serif", "DejaVu Sans", "Liberation Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(window::kFontPixels);
  font.setStretch(QFont::SemiCondensed);
  return font;
}

QPushButton* MakeButton(const window::Button& design, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(design.caption), parent);
  button->setObjectName(design.name);
  button->setGeometry(ToQRect(design.bounds));
  // Enter presses the focused button, as Space does.
  button->setAutoDefault(true);
  return button;
}

app::LabeledEdit* MakeEdit(std::size_t index, QWidget* parent) {
  const page::Setting& setting = page::SettingOfEdit(index);
  auto* edit = new app::LabeledEdit(QString::fromUtf8(setting.label), parent);
  edit->setObjectName(setting.component);
  edit->SetBounds(ToQRect(window::kEdits[index].bounds));
  return edit;
}

}  // namespace

TLumtabra::TLumtabra(QWidget* parent)
    : QWidget(parent),
      OpenDialog1(app::MakeTableDialog(this)),
      SaveDialog1(app::MakePageDialog(this)),
      qt_box_(this) {
  setWindowTitle(QString::fromUtf8(window::kCaption));
  QIcon icon;
  icon.addFile(":/icons/lumtabra16.xpm", QSize(16, 16));
  icon.addFile(":/icons/lumtabra32.xpm", QSize(32, 32));
  setWindowIcon(icon);
  setFont(DesignFont());

  // When the window is smaller than the controls' extent, scroll bars appear and
  // every control keeps its place and size.
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setFocusPolicy(Qt::NoFocus);
  scroller_->setWidgetResizable(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller_);
  client_ = new QWidget;
  scroller_->setWidget(client_);
  BuildControls();

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QString::fromUtf8(window::kAboutItem));
  Bind(N1, &QAction::triggered, &TLumtabra::N1Click);

  SetTabOrder();
  // The context menu: asked for on the client area (buttons and labels pass the
  // request on), and Shift+F10 on any control.
  client_->installEventFilter(this);
  for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, BitBtn1})
    w->installEventFilter(this);
  for (app::LabeledEdit* edit : Edits()) edit->installEventFilter(this);
  SetPorts({});
  setAcceptDrops(true);
  Button1->setFocus();

  move(window::kOuter.left, window::kOuter.top);
  client_size_ = QSize(window::kOuter.width, window::kOuter.height);
  resize(client_size_);
}

TLumtabra::~TLumtabra() = default;

void TLumtabra::BuildControls() {
  // The buttons, then the edits by number, each label made with its edit.
  for (std::size_t i = 0; i < kButtonMembers.size(); ++i)
    this->*kButtonMembers[i] = MakeButton(window::kButtons[i], client_);
  for (std::size_t i = 0; i < kEditMembers.size(); ++i) this->*kEditMembers[i] = MakeEdit(i, client_);

  Bind(Button1, &QPushButton::clicked, &TLumtabra::Button1Click);
  Bind(Button2, &QPushButton::clicked, &TLumtabra::Button2Click);
  Bind(Button3, &QPushButton::clicked, &TLumtabra::Button3Click);
  Bind(BitBtn1, &QPushButton::clicked, &TLumtabra::BitBtn1Click);

  UpdateExtent();
}

void TLumtabra::UpdateExtent() {
  // The scroll range covers every control, labels included.
  QRect extent;
  for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    extent |= child->geometry();
  client_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

void TLumtabra::SetTabOrder() {
  // The buttons, then the edits by their tab places, whatever their places on
  // the screen.
  QWidget* previous = nullptr;
  for (QPushButton* TLumtabra::*button : kButtonMembers) {
    if (previous != nullptr) QWidget::setTabOrder(previous, this->*button);
    previous = this->*button;
  }
  for (std::size_t edit : page::EditsInTabOrder()) {
    QWidget::setTabOrder(previous, this->*kEditMembers[edit]);
    previous = this->*kEditMembers[edit];
  }
}

std::array<app::LabeledEdit*, 15> TLumtabra::Edits() const {
  std::array<app::LabeledEdit*, 15> edits;
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i] = this->*kEditMembers[i];
  return edits;
}

void TLumtabra::SetPorts(const Ports& ports) {
  ports_.open_dialog = ports.open_dialog != nullptr ? ports.open_dialog : &OpenDialog1;
  ports_.save_dialog = ports.save_dialog != nullptr ? ports.save_dialog : &SaveDialog1;
  ports_.box = ports.box != nullptr ? ports.box : &qt_box_;
  ports_.shell = ports.shell != nullptr ? ports.shell : &trenvolis_;
  ports_.regional = ports.regional != nullptr ? ports.regional : &locale_;
}
