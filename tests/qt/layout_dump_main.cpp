// Prints where every dialog of the program's resources puts its controls, in the logical pixels
// Qt lays out in (QT_SCALE_FACTOR multiplies them into the screen's), for scaled_layout_test.py
// to compare between scale factors:
//
//   qt_layout_dump        DIALOG ID WIDTH HEIGHT, then ID X Y WIDTH HEIGHT per control
//
// It needs a display (the test starts Xvfb); nothing is shown.
#include "frontend/qt/dialog_window.h"
#include "frontend/qt/gesture_relay.h"
#include "win/resources.h"

#include <QApplication>

#include <cstdio>
#include <string>

extern const qpm::res::Bundle& QvProgramResources();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qpm::qtfe::GestureRelay relay;
    for (const qpm::res::DialogTemplate& dialog : QvProgramResources().dialogs) {
        qpm::win::DialogView view;
        view.id = dialog.id;
        view.title = std::string(dialog.title);
        view.box = dialog.box;
        view.frameFlags = dialog.frameFlags;
        for (const qpm::res::ControlTemplate& control : dialog.controls) {
            qpm::win::ControlView shown;
            shown.id = control.id;
            shown.kind = control.kind;
            shown.style = control.style;
            shown.box = control.box;
            shown.text = std::string(control.text);
            shown.textLimit = control.textLimit;
            view.controls.push_back(shown);
        }
        const qpm::qtfe::DialogWindow window(view, relay, nullptr);
        std::printf("DIALOG %u %d %d\n", static_cast<unsigned>(dialog.id), window.width(),
                    window.height());
        for (const qpm::res::ControlTemplate& control : dialog.controls) {
            const QWidget* widget = window.control(control.id);
            if (widget == nullptr) {
                continue;
            }
            const QPoint at = widget->mapTo(&window, QPoint(0, 0));
            std::printf("%u %d %d %d %d\n", static_cast<unsigned>(control.id), at.x(), at.y(),
                        widget->width(), widget->height());
        }
    }
    return 0;
}
