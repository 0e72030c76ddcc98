// The one application object of a Qt test executable, on the offscreen platform. It lives in
// `main` (Qt cannot be torn down from static destructors at exit).
#pragma once

#include <QApplication>
#include <QTemporaryFile>

namespace qttest {

class TestApplication {
  public:
    TestApplication(int& argc, char** argv);
    ~TestApplication();
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

  private:
    QTemporaryFile screens_;
    std::unique_ptr<QApplication> app_;
};

// The application made in main.
QApplication& application();

} // namespace qttest
