// The five commands. Generate and view live in their own layers; clear all, exit
// and about are the window's own.
#include "app/qt_text.h"
#include "app/tlumtabra.h"
#include "base/cp1251.h"
#include "page/generate_command.h"
#include "view/view_command.h"
#include "window/about.h"

void TLumtabra::Button1Click(QObject*) {
  page::EditTexts texts;
  const auto edits = Edits();
  // LE1 goes to texts[0] and LE15 to texts[14], in Windows-1251.
  for (std::size_t i = 0; i < edits.size(); ++i) texts[i] = app::ToCp1251(edits[i]->text());
  page::GenerateComponents components{Table1, *ports_.open_dialog, *ports_.save_dialog, *ports_.regional};
  page::Button1Click(components, texts);
}

void TLumtabra::Button2Click(QObject*) {
  // View gets the same table and save dialog as generate, so it starts from the state generate
  // left there.
  view::ViewComponents components{Table1, *ports_.save_dialog, *ports_.box, *ports_.shell};
  view::Button2Click(components);
}

void TLumtabra::Button3Click(QObject*) {
  // setText also drops the undo history, so Ctrl+Z cannot bring the cleared settings back.
  for (app::LabeledEdit* edit : Edits()) edit->setText(QString());
}

void TLumtabra::BitBtn1Click(QObject*) { close(); }

void TLumtabra::N1Click(QObject*) {
  // The box port takes Windows-1251, so the UTF-8 texts are converted first.
  ports_.box->Show(base::Utf8ToCp1251(window::AboutText()), base::Utf8ToCp1251(window::kAboutCaption),
                   ports::MessageIcon::kNone);
}
