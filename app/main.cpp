#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Lumtabra 2.0");
  window.resize(435, 384);
  window.show();
  return app.exec();
}
