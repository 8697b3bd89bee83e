// The program block: starts Korvane.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  QMainWindow window;
  window.setWindowTitle("Korvane");
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
