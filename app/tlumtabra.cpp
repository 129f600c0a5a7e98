#include "app/tlumtabra.h"

#include <QIcon>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The design's font: 11 pixels high, sans serif ("MS Sans Serif" where it exists).
// The common Linux sans faces run wider than it, so their semi-condensed cut keeps
// the captions inside the places the design made for them.
QFont DesignFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans", "Liberation Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setStretch(QFont::SemiCondensed);
  return font;
}

QPushButton* MakeButton(const QString& caption, const QRect& bounds, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(bounds);
  // Enter presses the focused button, as Space does.
  button->setAutoDefault(true);
  return button;
}

app::LabeledEdit* MakeEdit(const QString& caption, const QRect& bounds, QWidget* parent) {
  auto* edit = new app::LabeledEdit(caption, parent);
  edit->SetBounds(bounds);
  return edit;
}

}  // namespace

TLumtabra::TLumtabra(QWidget* parent)
    : QWidget(parent),
      OpenDialog1(app::MakeTableDialog(this)),
      SaveDialog1(app::MakePageDialog(this)),
      qt_box_(this) {
  setWindowTitle("Lumtabra 2.0");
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
  N1 = PopupMenu1->addAction(tr("О..."));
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

  move(kLeft, kTop);
  client_size_ = QSize(kOuterWidth, kOuterHeight);
  resize(client_size_);
}

TLumtabra::~TLumtabra() = default;

void TLumtabra::BuildControls() {
  QWidget* c = client_;
  Button1 = MakeButton(tr("Генерировать"), {208, 288, 105, 25}, c);
  Button2 = MakeButton(tr("Просмотреть"), {320, 288, 97, 25}, c);
  Button3 = MakeButton(tr("Очистить всё"), {200, 320, 81, 25}, c);
  BitBtn1 = MakeButton(tr("Выход"), {288, 320, 121, 25}, c);
  LE1 = MakeEdit(tr("Ключевые слова"), {8, 64, 185, 21}, c);
  LE2 = MakeEdit(tr("Заголовок"), {8, 24, 185, 21}, c);
  LE3 = MakeEdit(tr("Название таблицы"), {8, 264, 185, 21}, c);
  LE4 = MakeEdit(tr("Фоновый рисунок таблицы"), {8, 304, 185, 21}, c);
  LE5 = MakeEdit(tr("Цвет страницы"), {8, 104, 185, 21}, c);
  LE6 = MakeEdit(tr("Величина рамки таблицы"), {208, 264, 209, 21}, c);
  LE7 = MakeEdit(tr("Цвет рамки таблицы"), {208, 24, 209, 21}, c);
  LE8 = MakeEdit(tr("Выравнивание таблицы"), {208, 104, 209, 21}, c);
  LE9 = MakeEdit(tr("Расстояние от текста в ячейке до рамки"), {208, 184, 209, 21}, c);
  LE10 = MakeEdit(tr("Расстояние между ячейками"), {208, 224, 209, 21}, c);
  LE11 = MakeEdit(tr("Ширина"), {208, 64, 209, 21}, c);
  LE12 = MakeEdit(tr("Автор"), {8, 224, 185, 21}, c);
  LE13 = MakeEdit(tr("Фоновый рисунок страницы"), {8, 184, 185, 21}, c);
  LE14 = MakeEdit(tr("Сортировка по индексу"), {208, 144, 209, 21}, c);
  LE15 = MakeEdit(tr("Цвет текста на странице"), {8, 144, 185, 21}, c);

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
  // The buttons, then the edits by number, whatever their places on the screen.
  QWidget* previous = nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, BitBtn1}) {
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  for (app::LabeledEdit* edit : Edits()) {
    QWidget::setTabOrder(previous, edit);
    previous = edit;
  }
}

std::array<app::LabeledEdit*, 15> TLumtabra::Edits() const {
  return {LE1, LE2, LE3, LE4, LE5, LE6, LE7, LE8, LE9, LE10, LE11, LE12, LE13, LE14, LE15};
}

void TLumtabra::SetPorts(const Ports& ports) {
  ports_.open_dialog = ports.open_dialog != nullptr ? ports.open_dialog : &OpenDialog1;
  ports_.save_dialog = ports.save_dialog != nullptr ? ports.save_dialog : &SaveDialog1;
  ports_.box = ports.box != nullptr ? ports.box : &qt_box_;
  ports_.shell = ports.shell != nullptr ? ports.shell : &trenvolis_;
  ports_.regional = ports.regional != nullptr ? ports.regional : &locale_;
}
